// Reads from the box through the main window's one query cache. Every read is keyed by who is
// signed in and in which workspace, so after a profile switch a screen that stays open asks again
// and an answer meant for the profile before it lands where nothing looks.
import { QueryClient, useQuery, type UseQueryResult } from "@tanstack/react-query";
import { useCallback, useMemo, useSyncExternalStore } from "react";
import { getAccessToken, getWorkspaceId, onSessionChange, tokenSubject } from "../client";

/** The main window's query cache: one retry, no refetch on focus, fresh for 15 s. */
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { retry: 1, refetchOnWindowFocus: false, staleTime: 15_000 },
  },
});

// Every screen's render asks for the scope: the token is read once, not on each render.
let seen: { token: string | null; subject: string | null } = { token: null, subject: null };

/** Who is signed in and where, as one text: the subject of the access token and the workspace. */
export function sessionScope(): string {
  const token = getAccessToken();
  if (token !== seen.token) seen = { token, subject: tokenSubject(token) };
  return `${seen.subject ?? ""}|${getWorkspaceId() ?? ""}`;
}

export function useSessionScope(): string {
  return useSyncExternalStore(onSessionChange, sessionScope);
}

/** A read the box refused or could not give; its message is the text the screen shows. */
export class ReadFailure extends Error {}

// A screen given its own request function (a test's, or another window's) must not share answers
// with one reading through the default: each function reads under a number of its own.
const sources = new WeakMap<object, number>();
let lastSource = 0;
function sourceNumber(source: object | undefined): number {
  if (!source) return 0;
  const known = sources.get(source);
  if (known !== undefined) return known;
  lastSource += 1;
  sources.set(source, lastSource);
  return lastSource;
}

export interface BoxQuery<T> {
  /** What is read, as ["alarms"] or ["memory", "documents", folder]; invalidate by its start. */
  key: readonly unknown[];
  /**
   * Resolves with the answer, or throws (a `ReadFailure` with the text to show); `previous` is the
   * answer shown so far, for a read that keeps what a partial failure could not give.
   */
  read: (previous: T | undefined) => Promise<T>;
  /** The request function or api the read goes through, when it is not the default. */
  source?: object;
  enabled?: boolean;
  /** A period the screen polls at, in ms; false while it should not. */
  refetchInterval?: number | false;
  /** The poll skips its turns while the window is hidden; by default it goes on regardless. */
  pollOnlyShown?: boolean;
  /** How many times a failed read is asked again before it shows; none unless said. */
  retry?: number | false;
  /** How long an answer counts as fresh; by default none, so each opening reads once. */
  staleTime?: number;
  /**
   * Keeps the answer shown while a changed key (another page, order or folder) is read, marked
   * `isPlaceholderData`; only for the same profile and workspace, never across a switch. A read
   * that fails shows its failure with no answer, not the one before as if it were its own.
   */
  keepPrevious?: boolean;
}

/** The whole key of a read: the screen's own key, then who reads and through what. */
export function boxQueryKey(key: readonly unknown[], scope: string, source?: object): unknown[] {
  return [...key, { scope, source: sourceNumber(source) }];
}

/** Who read under a whole key, and through what: its last part. */
const readerOf = (key: readonly unknown[]) => JSON.stringify(key[key.length - 1]);

/** The answer the screen showed, while the same reader reads another key. */
const keptFor =
  (reader: string) =>
  <D>(previous: D | undefined, previousQuery: { queryKey: readonly unknown[] } | undefined) =>
    previousQuery && readerOf(previousQuery.queryKey) === reader ? previous : undefined;

export interface BoxQueryResult<T> {
  /** The whole key, for the cache's own calls. */
  key: unknown[];
  /** Changes the answer shown, as a write the box took already; `now` is undefined before any. */
  setData(update: (now: T | undefined) => T): void;
  /**
   * Drops the read on its way, so a change made meanwhile is not overwritten by an older answer;
   * the answer shown stays.
   */
  cancel(): Promise<void>;
}

/**
 * A read as an opened screen makes it: asked on opening, kept while the screen is open and gone
 * when it closes, so opening it again reads again just as before.
 */
export function useBoxQuery<T>(query: BoxQuery<T>): UseQueryResult<T, Error> & BoxQueryResult<T> {
  const scope = useSessionScope();
  const whole = boxQueryKey(query.key, scope, query.source);
  const hash = JSON.stringify(whole);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the key is its text
  const key = useMemo(() => whole, [hash]);
  const setData = useCallback(
    (update: (now: T | undefined) => T) => void queryClient.setQueryData<T>(key, update),
    [key],
  );
  const cancel = useCallback(
    () => queryClient.cancelQueries({ queryKey: key, exact: true }),
    [key],
  );
  // A new function once the reader changes, so the cache asks again rather than keeping what it
  // showed for the profile before.
  const reader = readerOf(whole);
  const keepPrevious = query.keepPrevious ?? false;
  const placeholderData = useMemo(
    () => (keepPrevious ? keptFor(reader) : undefined),
    [keepPrevious, reader],
  );
  const result = useQuery(
    {
      queryKey: key,
      queryFn: ({ queryKey }) => query.read(queryClient.getQueryData<T>(queryKey)),
      enabled: query.enabled ?? true,
      refetchInterval: query.refetchInterval ?? false,
      refetchIntervalInBackground: !query.pollOnlyShown,
      retry: query.retry ?? false,
      staleTime: query.staleTime ?? 0,
      gcTime: 0,
      placeholderData,
    },
    queryClient,
  );
  return Object.assign(result, { key, setData, cancel });
}

/** Asks every open read whose key starts with `key` again, in every scope. */
export function invalidateBoxQuery(key: readonly unknown[]): Promise<void> {
  return queryClient.invalidateQueries({ queryKey: key });
}
