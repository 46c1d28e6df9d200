// Redeeming a pairing code at the pairing service. The answer holds the mesh's set-up key, so it
// lives in memory only: nothing here logs, stores or quotes it.

import { runSetting } from "../../shell/client";

const buildService =
  runSetting("VITE_PAIRING_URL", import.meta.env.VITE_PAIRING_URL as string | undefined) ?? "";

/** The pairing service's origin: a build setting (the fake one in tests and `make run`). */
export const PAIRING_SERVICE = (buildService || "https://pairing.velmora.app").replace(/\/+$/, "");

/** The name this program gives itself when it claims a code. */
export const DEVICE_NAME = "velmora-desktop";

const CLAIM_TIMEOUT_MS = 20_000;

/** What the pairing service answers to a redeemed code. */
export interface ClaimAnswer {
  /** The box inside the mesh: becomes the mesh base. */
  api_base?: string;
  /** The box on the home network, when it has one: becomes the LAN base. */
  lan_api_base?: string;
  management_url?: string;
  /** Used once for `mesh_up`, never stored. */
  setup_key?: string;
}

export type ClaimErrorKind =
  | "tardo"
  | "red"
  | "invalido"
  | "vencido"
  | "revocado"
  | "limite"
  | "intentos"
  | "servidor"
  | "otro";

/** A claim the pairing service did not grant, with the Spanish text for the user. */
export class ClaimError extends Error {
  constructor(
    readonly kind: ClaimErrorKind,
    message: string,
    /** For "intentos": the seconds the service asked to wait, when it said. */
    readonly retryAfterS?: number,
  ) {
    super(message);
    this.name = "ClaimError";
  }
}

const TEXTS = {
  tardo: "El servicio de vinculación tardó demasiado. Revisa tu conexión e intenta de nuevo.",
  red: "No pude contactar el servicio de vinculación. Revisa tu conexión a internet e intenta de nuevo.",
  invalido: "Código no válido. Revisa que lo escribiste bien.",
  refused: "Ese código expiró o la caja fue revocada.",
  intentos: "Demasiados intentos. Espera un momento y vuelve a intentar.",
  servidor: "El servicio de vinculación tuvo un problema. Intenta de nuevo en un momento.",
  formato: "El servicio respondió en un formato inesperado. Intenta de nuevo.",
} as const;

async function detailOf(response: Response): Promise<string> {
  try {
    const body: unknown = JSON.parse(await response.text());
    if (body && typeof body === "object" && "detail" in body) {
      const { detail } = body as { detail: unknown };
      if (typeof detail === "string") return detail;
    }
  } catch {
    // A body that is not JSON carries no detail.
  }
  return "";
}

function refusedKind(detail: string): ClaimErrorKind {
  const lower = detail.toLowerCase();
  if (lower.includes("expir")) return "vencido";
  if (lower.includes("revocad")) return "revocado";
  if (lower.includes("límite") || lower.includes("limite")) return "limite";
  return "otro";
}

function retryAfter(response: Response): number | undefined {
  const header = response.headers.get("Retry-After");
  if (header === null || header.trim() === "") return undefined;
  const seconds = Number(header);
  return Number.isFinite(seconds) && seconds > 0 ? seconds : undefined;
}

async function refusal(response: Response): Promise<ClaimError> {
  const { status } = response;
  if (status === 404) return new ClaimError("invalido", TEXTS.invalido);
  if (status === 429) return new ClaimError("intentos", TEXTS.intentos, retryAfter(response));
  if (status >= 500) return new ClaimError("servidor", TEXTS.servidor);
  const detail = await detailOf(response);
  if (status === 403) return new ClaimError(refusedKind(detail), detail || TEXTS.refused);
  return new ClaimError("otro", detail || `No se pudo vincular (error ${status}).`);
}

const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

function readAnswer(body: unknown): ClaimAnswer | null {
  if (!body || typeof body !== "object" || Array.isArray(body)) return null;
  const record = body as Record<string, unknown>;
  const answer: ClaimAnswer = {};
  const apiBase = text(record.api_base);
  const lanBase = text(record.lan_api_base);
  const managementUrl = text(record.management_url);
  const setupKey = text(record.setup_key);
  if (apiBase) answer.api_base = apiBase;
  if (lanBase) answer.lan_api_base = lanBase;
  if (managementUrl) answer.management_url = managementUrl;
  if (setupKey) answer.setup_key = setupKey;
  return answer;
}

/**
 * Redeems a normalised pairing code once. Gives the service's answer or throws a `ClaimError`;
 * the service's own texts reach the user only through the error's message.
 */
export async function claimPairingCode(
  code: string,
  deviceName: string = DEVICE_NAME,
  service: string = PAIRING_SERVICE,
): Promise<ClaimAnswer> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, CLAIM_TIMEOUT_MS);
  try {
    const response = await fetch(`${service}/claim`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Accept: "application/json" },
      body: JSON.stringify({ pairing_code: code, device_name: deviceName }),
      cache: "no-store",
      signal: controller.signal,
    });
    if (!response.ok) throw await refusal(response);
    let body: unknown;
    try {
      body = await response.json();
    } catch (error) {
      if (timedOut) throw error;
      throw new ClaimError("servidor", TEXTS.formato);
    }
    const answer = readAnswer(body);
    if (!answer) throw new ClaimError("servidor", TEXTS.formato);
    return answer;
  } catch (error) {
    if (error instanceof ClaimError) throw error;
    if (timedOut) throw new ClaimError("tardo", TEXTS.tardo);
    // Whatever else kept the request from being made (WebKitGTK says "Load failed").
    throw new ClaimError("red", TEXTS.red);
  } finally {
    clearTimeout(timer);
  }
}
