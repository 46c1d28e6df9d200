// One mirror of the box's silent mode for the whole page. Every reader (each speech queue, the
// shells' buttons and notices, the chat pages) subscribes to the same store, so a change made
// anywhere is seen everywhere at once, and the box is asked once every 30 s however many read it.
// The poll and the local countdown run only while someone reads; with no reader left the mirror
// starts over.
import {
  isCountingDown,
  readSilentState,
  SILENT_OFF,
  SILENT_POLL_MS,
  SILENT_TICK_MS,
  tickSilentState,
  type SilenceDuration,
  type SilentModeState,
} from "./silentMode";
import { createSilentModeApi, type SilentChange, type SilentModeApi } from "./silentModeApi";

export interface SilentModeSnapshot extends SilentModeState {
  /** An engage or disengage is on its way. */
  loading: boolean;
}

type Handle = ReturnType<typeof setInterval>;

export interface SilentModeTimers {
  every(run: () => void, ms: number): Handle;
  cancel(handle: Handle): void;
}

// Looked up at each call, so a test's fake clock is the one used.
const pageTimers: SilentModeTimers = {
  every: (run, ms) => setInterval(run, ms),
  cancel: (handle) => clearInterval(handle),
};

export interface SilentModeStoreOptions {
  api: SilentModeApi;
  timers?: SilentModeTimers;
}

export class SilentModeStore {
  private readonly api: SilentModeApi;
  private readonly timers: SilentModeTimers;
  private readonly listeners = new Set<() => void>();
  private snapshot: SilentModeSnapshot = { ...SILENT_OFF, loading: false };
  private poll: Handle | null = null;
  private tick: Handle | null = null;
  // Bumped by every engage and disengage: a poll that left before a change, or while one is on
  // its way, answers stale and is dropped, so it cannot undo the change.
  private changes = 0;
  private inFlight = 0;
  // Changes go to the box one after another in the order the user made them, so the last one
  // made (from any screen) is the one the box keeps and every reader shows.
  private queue: Promise<unknown> = Promise.resolve();
  // Bumped when the last reader leaves.
  private era = 0;

  constructor(options: SilentModeStoreOptions) {
    this.api = options.api;
    this.timers = options.timers ?? pageTimers;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    if (this.listeners.size === 1) {
      void this.refresh();
      this.poll = this.timers.every(() => void this.refresh(), SILENT_POLL_MS);
      this.syncTick();
    }
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size > 0) return;
      if (this.poll !== null) this.timers.cancel(this.poll);
      this.poll = null;
      // Nobody reads it: the next reader starts from "off" and the box's answer, as a screen did
      // when it held its own copy, and an answer still on its way is dropped.
      this.changes += 1;
      this.era += 1;
      this.snapshot = { ...SILENT_OFF, loading: this.inFlight > 0 };
      this.syncTick();
    };
  };

  readonly getState = (): SilentModeSnapshot => this.snapshot;

  /** Asks the box now; a failed or malformed answer leaves the last state standing. */
  readonly refresh = async (): Promise<void> => {
    const asked = this.changes;
    const body = await this.api.read();
    if (asked === this.changes && this.inFlight === 0) {
      this.setState(readSilentState(body, this.snapshot));
    }
  };

  /** Silences the box; true when the box took it. */
  readonly engage = (duration: SilenceDuration): Promise<boolean> =>
    this.change(
      () => this.api.engage(duration),
      (body) => readSilentState(body, this.snapshot),
    );

  /** Ends the silence; true when the box took it. */
  readonly disengage = (): Promise<boolean> =>
    this.change(
      () => this.api.disengage(),
      () => SILENT_OFF,
    );

  private async change(
    send: () => Promise<SilentChange>,
    next: (body: unknown) => SilentModeState,
  ): Promise<boolean> {
    this.changes += 1;
    const era = this.era;
    this.inFlight += 1;
    this.set({ ...this.snapshot, loading: true });
    const sent = this.queue.then(send).catch((): SilentChange => ({ ok: false, status: 0 }));
    this.queue = sent;
    const result = await sent;
    this.inFlight -= 1;
    let state: SilentModeState = this.snapshot;
    if (!result.ok) {
      console.warn("El modo silencio no cambió:", result.status);
    } else if (era === this.era) {
      // The answer is kept unless every reader left meanwhile, which started the mirror over.
      state = next(result.body);
    }
    this.set({ ...state, loading: this.inFlight > 0 });
    this.syncTick();
    return result.ok;
  }

  private setState(state: SilentModeState): void {
    this.set({ ...state, loading: this.snapshot.loading });
    this.syncTick();
  }

  private set(next: SilentModeSnapshot): void {
    const last = this.snapshot;
    if (
      last.engaged === next.engaged &&
      last.until === next.until &&
      last.seconds_left === next.seconds_left &&
      last.loading === next.loading
    ) {
      return;
    }
    this.snapshot = next;
    for (const listener of [...this.listeners]) listener();
  }

  /** One countdown for every reader, running while a timed silence is read by someone. */
  private syncTick(): void {
    const wanted = this.listeners.size > 0 && isCountingDown(this.snapshot);
    if (wanted && this.tick === null) {
      this.tick = this.timers.every(
        () => this.setState(tickSilentState(this.snapshot)),
        SILENT_TICK_MS,
      );
    } else if (!wanted && this.tick !== null) {
      this.timers.cancel(this.tick);
      this.tick = null;
    }
  }
}

let shared: SilentModeStore | null = null;

/** The page's one silent-mode store, over the box's API. */
export function sharedSilentMode(): SilentModeStore {
  shared ??= new SilentModeStore({ api: createSilentModeApi() });
  return shared;
}
