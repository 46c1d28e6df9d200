// A list the box gives a page at a time, read through the main window's one query cache and keyed
// like every other read, so a profile switch starts again from the first page of the new profile
// and a page of the profile before lands where nothing looks. Each page read costs that page only:
// nothing reads every page again behind the screen's back.
import { useInfiniteQuery, type InfiniteData } from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { boxQueryKey, queryClient, useSessionScope } from "./boxQuery";

export interface BoxPages<P> {
  /** What is read, as ["keys", id, "conversations"]. */
  key: readonly unknown[];
  /** Reads the page that starts at `offset`; throws the failure to show. */
  read: (offset: number) => Promise<P>;
  /** Where the page after `pages` starts, or null when they are all read. */
  next: (pages: P[]) => number | null;
  /** The request function or api the read goes through, when it is not the default. */
  source?: object;
}

export interface BoxPagesResult<P> {
  /** The pages read so far, in order; undefined before the first. */
  pages: P[] | undefined;
  /** A page is on its way. */
  reading: boolean;
  /** Whether `next` gives a page still to read. */
  hasMore: boolean;
  /**
   * The failure of the first page or of reading it again, until it is asked again; a failed next
   * page is `more`'s.
   */
  failure: Error | null;
  /** Reads the next page after those shown; gives its failure, or null. */
  more(): Promise<Error | null>;
  /** Reads the first page again and shows it in place of all those read; gives its failure. */
  reload(): Promise<Error | null>;
}

export function useBoxPages<P>(query: BoxPages<P>): BoxPagesResult<P> {
  const scope = useSessionScope();
  const whole = boxQueryKey(query.key, scope, query.source);
  const hash = JSON.stringify(whole);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the key is its text
  const key = useMemo(() => whole, [hash]);
  const options = {
    queryKey: key,
    queryFn: ({ pageParam }: { pageParam: number }) => query.read(pageParam),
    initialPageParam: 0,
    getNextPageParam: (_last: P, pages: P[]) => query.next(pages) ?? undefined,
    retry: false,
    staleTime: 0,
    // Gone when the screen closes, so opening it again starts from the first page alone.
    gcTime: 0,
  } as const;
  const result = useInfiniteQuery<P, Error, InfiniteData<P, number>, unknown[], number>(
    // A reconnection would read every page again at once.
    { ...options, refetchOnReconnect: false },
    queryClient,
  );
  const { fetchNextPage } = result;

  const more = useCallback(async () => {
    const after = await fetchNextPage({ cancelRefetch: false });
    return after.isFetchNextPageError ? after.error : null;
  }, [fetchNextPage]);

  const reload = useCallback(async () => {
    // A next page on its way would be joined, not replaced: drop it first.
    await queryClient.cancelQueries({ queryKey: key, exact: true });
    try {
      await queryClient.infiniteQuery({ ...options, pages: 1 });
      return null;
    } catch (error) {
      return error instanceof Error ? error : new Error(String(error));
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the options follow the key
  }, [key]);

  const failed = result.isError && !result.isFetchNextPageError && !result.isFetching;
  return {
    pages: result.data?.pages,
    reading: result.isFetching,
    hasMore: result.hasNextPage,
    failure: failed ? result.error : null,
    more,
    reload,
  };
}
