// The island page's state: the events it hears, folded by the island's rules, with the timers that
// end a notice and a flash. One store per page, for the page's life.
import { listen } from "../../platform";
import {
  FLASH_MS,
  INITIAL_VIEW,
  islandReducer,
  noticeLifetimeMs,
  type IslandInput,
  type IslandView,
} from "./islandView";
import { ISLAND_EVENTS } from "./protocol";

/** The events the classic island acts on. */
const HEARD = [
  ISLAND_EVENTS.state,
  ISLAND_EVENTS.amplitude,
  ISLAND_EVENTS.notify,
  ISLAND_EVENTS.showing,
  ISLAND_EVENTS.mainVisible,
  ISLAND_EVENTS.flash,
  ISLAND_EVENTS.accent,
];

export interface IslandStoreDeps {
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

export interface IslandStore {
  getState(): IslandView;
  subscribe(listener: () => void): () => void;
  dispatch(input: IslandInput): void;
  /** Starts listening; gives the function that stops and clears the timers. */
  start(): () => void;
}

const PAGE_DEPS: IslandStoreDeps = {
  listen: (event, handler) => listen(event, ({ payload }) => handler(payload)),
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (timer) => window.clearTimeout(timer as number),
};

export function createIslandStore(deps: IslandStoreDeps = PAGE_DEPS): IslandStore {
  let view = INITIAL_VIEW;
  const listeners = new Set<() => void>();
  const timers = { notice: null as unknown, flash: null as unknown };

  const restart = (which: keyof typeof timers, ms: number, end: () => void) => {
    if (timers[which] !== null) deps.clearTimer(timers[which]);
    timers[which] = deps.setTimer(() => {
      timers[which] = null;
      end();
    }, ms);
  };

  const dispatch = (input: IslandInput) => {
    const before = view;
    view = islandReducer(view, input);
    if (view === before) return;
    if (view.noticeSeq !== before.noticeSeq && view.notice) {
      const seq = view.noticeSeq;
      restart("notice", noticeLifetimeMs(view.notice), () =>
        dispatch({ type: "notice-ended", seq }),
      );
    }
    if (view.flashSeq !== before.flashSeq) {
      const seq = view.flashSeq;
      restart("flash", FLASH_MS, () => dispatch({ type: "flash-ended", seq }));
    }
    for (const listener of [...listeners]) listener();
  };

  return {
    getState: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispatch,
    start() {
      let stopped = false;
      const stops: Array<() => void> = [];
      for (const name of HEARD) {
        deps
          .listen(name, (payload) => {
            if (!stopped) dispatch({ type: "event", name, payload });
          })
          .then(
            (stop) => (stopped ? stop() : stops.push(stop)),
            () => undefined,
          );
      }
      return () => {
        stopped = true;
        stops.forEach((stop) => stop());
        for (const which of ["notice", "flash"] as const) {
          if (timers[which] !== null) deps.clearTimer(timers[which]);
          timers[which] = null;
        }
      };
    },
  };
}
