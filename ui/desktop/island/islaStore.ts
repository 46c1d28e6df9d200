// The v3 island page's state: the events and drags it hears, folded by the island's rules, with
// the timers that end each item and the one message it sends of its own accord (the dropped files).
import { emit, listen, onDragDropEvent, type DragDropEvent } from "../../platform";
import {
  INITIAL_ISLA,
  islaReducer,
  timerMs,
  type IslaInput,
  type IslaTimer,
  type IslaView,
} from "./islaView";
import { createPageStore, type PageStore, type PageStoreDeps } from "./pageStore";
import { FILE_OK_WAIT_MS, ISLAND_EVENTS } from "./protocol";

/** The events the v3 island acts on. */
const HEARD = [
  ISLAND_EVENTS.state,
  ISLAND_EVENTS.amplitude,
  ISLAND_EVENTS.voz,
  ISLAND_EVENTS.notify,
  ISLAND_EVENTS.showing,
  ISLAND_EVENTS.mainVisible,
  ISLAND_EVENTS.flash,
  ISLAND_EVENTS.fileOk,
  ISLAND_EVENTS.hot,
];

const TIMERS: IslaTimer[] = ["notice", "ack", "glow", "reject", "taken"];

/** The drop zone: 430 × 150 logical px at the top centre of the page. */
export function inDropZone(
  position: { x: number; y: number },
  devicePixelRatio: number,
  innerWidth: number,
): boolean {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return position.y / ratio < 150 && Math.abs(position.x / ratio - innerWidth / 2) < 215;
}

export interface IslaStoreDeps extends PageStoreDeps {
  onDrag(handler: (event: DragDropEvent) => void): Promise<() => void>;
  send(event: string, payload: unknown): void;
  inZone(position: { x: number; y: number }): boolean;
}

export interface IslaStore extends PageStore<IslaView, IslaInput> {
  /** Sends what the user chose for the dropped files and lets them go. */
  choose(action: string): void;
}

const PAGE_DEPS: IslaStoreDeps = {
  listen: (event, handler) => listen(event, ({ payload }) => handler(payload)),
  onDrag: onDragDropEvent,
  send: (event, payload) => {
    emit(event, payload).catch(() => undefined);
  },
  inZone: (position) => inDropZone(position, window.devicePixelRatio, window.innerWidth),
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (timer) => window.clearTimeout(timer as number),
};

export function createIslaStore(deps: IslaStoreDeps = PAGE_DEPS): IslaStore {
  const store = createPageStore<IslaView, IslaInput>(
    {
      initial: INITIAL_ISLA,
      reduce: islaReducer,
      heard: HEARD,
      heardInput: (name, payload) => ({ type: "event", name, payload }),
      timersFor: (before, view) =>
        TIMERS.filter((timer) => view.seq[timer] !== before.seq[timer]).map((timer) => ({
          name: timer,
          ms: timerMs(view, timer, FILE_OK_WAIT_MS),
          ended: { type: "ended", timer, seq: view.seq[timer] } as const,
        })),
      onChange(before, view) {
        if (view.taken && !view.taken.listo && view.seq.taken !== before.seq.taken) {
          deps.send(ISLAND_EVENTS.file, { action: "attach", paths: view.taken.paths });
        }
      },
      subscriptions: (dispatch, live) => [
        deps.onDrag((event) => {
          if (!live()) return;
          dispatch({
            type: "drag",
            kind: event.type,
            paths: event.paths,
            inZone: deps.inZone(event.position),
          });
        }),
      ],
    },
    deps,
  );

  return {
    ...store,
    choose(action) {
      const taken = store.getState().taken;
      if (!taken?.listo) return;
      store.dispatch({ type: "chose" });
      deps.send(ISLAND_EVENTS.file, { action, paths: taken.paths });
    },
  };
}
