// When the picker asks the box: 150 ms after the query last changed, and only the answer for the
// latest query counts, so a slow older answer never replaces the list the user is looking at.
import type { MentionRow } from "./mention";

export const MENTION_DELAY_MS = 150;

export interface MentionTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface MentionLoaderOptions {
  load(query: string): Promise<MentionRow[]>;
  /** The wait is over and the request for `query` goes out. */
  onLoading(query: string): void;
  /** The rows for `query`, which is still the latest one. */
  onRows(query: string, rows: MentionRow[]): void;
  delayMs?: number;
  timers?: MentionTimers;
}

export interface MentionLoader {
  update(query: string): void;
  dispose(): void;
}

const windowTimers: MentionTimers = {
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

export function createMentionLoader({
  load,
  onLoading,
  onRows,
  delayMs = MENTION_DELAY_MS,
  timers = windowTimers,
}: MentionLoaderOptions): MentionLoader {
  let generation = 0;
  let timer: unknown = null;
  const cancel = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
  return {
    update(query) {
      cancel();
      // Counting at the change, not at the request, also drops an answer still on its way.
      generation += 1;
      const mine = generation;
      timer = timers.setTimeout(() => {
        timer = null;
        onLoading(query);
        load(query).then(
          (rows) => {
            if (mine === generation) onRows(query, rows);
          },
          () => {
            if (mine === generation) onRows(query, []);
          },
        );
      }, delayMs);
    },
    dispose() {
      cancel();
      generation += 1;
    },
  };
}
