// Reads from the box through the main window's one query cache. Every read is keyed by who is
// signed in and in which workspace, so after a profile switch a screen that stays open asks again
// and an answer meant for the profile before it lands where nothing looks.
import { QueryClient, useQuery, type UseQueryResult } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";
import { getAccessToken, getWorkspaceId, onSessionChange, tokenSubject } from "../client";

/** The main window's query cache: one retry, no refetch on focus, fresh for 15 s. */
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { retry: 1, refetchOnWindowFocus: false, staleTime: 15_000 },
  },
});

/** Who is signed in and where, as one text: the subject of the access token and the workspace. */
export function sessionScope(): string {
  return `${tokenSubject(getAccessToken()) ?? ""}|${getWorkspaceId() ?? ""}`;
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
  /** Resolves with the answer, or throws (a `ReadFailure` with the text to show). */
  read: () => Promise<T>;
  /** The request function or api the read goes through, when it is not the default. */
  source?: object;
  enabled?: boolean;
  /** A period the screen polls at, in ms; false while it should not. */
  refetchInterval?: number | false;
  /** How many times a failed read is asked again before it shows; none unless said. */
  retry?: number | false;
  /** How long an answer counts as fresh; by default none, so each opening reads once. */
  staleTime?: number;
}

/** The whole key of a read: the screen's own key, then who reads and through what. */
export function boxQueryKey(key: readonly unknown[], scope: string, source?: object): unknown[] {
  return [...key, { scope, source: sourceNumber(source) }];
}

/**
 * A read as an opened screen makes it: asked on opening, kept while the screen is open and gone
 * when it closes, so opening it again reads again just as before. Updates of the answer go through
 * `queryClient.setQueryData(query.key, …)`.
 */
export function useBoxQuery<T>(query: BoxQuery<T>): UseQueryResult<T, Error> & { key: unknown[] } {
  const scope = useSessionScope();
  const key = boxQueryKey(query.key, scope, query.source);
  const result = useQuery(
    {
      queryKey: key,
      queryFn: query.read,
      enabled: query.enabled ?? true,
      refetchInterval: query.refetchInterval ?? false,
      retry: query.retry ?? false,
      staleTime: query.staleTime ?? 0,
      gcTime: 0,
    },
    queryClient,
  );
  return Object.assign(result, { key });
}

/** Asks every open read whose key starts with `key` again, in every scope. */
export function invalidateBoxQuery(key: readonly unknown[]): Promise<void> {
  return queryClient.invalidateQueries({ queryKey: key });
}
