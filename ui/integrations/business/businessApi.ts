// "Mi Negocio"'s calls to the box: the whole configuration read, one section saved. Both give the
// configuration the box holds after the call, or the text the page shows for the failure.
import { classicCall, type Reply } from "../api";
import { readConfig, type BusinessConfig } from "./model";

export const CONFIG_PATH = "business/config";

export type Call = (path: string, init?: { method?: string; body?: unknown }) => Promise<Reply>;

export const boxCall: Call = (path, init) => classicCall(path, init);

export type ConfigReply = { ok: true; config: BusinessConfig } | { ok: false; text: string };

const configOf = (reply: Reply, failure: string): ConfigReply =>
  reply.ok
    ? { ok: true, config: readConfig((reply.body as { config?: unknown } | null)?.config) }
    : { ok: false, text: reply.detail ?? failure };

export const loadConfig = async (call: Call) =>
  configOf(await call(CONFIG_PATH), "Error al cargar configuracion");

export const saveSection = async (call: Call, payload: object) =>
  configOf(await call(CONFIG_PATH, { method: "PATCH", body: payload }), "Error al guardar");
