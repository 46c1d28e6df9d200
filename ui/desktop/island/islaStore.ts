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

export interface IslaStoreDeps {
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  onDrag(handler: (event: DragDropEvent) => void): Promise<() => void>;
  send(event: string, payload: unknown): void;
  inZone(position: { x: number; y: number }): boolean;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

export interface IslaStore {
  getState(): IslaView;
  subscribe(listener: () => void): () => void;
  dispatch(input: IslaInput): void;
  /** Sends what the user chose for the dropped files and lets them go. */
  choose(action: string): void;
  /** Starts listening; gives the function that stops and clears the timers. */
  start(): () => void;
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
  let view = INITIAL_ISLA;
  const listeners = new Set<() => void>();
  const timers = new Map<IslaTimer, unknown>();

  const clear = (timer: IslaTimer) => {
    if (timers.has(timer)) deps.clearTimer(timers.get(timer));
    timers.delete(timer);
  };

  const dispatch = (input: IslaInput) => {
    const before = view;
    view = islaReducer(view, input);
    if (view === before) return;
    for (const timer of TIMERS) {
      const seq = view.seq[timer];
      if (seq === before.seq[timer]) continue;
      clear(timer);
      timers.set(
        timer,
        deps.setTimer(
          () => {
            timers.delete(timer);
            dispatch({ type: "ended", timer, seq });
          },
          timerMs(view, timer, FILE_OK_WAIT_MS),
        ),
      );
    }
    if (view.taken && !view.taken.listo && view.seq.taken !== before.seq.taken) {
      deps.send(ISLAND_EVENTS.file, { action: "attach", paths: view.taken.paths });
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
    choose(action) {
      const taken = view.taken;
      if (!taken?.listo) return;
      dispatch({ type: "chose" });
      deps.send(ISLAND_EVENTS.file, { action, paths: taken.paths });
    },
    start() {
      let stopped = false;
      const stops: Array<() => void> = [];
      const keep = (subscribed: Promise<() => void>) =>
        subscribed.then(
          (stop) => (stopped ? stop() : stops.push(stop)),
          () => undefined,
        );
      for (const name of HEARD) {
        keep(
          deps.listen(name, (payload) => {
            if (!stopped) dispatch({ type: "event", name, payload });
          }),
        );
      }
      keep(
        deps.onDrag((event) => {
          if (stopped) return;
          dispatch({
            type: "drag",
            kind: event.type,
            paths: event.paths,
            inZone: deps.inZone(event.position),
          });
        }),
      );
      return () => {
        stopped = true;
        stops.forEach((stop) => stop());
        TIMERS.forEach(clear);
      };
    },
  };
}
