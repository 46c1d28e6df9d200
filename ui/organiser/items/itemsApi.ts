// The items' calls to the box. Filters and the undo session go into the query through
// URLSearchParams and ids into the path encoded; every answer is read from `unknown`.
import { callBox, defaultFetcher, type BoxResult, type Fetcher } from "../common/request";
import { readItem, readItemList, type UserItem } from "./items";
import { readSuggestions, type ItemSuggestion } from "./suggestions";

export interface ItemFilters {
  kind?: string;
  parent_id?: string;
  title_contains?: string;
  tag?: string;
  completed?: boolean;
  archived?: boolean;
  due_before?: string;
  due_after?: string;
  limit?: number;
}

/** A created item and whether the box already had it ("duplicate"). */
export interface Saved {
  item: UserItem | null;
  duplicate: boolean;
}

export type Decision = "accept" | "snooze" | "dismiss";

export interface ItemsApi {
  list(filters?: ItemFilters): Promise<BoxResult<UserItem[]>>;
  create(fields: Record<string, unknown>): Promise<BoxResult<Saved>>;
  addChild(listId: string, text: string): Promise<BoxResult<Saved>>;
  complete(id: string): Promise<BoxResult<unknown>>;
  uncomplete(id: string): Promise<BoxResult<unknown>>;
  update(id: string, fields: Record<string, unknown>): Promise<BoxResult<unknown>>;
  remove(id: string): Promise<BoxResult<unknown>>;
  /** The box's answer status: "nothing_to_undo" when the session had nothing left. */
  undo(sessionId: string): Promise<BoxResult<string>>;
  suggestions(): Promise<BoxResult<ItemSuggestion[]>>;
  /** The agent's name when accepting made one. */
  decide(id: string, action: Decision): Promise<BoxResult<string | null>>;
}

export interface ItemsApiOptions {
  request?: Fetcher;
  /** Carried by every write, so the box can undo this tab's last action. */
  sessionId?: string;
}

export function filterQuery(filters: ItemFilters): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(filters)) {
    if (value === undefined || value === null || value === "") continue;
    query.set(key, String(value));
  }
  const text = query.toString();
  return text ? `?${text}` : "";
}

function readSaved(raw: unknown): Saved {
  if (raw && typeof raw === "object" && "item" in raw) {
    const { item, status } = raw as { item?: unknown; status?: unknown };
    return { item: readItem(item), duplicate: status === "duplicate" };
  }
  return { item: readItem(raw), duplicate: false };
}

const itemPath = (id: string, rest = "") => `items/${encodeURIComponent(id)}${rest}`;

export function createItemsApi({
  request = defaultFetcher,
  sessionId,
}: ItemsApiOptions = {}): ItemsApi {
  const session = sessionId ? `?${new URLSearchParams({ session_id: sessionId })}` : "";
  const write = (method: string, path: string, body?: unknown) =>
    callBox(request, method, `${path}${session}`, body);
  const saved = async (answer: Promise<BoxResult<unknown>>): Promise<BoxResult<Saved>> => {
    const result = await answer;
    return result.ok ? { ok: true, value: readSaved(result.value) } : result;
  };
  return {
    async list(filters = {}) {
      const answer = await callBox(request, "GET", `items/${filterQuery(filters)}`);
      if (!answer.ok) return answer;
      const items = readItemList(answer.value);
      return items
        ? { ok: true, value: items }
        : { ok: false, kind: "unreadable", status: 200, raw: "", text: null };
    },
    create: (fields) => saved(write("POST", "items/", { ...fields, source: "web" })),
    addChild: (listId, text) =>
      saved(write("POST", itemPath(listId, "/children"), { text, source: "web" })),
    complete: (id) => write("POST", itemPath(id, "/complete")),
    uncomplete: (id) => write("POST", itemPath(id, "/uncomplete")),
    update: (id, fields) => write("PATCH", itemPath(id), fields),
    remove: (id) => write("DELETE", itemPath(id)),
    async undo(id) {
      const answer = await callBox(request, "POST", "items/undo", { session_id: id });
      if (!answer.ok) return answer;
      const status =
        answer.value && typeof answer.value === "object"
          ? (answer.value as { status?: unknown }).status
          : null;
      return { ok: true, value: typeof status === "string" ? status : "" };
    },
    async suggestions() {
      const answer = await callBox(request, "GET", "items/recommendations?only_pending=true");
      return answer.ok ? { ok: true, value: readSuggestions(answer.value) } : answer;
    },
    async decide(id, action) {
      const answer = await callBox(
        request,
        "POST",
        `items/recommendations/${encodeURIComponent(id)}/decide`,
        { action },
      );
      if (!answer.ok) return answer;
      const agent =
        answer.value && typeof answer.value === "object"
          ? (answer.value as { agent?: { name?: unknown } }).agent
          : undefined;
      return { ok: true, value: typeof agent?.name === "string" ? agent.name : null };
    },
  };
}
