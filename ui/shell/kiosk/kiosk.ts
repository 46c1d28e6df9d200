// The kiosk session: a short-lived token the box hands out without a login, kept in session
// storage for the page's life, renewed when a minute or less is left or after a 401, and asked for
// by one request at a time however many callers need it at once.
import { readSession, removeSession, writeSession } from "../../platform";
import { apiUrl, detailText, getAccessToken, isBoxUrl, withoutCredentials } from "../client";
import { readLines, type StreamEnd } from "./lines";

const TOKEN_KEY = "_kt";
const EXPIRY_KEY = "_kt_exp";
const ID_KEY = "_kt_id";
const MARGIN_MS = 60_000;

let token: string | null = null;
let expiresAt = 0;
let kioskId: string | null = null;
let pending: Promise<string> | null = null;

export interface QuickSession {
  access_token: string;
  expires_in: number;
  kiosk_id?: string;
  workspace?: { name?: string; agent_name?: string } & Record<string, unknown>;
}

/**
 * The box's kiosk session from its reply, or null when it is not one: a token that is a non-empty
 * text and a lifetime that is a positive number of seconds are required; an id, a workspace or its
 * two names of another kind are left out.
 */
export function readQuickSession(body: unknown): QuickSession | null {
  if (!body || typeof body !== "object" || Array.isArray(body)) return null;
  const reply = body as Record<string, unknown>;
  const { access_token: token, expires_in: lifetime, kiosk_id: id, workspace } = reply;
  if (typeof token !== "string" || token === "") return null;
  if (typeof lifetime !== "number" || !Number.isFinite(lifetime) || lifetime <= 0) return null;
  const session: QuickSession = { access_token: token, expires_in: lifetime };
  if (typeof id === "string" && id !== "") session.kiosk_id = id;
  if (workspace && typeof workspace === "object" && !Array.isArray(workspace)) {
    const { name, agent_name: agent, ...rest } = workspace as Record<string, unknown>;
    session.workspace = { ...rest };
    if (typeof name === "string") session.workspace.name = name;
    if (typeof agent === "string") session.workspace.agent_name = agent;
  }
  return session;
}

async function readJson(response: Response): Promise<Record<string, unknown>> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === "object" ? (body as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

async function failure(response: Response, prefix = ""): Promise<Error> {
  const text = detailText(await readJson(response)) ?? response.statusText;
  return new Error(`${prefix}${text}`);
}

function loadStored(): void {
  const storedToken = readSession(TOKEN_KEY);
  const storedExpiry = readSession(EXPIRY_KEY);
  if (storedToken && storedExpiry) {
    token = storedToken;
    expiresAt = Number(storedExpiry);
    kioskId = readSession(ID_KEY);
  }
}

export function clearKioskToken(): void {
  token = null;
  expiresAt = 0;
  kioskId = null;
  removeSession(TOKEN_KEY);
  removeSession(EXPIRY_KEY);
  removeSession(ID_KEY);
}

export const getKioskId = () => kioskId ?? readSession(ID_KEY);

async function requestSession(failurePrefix: string): Promise<QuickSession> {
  const response = await fetch(apiUrl("quick/session"), { method: "POST" });
  if (!response.ok) throw await failure(response, failurePrefix);
  const body = await readJson(response);
  const reply = readQuickSession(body);
  // A reply that is not a session is refused like a failure; nothing of it is kept.
  if (!reply) throw new Error(`${failurePrefix}${detailText(body) ?? response.statusText}`);
  token = reply.access_token;
  expiresAt = Date.now() + Number(reply.expires_in) * 1000;
  kioskId = reply.kiosk_id ?? null;
  writeSession(TOKEN_KEY, token);
  writeSession(EXPIRY_KEY, String(expiresAt));
  if (kioskId) writeSession(ID_KEY, kioskId);
  else removeSession(ID_KEY);
  return reply;
}

/** Asks the box for a new kiosk session, always, and keeps its token. */
export const quickGetSession = () => requestSession("");

/** The kiosk token: reused while more than a minute is left, else renewed (one request at once). */
export function ensureKioskToken(): Promise<string> {
  if (!token) loadStored();
  if (token && expiresAt - Date.now() > MARGIN_MS) return Promise.resolve(token);
  if (!pending) {
    pending = requestSession("Quick session failed: ")
      .then((reply) => reply.access_token)
      .finally(() => {
        pending = null;
      });
  }
  return pending;
}

/** The signed-in access token when there is one, else the kiosk token. */
export async function accessOrKioskToken(): Promise<string> {
  return getAccessToken() ?? ensureKioskToken();
}

async function sendWithKiosk(
  url: string,
  init: RequestInit,
  contentType: (body: BodyInit | null | undefined) => boolean,
): Promise<Response> {
  const build = (bearer: string | null): RequestInit => {
    const headers = new Headers(init.headers);
    if (bearer) headers.set("Authorization", `Bearer ${bearer}`);
    else withoutCredentials(headers);
    if (contentType(init.body) && !headers.has("Content-Type")) {
      headers.set("Content-Type", "application/json");
    }
    return { ...init, headers };
  };
  // The kiosk token goes to the box's own origin only; any other URL is fetched without it.
  if (!isBoxUrl(url)) return fetch(url, build(null));
  const response = await fetch(url, build(await ensureKioskToken()));
  if (response.status !== 401) return response;
  clearKioskToken();
  return fetch(url, build(await ensureKioskToken()));
}

/** A request under the API root with the kiosk token; one renewal and retry after a 401. */
export function kioskRequest(path: string, init: RequestInit = {}): Promise<Response> {
  return sendWithKiosk(apiUrl(path), init, (body) => body !== undefined && body !== null);
}

/** An absolute URL with the kiosk token (on the box's origin only); one retry after a 401. */
export function kioskFetch(url: string, init: RequestInit = {}): Promise<Response> {
  return sendWithKiosk(url, init, (body) => typeof body === "string");
}

async function kioskJson(path: string, init: RequestInit = {}): Promise<Record<string, unknown>> {
  const response = await kioskRequest(path, init);
  if (!response.ok) throw await failure(response);
  return readJson(response);
}

export const quickGetContext = () => kioskJson("quick/context");

export async function quickListScenes(): Promise<unknown[]> {
  const reply = await kioskJson("quick/scenes");
  return Array.isArray(reply.scenes) ? reply.scenes : [];
}

export const quickRunScene = (id: string) =>
  kioskJson(`quick/scene/${encodeURIComponent(id)}/run`, { method: "POST" });

export async function quickListDevices(): Promise<unknown[]> {
  const reply = await kioskJson("quick/devices");
  return Array.isArray(reply.devices) ? reply.devices : [];
}

export const quickControlDevice = (deviceId: string, action: string, brightness?: number) =>
  kioskJson("quick/iot/control", {
    method: "POST",
    body: JSON.stringify({ device_id: deviceId, action, brightness }),
  });

export interface QuickChatOptions {
  images?: unknown[];
  filesContext?: unknown;
}

/** Streams a kiosk chat answer; each non-blank line goes to `onLine` (the caller parses it). */
export async function quickChatStream(
  message: string,
  voice: boolean,
  onLine: (line: string) => void,
  signal?: AbortSignal,
  options: QuickChatOptions = {},
): Promise<StreamEnd> {
  const kioskToken = await ensureKioskToken();
  const response = await fetch(apiUrl("quick/chat/stream"), {
    method: "POST",
    headers: { Authorization: `Bearer ${kioskToken}`, "Content-Type": "application/json" },
    body: JSON.stringify({
      message,
      voice,
      images: options.images,
      files_context: options.filesContext,
      client_time: new Date().toISOString(),
      client_timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    }),
    signal,
  });
  if (!response.ok || !response.body) throw new Error("Quick chat failed");
  return readLines(response.body, onLine, signal);
}

async function withBestToken(path: string, body: unknown, fallback: string) {
  const bearer = await accessOrKioskToken();
  const response = await fetch(apiUrl(path), {
    method: "POST",
    headers: { Authorization: `Bearer ${bearer}`, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const reply = await readJson(response);
  if (!response.ok) throw new Error(detailText(reply) ?? fallback);
  return reply;
}

export async function quickExtractPdf(base64: string, name: string): Promise<string> {
  const reply = await withBestToken(
    "quick/extract-pdf",
    { base64, name },
    "No se pudo leer el PDF",
  );
  return typeof reply.text === "string" ? reply.text : "";
}

export async function quickVisionFile(base64: string, prompt: string) {
  try {
    return await withBestToken("quick/vision-file", { base64, prompt }, "");
  } catch {
    throw new Error("No se pudo analizar la imagen");
  }
}

export async function quickRenderPdf(base64: string): Promise<string[]> {
  try {
    const reply = await withBestToken("quick/render-pdf", { base64 }, "");
    return Array.isArray(reply.pages) ? (reply.pages as string[]) : [];
  } catch {
    throw new Error("No se pudo renderizar el PDF");
  }
}
