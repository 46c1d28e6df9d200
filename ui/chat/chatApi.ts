// The chat's calls to the box, behind one interface so the store can be driven by a stand-in.
// Every path is under the API root and every id or value in it is encoded; expected failures come
// back as values, never as throws.
import { readSession } from "../platform";
import { apiFetch, apiUrl, boxExchange, type Fetcher } from "../shell/client";
import { isUuid } from "./ids";

export type BoxFailureCode = "unreachable" | "refused" | "unreadable";

export interface BoxFailure {
  /** 0 when the box could not be reached. */
  status: number;
  code: BoxFailureCode;
}

export type BoxResult<T> = { ok: true; value: T } | { ok: false; failure: BoxFailure };

export type { Fetcher };

export interface ConversationsApi {
  /** The raw list entries; a reply that is not an array is a failure. */
  list(): Promise<BoxResult<unknown[]>>;
  /** The new conversation's UUID. */
  create(title: string): Promise<BoxResult<string>>;
  postMessage(id: string, role: string, content: string): Promise<BoxResult<null>>;
  /** The raw messages of one page: the latest, or those before a message id. */
  messages(id: string, beforeId?: string): Promise<BoxResult<unknown[]>>;
  generateTitle(id: string): Promise<BoxResult<string | null>>;
  rename(id: string, title: string): Promise<BoxResult<null>>;
  setIncognito(id: string, enabled: boolean): Promise<BoxResult<null>>;
  remove(id: string): Promise<BoxResult<null>>;
}

export const LIST_LIMIT = 50;
export const PAGE_SIZE = 40;

const failed = (status: number, code: BoxFailureCode): BoxResult<never> => ({
  ok: false,
  failure: { status, code },
});

const conversationPath = (id: string, rest = "") =>
  `conversations/${encodeURIComponent(id)}${rest}`;

export function createConversationsApi(request: Fetcher = apiFetch): ConversationsApi {
  async function call(method: string, path: string, body?: unknown): Promise<BoxResult<unknown>> {
    const reply = await boxExchange(path, { method, body, request });
    if (reply.ok) return { ok: true, value: reply.value };
    return failed(reply.status, reply.kind === "aborted" ? "unreachable" : reply.kind);
  }

  const done = async (result: Promise<BoxResult<unknown>>): Promise<BoxResult<null>> => {
    const r = await result;
    return r.ok ? { ok: true, value: null } : r;
  };

  const array = async (result: Promise<BoxResult<unknown>>): Promise<BoxResult<unknown[]>> => {
    const r = await result;
    if (!r.ok) return r;
    return Array.isArray(r.value) ? { ok: true, value: r.value } : failed(200, "unreadable");
  };

  const field = (value: unknown, name: string): unknown =>
    value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;

  return {
    list: () =>
      array(call("GET", `conversations/?${new URLSearchParams({ limit: String(LIST_LIMIT) })}`)),
    async create(title) {
      const r = await call("POST", "conversations/", { title });
      if (!r.ok) return r;
      const id = field(r.value, "id");
      return isUuid(typeof id === "string" ? id : null)
        ? { ok: true, value: id as string }
        : failed(200, "unreadable");
    },
    postMessage: (id, role, content) =>
      done(call("POST", conversationPath(id, "/messages"), { role, content })),
    messages(id, beforeId) {
      const query = new URLSearchParams({ limit: String(PAGE_SIZE) });
      if (beforeId !== undefined) query.set("before_id", beforeId);
      return array(call("GET", conversationPath(id, `/messages?${query}`)));
    },
    async generateTitle(id) {
      const r = await call("POST", conversationPath(id, "/generate-title"));
      if (!r.ok) return r;
      const title = field(r.value, "title");
      return { ok: true, value: typeof title === "string" && title.trim() !== "" ? title : null };
    },
    rename: (id, title) => done(call("PATCH", conversationPath(id, "/title"), { title })),
    setIncognito: (id, enabled) =>
      done(call("PATCH", conversationPath(id, "/incognito"), { enabled })),
    remove: (id) => done(call("DELETE", conversationPath(id))),
  };
}

/** Posts the chat request; the caller reads the answer, whatever its status. */
export const postChatStream = (body: unknown, signal: AbortSignal, request: Fetcher = apiFetch) =>
  request(apiUrl("chat/stream"), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    signal,
  });

const ITEMS_SESSION_KEY = "_items_session";

/**
 * Undoes the last item change of this tab's items session; false when there is no session, the
 * box refused, or it had nothing to undo.
 */
export async function undoItemChange(request: Fetcher = apiFetch): Promise<boolean> {
  const sessionId = readSession(ITEMS_SESSION_KEY);
  if (!sessionId) return false;
  const reply = await boxExchange("items/undo", { body: { session_id: sessionId }, request });
  // The box took the undo unless it said there was nothing to undo, even in words it cannot read.
  if (!reply.ok) return reply.kind === "unreadable";
  const answer = reply.value;
  const status =
    answer && typeof answer === "object" ? (answer as { status?: unknown }).status : null;
  return status !== "nothing_to_undo";
}
