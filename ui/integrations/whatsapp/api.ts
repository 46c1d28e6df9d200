// The WhatsApp and signals calls. Ids and group jids are encoded into the paths; the classic panel
// reads `Reply` values, the v3 screens go through the integrations' request rule.
import { classicCall, integrationsRequest, type Reply } from "../api";

const enc = encodeURIComponent;
export const numberPath = (id: string, rest = "") =>
  `integrations/whatsapp/${enc(id)}${rest ? `/${rest}` : ""}`;
export const signalPath = (id: string, action: string) => `whatsapp/signals/${enc(id)}/${action}`;

export const NUMBERS_PATH = "integrations/whatsapp";
export const TEMPLATES_PATH = "integrations/whatsapp/vertical-templates";
export const CREATE_PATH = "integrations/whatsapp/baileys";
export const SIGNALS_PATH = "whatsapp/signals?status=new,surfaced&limit=40";
export const PERSONAS_PATH = "whatsapp/signals/personas";
export const RESOLVE_PATH = "whatsapp/signals/resolve";
export const UNDO_PATH = "whatsapp/signals/undo";

export interface ClassicWhatsApp {
  call(path: string, init?: { method?: string; body?: unknown }): Promise<Reply>;
}

export const classicWhatsApp: ClassicWhatsApp = { call: (path, init) => classicCall(path, init) };

/** The refusal text of a classic call: the box's detail, else the fixed text. */
export const refusal = (reply: Reply, fallback: string) => (!reply.ok && reply.detail) || fallback;

export const v3Call = integrationsRequest;

/** The id of a created number, or null. */
export function createdId(body: unknown): string | null {
  const id = body && typeof body === "object" ? (body as { id?: unknown }).id : undefined;
  return typeof id === "string" || typeof id === "number" ? String(id) : null;
}

/** Seconds left on a pairing code; 160 when the box gives none. */
export const PAIRING_TTL_S = 160;
export function readTtl(body: unknown): number {
  const ttl = body && typeof body === "object" ? (body as { code_ttl?: unknown }).code_ttl : null;
  return typeof ttl === "number" && Number.isFinite(ttl) && ttl > 0 ? ttl : PAIRING_TTL_S;
}
