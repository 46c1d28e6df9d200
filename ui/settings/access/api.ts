// The classic API keys panel's calls: JSON both ways, a refusal as the box's `detail` text, else its
// `detail.message`, else "HTTP <status>"; a 204 gives nothing.
import { apiFetch, boxExchange, type Fetcher } from "../../shell/client";
import { CLASSIC_UNREACHABLE, classicFailureText } from "../../shell/kit";
import {
  readCalls,
  readCatalogue,
  readConfirmations,
  readConversationPage,
  readExposure,
  readKeys,
  readMessages,
} from "../../integrations";

export type { Fetcher };

export const UNREACHABLE = CLASSIC_UNREACHABLE;

function refusal(body: unknown, status: number): string {
  const value =
    body && typeof body === "object" ? (body as { detail?: unknown }).detail : undefined;
  if (typeof value === "string" && value !== "") return value;
  const message =
    value && typeof value === "object" ? (value as { message?: unknown }).message : undefined;
  if (typeof message === "string" && message !== "") return message;
  return `HTTP ${status}`;
}

/** One request of the panel; throws an Error whose message is the text to show. */
export async function keysRequest(
  path: string,
  init: { method?: string; body?: unknown } = {},
  request: Fetcher = apiFetch,
): Promise<unknown> {
  const reply = await boxExchange(path, {
    ...init,
    headers: { "Content-Type": "application/json" },
    request,
  });
  if (!reply.ok) throw new Error(classicFailureText(reply, refusal));
  return reply.status === 204 ? undefined : reply.value;
}

/** "Caduca en (días)": a number clamped to 1..3650; anything else is the year a key gets. */
export function expiryDays(typed: string): number {
  const days = Math.round(Number(typed));
  if (typed.trim() === "" || !Number.isFinite(days)) return 365;
  return Math.min(3650, Math.max(1, days));
}

const keyPath = (id: string) => `api-keys/${encodeURIComponent(id)}`;
const conversationsPath = (id: string) => `${keyPath(id)}/conversations`;

export interface ClassicNewKey {
  name: string;
  scopes: string[];
  trusted_input: boolean;
  expires_in_days: number;
  credential: string;
  totp_code?: string;
}

export function classicKeysApi(request: Fetcher = apiFetch) {
  const call = (path: string, init?: { method?: string; body?: unknown }) =>
    keysRequest(path, init, request);
  return {
    keys: async () => readKeys(await call("api-keys")),
    catalogue: async () => readCatalogue(await call("api-keys/scopes")),
    confirmations: async () =>
      readConfirmations(await call("api-keys/confirmations?status=pending")),
    exposure: async () => readExposure(await call("api-keys/exposure")),
    create: async (body: ClassicNewKey) => {
      const answer = (await call("api-keys", { body })) as Record<string, unknown> | null;
      return {
        name: typeof answer?.name === "string" ? answer.name : body.name,
        notice: typeof answer?.notice === "string" ? answer.notice : "",
        key: typeof answer?.key === "string" ? answer.key : "",
      };
    },
    revoke: (id: string) => call(`${keyPath(id)}/revoke`, { body: {} }),
    answer: (id: string, verb: "approve" | "deny") =>
      call(`api-keys/confirmations/${encodeURIComponent(id)}/${verb}`, { body: {} }),
    calls: async (id: string) => readCalls(await call(`${keyPath(id)}/calls?limit=50`)),
    setExposure: async (enabled: boolean, credential: string, totp: string) =>
      readExposure(
        await call("api-keys/exposure", {
          method: "PUT",
          body: totp ? { enabled, credential, totp_code: totp } : { enabled, credential },
        }),
      ),
    conversations: async (id: string, offset: number) => {
      const query = new URLSearchParams({ limit: "30", offset: String(offset) });
      return readConversationPage(await call(`${conversationsPath(id)}?${query}`));
    },
    messages: async (id: string, conversation: string) =>
      readMessages(
        await call(`${conversationsPath(id)}/${encodeURIComponent(conversation)}/messages`),
      ),
    deleteConversation: (id: string, conversation: string) =>
      call(`${conversationsPath(id)}/${encodeURIComponent(conversation)}`, { method: "DELETE" }),
    deleteConversations: (id: string) => call(conversationsPath(id), { method: "DELETE" }),
  };
}

export type ClassicKeysApi = ReturnType<typeof classicKeysApi>;
