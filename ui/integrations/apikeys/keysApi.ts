// The box's API keys as both designs read them, and the v3 tab's calls. Every answer is read from
// unknown, so a field of the wrong kind reads as absent instead of breaking the page; ids go into
// paths encoded.
import { integrationsErrorText, v3Request } from "../../shell/v3kit";
import { integrationsRequest } from "../api";
import { readCatalogue, type ScopeCatalogue } from "./scopes";

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");
const textOrNull = (v: unknown) => (typeof v === "string" && v !== "" ? v : null);
const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);
const list = (v: unknown, key: string): Record<string, unknown>[] => {
  const items = record(v)[key];
  return Array.isArray(items) ? items.map(record) : [];
};

export interface Persona {
  name: string;
  personality: string;
  knowledge: string;
}

export const PERSONA_LIMITS = { name: 40, personality: 4000, knowledge: 8000 } as const;
export const EMPTY_PERSONA: Persona = { name: "", personality: "", knowledge: "" };

/** A persona counts only when one of its fields has text; otherwise it is none. */
export function personaOrNull(persona: Persona): Persona | null {
  const trimmed = {
    name: persona.name.trim(),
    personality: persona.personality.trim(),
    knowledge: persona.knowledge.trim(),
  };
  return trimmed.name || trimmed.personality || trimmed.knowledge ? trimmed : null;
}

function readPersona(value: unknown): Persona | null {
  if (!value || typeof value !== "object") return null;
  const raw = record(value);
  return personaOrNull({
    name: text(raw.name),
    personality: text(raw.personality),
    knowledge: text(raw.knowledge),
  });
}

export interface ApiKey {
  id: string;
  name: string;
  key_prefix: string;
  scopes: string[];
  status: string;
  trusted_input: boolean;
  last_used_at: string | null;
  last_used_ip: string | null;
  revoked_at: string | null;
  persona: Persona | null;
  conversation_count: number;
}

export function readKeys(answer: unknown): ApiKey[] {
  return list(answer, "keys")
    .filter((k) => k.id !== undefined && k.id !== null)
    .map((k) => ({
      id: String(k.id),
      name: text(k.name),
      key_prefix: text(k.key_prefix),
      scopes: Array.isArray(k.scopes)
        ? k.scopes.filter((s): s is string => typeof s === "string")
        : [],
      status: text(k.status) || (textOrNull(k.revoked_at) ? "revoked" : "active"),
      trusted_input: k.trusted_input !== false,
      last_used_at: textOrNull(k.last_used_at),
      last_used_ip: textOrNull(k.last_used_ip),
      revoked_at: textOrNull(k.revoked_at),
      persona: readPersona(k.persona),
      conversation_count: count(k.conversation_count),
    }));
}

export interface PendingConfirmation {
  id: string;
  tool: string | null;
  preview: string;
  expires_at: string | null;
}

export function readConfirmations(answer: unknown): PendingConfirmation[] {
  return list(answer, "confirmations")
    .filter((c) => c.id !== undefined && c.id !== null)
    .map((c) => ({
      id: String(c.id),
      tool: textOrNull(c.tool),
      preview: text(c.preview),
      expires_at: textOrNull(c.expires_at),
    }));
}

export interface Exposure {
  enabled: boolean;
  configured: boolean;
  public_url: string;
  mesh_hint: string;
}

export function readExposure(answer: unknown): Exposure {
  const raw = record(answer);
  return {
    enabled: raw.enabled === true,
    configured: raw.configured === true,
    public_url: text(raw.public_url),
    mesh_hint: text(raw.mesh_hint),
  };
}

export interface ApiConversation {
  id: string;
  title: string;
  preview: string;
  last_message_at: string | null;
  created_at: string | null;
  message_count: number;
}

export interface ConversationPage {
  conversations: ApiConversation[];
  total: number;
}

export function readConversationPage(answer: unknown): ConversationPage {
  const conversations = list(answer, "conversations")
    .filter((c) => c.id !== undefined && c.id !== null)
    .map((c) => ({
      id: String(c.id),
      title: text(c.title),
      preview: text(record(c.last_message).preview),
      last_message_at: textOrNull(c.last_message_at),
      created_at: textOrNull(c.created_at),
      message_count: count(c.message_count),
    }));
  return { conversations, total: Math.max(count(record(answer).total), conversations.length) };
}

/** The row's line: the last message's preview, else the title, else "Sin mensajes". */
export const conversationLine = (c: ApiConversation) => c.preview || c.title || "Sin mensajes";

export interface ApiMessage {
  id: string;
  role: string;
  content: string;
  created_at: string | null;
}

export function readMessages(answer: unknown): ApiMessage[] {
  return list(answer, "messages").map((m, at) => ({
    id: m.id === undefined || m.id === null ? `m${at}` : String(m.id),
    role: text(m.role),
    content: text(m.content),
    created_at: textOrNull(m.created_at),
  }));
}

export interface ApiCall {
  ts: string | null;
  method: string;
  route: string;
  tool: string | null;
  status: number | null;
  ms: number | null;
}

export function readCalls(answer: unknown): ApiCall[] {
  return list(answer, "calls").map((c) => ({
    ts: textOrNull(c.ts),
    method: text(c.method),
    route: text(c.route),
    tool: textOrNull(c.tool),
    status: typeof c.status === "number" ? c.status : null,
    ms: typeof c.ms === "number" ? c.ms : null,
  }));
}

/** The refusals of key creation and of the public route that the box names by a code. */
export const CREDENTIAL_REFUSALS: Record<string, string> = {
  bad_credential: "Esa no es tu clave",
  totp_required: "Falta tu código 2FA",
  bad_totp: "El código 2FA no es correcto",
};

/** A credential refusal by its code first; any other refusal as the integrations word it. */
export function credentialRefusalText(body: unknown, status: number): string {
  const value = record(body).detail;
  const code = text(record(value).code);
  return CREDENTIAL_REFUSALS[code] ?? integrationsErrorText(body, status);
}

// ---- the v3 tab's calls --------------------------------------------------------------------------

const keyPath = (id: string) => `api-keys/${encodeURIComponent(id)}`;
const conversationsPath = (id: string) => `${keyPath(id)}/conversations`;

export const CONVERSATIONS_PAGE = 30;

export interface NewKey {
  name: string;
  scopes: string[];
  credential: string;
  totp_code?: string;
  persona?: Persona;
}

/** The box's calls of the v3 tab; every one throws a `V3RequestError` with the text to show. */
export const v3KeysApi = {
  keys: async () => readKeys(await integrationsRequest("api-keys")),
  confirmations: async () =>
    readConfirmations(await integrationsRequest("api-keys/confirmations?status=pending")),
  exposure: async () => readExposure(await integrationsRequest("api-keys/exposure")),
  catalogue: async (): Promise<ScopeCatalogue> =>
    readCatalogue(await integrationsRequest("api-keys/scopes")),
  create: async (request: NewKey): Promise<string> => {
    const answer = record(
      await v3Request("api-keys", { body: request, errorText: credentialRefusalText }),
    );
    return text(answer.key);
  },
  setPersona: (id: string, persona: Persona | null) =>
    integrationsRequest(keyPath(id), { metodo: "PATCH", body: { persona } }),
  revoke: (id: string) => integrationsRequest(`${keyPath(id)}/revoke`, { body: {} }),
  answer: (id: string, verb: "approve" | "deny") =>
    integrationsRequest(`api-keys/confirmations/${encodeURIComponent(id)}/${verb}`, { body: {} }),
  setExposure: async (enabled: boolean, credential: string, totp: string) =>
    readExposure(
      // The integrations' request words refusals its own way; these are translated by code.
      await v3Request("api-keys/exposure", {
        metodo: "PUT",
        body: { enabled, credential, totp_code: totp },
        errorText: credentialRefusalText,
      }),
    ),
  conversations: async (id: string, offset: number) => {
    const query = new URLSearchParams({
      limit: String(CONVERSATIONS_PAGE),
      offset: String(offset),
    });
    return readConversationPage(await integrationsRequest(`${conversationsPath(id)}?${query}`));
  },
  messages: async (id: string, conversation: string) =>
    readMessages(
      await integrationsRequest(
        `${conversationsPath(id)}/${encodeURIComponent(conversation)}/messages`,
      ),
    ),
  deleteConversation: (id: string, conversation: string) =>
    integrationsRequest(`${conversationsPath(id)}/${encodeURIComponent(conversation)}`, {
      metodo: "DELETE",
    }),
  deleteConversations: (id: string) =>
    integrationsRequest(conversationsPath(id), { metodo: "DELETE" }),
};

export type V3KeysApi = typeof v3KeysApi;
