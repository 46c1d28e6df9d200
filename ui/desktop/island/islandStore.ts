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
import { createPageStore, type PageStore, type PageStoreDeps, type PageTimer } from "./pageStore";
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

export type IslandStoreDeps = PageStoreDeps;
export type IslandStore = PageStore<IslandView, IslandInput>;

const PAGE_DEPS: IslandStoreDeps = {
  listen: (event, handler) => listen(event, ({ payload }) => handler(payload)),
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (timer) => window.clearTimeout(timer as number),
};

export function createIslandStore(deps: IslandStoreDeps = PAGE_DEPS): IslandStore {
  return createPageStore<IslandView, IslandInput>(
    {
      initial: INITIAL_VIEW,
      reduce: islandReducer,
      heard: HEARD,
      heardInput: (name, payload) => ({ type: "event", name, payload }),
      timersFor(before, view) {
        const timers: PageTimer<IslandInput>[] = [];
        if (view.noticeSeq !== before.noticeSeq && view.notice) {
          const seq = view.noticeSeq;
          timers.push({
            name: "notice",
            ms: noticeLifetimeMs(view.notice),
            ended: { type: "notice-ended", seq },
          });
        }
        if (view.flashSeq !== before.flashSeq) {
          const seq = view.flashSeq;
          timers.push({
            name: "flash",
            ms: FLASH_MS,
            ended: { type: "flash-ended", seq },
          });
        }
        return timers;
      },
    },
    deps,
  );
}
