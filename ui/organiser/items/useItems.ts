// The classic page's items: every item at first use, the last filters kept for each reload, a
// reload whenever the box announces a change, and each write carrying the tab's undo session.
import { useCallback, useMemo, useRef } from "react";
import { ensureItemsSession } from "../../chat";
import { invalidateBoxQuery, ReadFailure, useBoxQuery } from "../../shell/kit";
import { useNotifications } from "../../shell/notifications";
import type { BoxResult } from "../common/request";
import type { UserItem } from "./items";
import { createItemsApi, type ItemFilters, type ItemsApi } from "./itemsApi";

export interface UseItems {
  items: UserItem[];
  loading: boolean;
  error: string | null;
  fetchItems(filters?: ItemFilters): Promise<void>;
  create(fields: Record<string, unknown>): Promise<UserItem | null>;
  addToList(listId: string, text: string): Promise<void>;
  complete(id: string): Promise<void>;
  uncomplete(id: string): Promise<void>;
  update(id: string, fields: Record<string, unknown>): Promise<void>;
  remove(id: string): Promise<void>;
  /** The box's answer status ("nothing_to_undo" when the session had nothing left). */
  undoLast(): Promise<string>;
  sessionId: string;
}

/** The text a failing call throws: the box's own, else a general one. */
export const failureText = (answer: { status: number; text: string | null }) =>
  answer.text ?? (answer.status > 0 ? `Error ${answer.status}` : "No hay conexión con tu caja");

function unwrap<T>(answer: BoxResult<T>): T {
  if (!answer.ok) throw new Error(failureText(answer));
  return answer.value;
}

const withoutItem = (items: UserItem[], id: string) =>
  items
    .filter((i) => i.id !== id)
    .map((i) =>
      i.children.some((c) => c.id === id)
        ? {
            ...i,
            children: i.children.filter((c) => c.id !== id),
            children_count: Math.max(0, i.children_count - 1),
          }
        : i,
    );

const NONE: UserItem[] = [];
const ITEMS_KEY = ["items", "list"];

export function useItems(makeApi: (sessionId: string) => ItemsApi = defaultApi): UseItems {
  const sessionId = useMemo(() => ensureItemsSession(), []);
  const api = useMemo(() => makeApi(sessionId), [makeApi, sessionId]);
  const filters = useRef<ItemFilters>({});
  const query = useBoxQuery({
    key: ITEMS_KEY,
    source: api,
    read: async () => {
      const answer = await api.list(filters.current);
      if (answer.ok) return answer.value;
      throw new ReadFailure(failureText(answer));
    },
  });
  const { refetch, setData } = query;
  const items = query.data ?? NONE;
  const loading = query.isPending;
  const error = query.error ? query.error.message : null;

  const fetchItems = useCallback(
    async (next?: ItemFilters) => {
      if (next) filters.current = next;
      await refetch();
    },
    [refetch],
  );

  useNotifications((message) => {
    if (message.type === "item_changed") void invalidateBoxQuery(ITEMS_KEY);
  });

  const reloading =
    <A extends unknown[]>(call: (...args: A) => Promise<BoxResult<unknown>>) =>
    async (...args: A) => {
      const answer = await call(...args);
      unwrap(answer);
      await fetchItems();
    };

  return {
    items,
    loading,
    error,
    fetchItems,
    async create(fields) {
      const saved = unwrap(await api.create(fields));
      await fetchItems();
      return saved.item;
    },
    async addToList(listId, text) {
      unwrap(await api.addChild(listId, text));
      await fetchItems();
    },
    complete: reloading(api.complete),
    uncomplete: reloading(api.uncomplete),
    update: reloading(api.update),
    async remove(id) {
      unwrap(await api.remove(id));
      setData((now) => withoutItem(now ?? NONE, id));
    },
    async undoLast() {
      const status = unwrap(await api.undo(sessionId));
      await fetchItems();
      return status;
    },
    sessionId,
  };
}

const defaultApi = (sessionId: string) => createItemsApi({ sessionId });
