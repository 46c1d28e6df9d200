// What both islands' page stores share: a view folded by a reducer from the events the page
// hears, timers that each end one item of the view (restarted when the item comes again), and a
// start that subscribes and a stop that unsubscribes and clears every timer. Each island gives
// its own reducer, the events it hears and which change starts which timer.

export interface PageStoreDeps {
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

/** A timer that a change of the view starts: how long, and what it tells the reducer at the end. */
export interface PageTimer<I> {
  name: string;
  ms: number;
  ended: I;
}

export interface PageStoreRules<V, I> {
  initial: V;
  reduce(view: V, input: I): V;
  /** The events the page hears, each made the reducer's input. */
  heard: readonly string[];
  heardInput(name: string, payload: unknown): I;
  /** The timers a change from `before` to `after` starts, or restarts when running. */
  timersFor(before: V, after: V): PageTimer<I>[];
  /** What else the page does on a change (a message it sends of its own accord). */
  onChange?(before: V, after: V): void;
  /** Other sources the page listens to while started (each gives its stop). */
  subscriptions?(dispatch: (input: I) => void, live: () => boolean): Promise<() => void>[];
}

export interface PageStore<V, I> {
  getState(): V;
  subscribe(listener: () => void): () => void;
  dispatch(input: I): void;
  /** Starts listening; gives the function that stops and clears the timers. */
  start(): () => void;
}

export function createPageStore<V, I>(
  rules: PageStoreRules<V, I>,
  deps: PageStoreDeps,
): PageStore<V, I> {
  let view = rules.initial;
  const listeners = new Set<() => void>();
  const timers = new Map<string, unknown>();

  const clear = (name: string) => {
    if (timers.has(name)) deps.clearTimer(timers.get(name));
    timers.delete(name);
  };

  const dispatch = (input: I) => {
    const before = view;
    view = rules.reduce(view, input);
    if (view === before) return;
    for (const timer of rules.timersFor(before, view)) {
      clear(timer.name);
      timers.set(
        timer.name,
        deps.setTimer(() => {
          timers.delete(timer.name);
          dispatch(timer.ended);
        }, timer.ms),
      );
    }
    rules.onChange?.(before, view);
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
      const live = () => !stopped;
      // A subscription that settles after the stop is let go at once.
      const keep = (subscribed: Promise<() => void>) =>
        subscribed.then(
          (stop) => (stopped ? stop() : stops.push(stop)),
          () => undefined,
        );
      for (const name of rules.heard) {
        keep(
          deps.listen(name, (payload) => {
            if (live()) dispatch(rules.heardInput(name, payload));
          }),
        );
      }
      for (const subscribed of rules.subscriptions?.(dispatch, live) ?? []) keep(subscribed);
      return () => {
        stopped = true;
        stops.forEach((stop) => stop());
        [...timers.keys()].forEach(clear);
      };
    },
  };
}
