/** A requestAnimationFrame loop that sleeps while the page is hidden and wakes when it shows. */
export interface FrameLoop {
  /** Asks for frames; harmless when already running. */
  start(): void;
  /** Stops asking for frames until the next start. */
  stop(): void;
  readonly running: boolean;
  /** Stops for good and drops the page listener. */
  dispose(): void;
}

/**
 * `tick` gets the frame's timestamp. An exception in one frame is reported and the loop goes on:
 * a drawing fault must not freeze the orb for the rest of the session.
 */
export function createFrameLoop(tick: (now: number) => void, doc: Document = document): FrameLoop {
  const win = doc.defaultView ?? window;
  let wanted = false;
  let handle: number | null = null;

  const frame = (now: number) => {
    handle = null;
    if (!wanted || doc.hidden) return;
    try {
      tick(now);
    } catch (error) {
      console.error(error);
    }
    if (wanted && !doc.hidden && handle === null) handle = win.requestAnimationFrame(frame);
  };

  const request = () => {
    if (wanted && !doc.hidden && handle === null) handle = win.requestAnimationFrame(frame);
  };
  const cancel = () => {
    if (handle !== null) win.cancelAnimationFrame(handle);
    handle = null;
  };
  const onVisibility = () => (doc.hidden ? cancel() : request());
  doc.addEventListener("visibilitychange", onVisibility);

  return {
    start() {
      wanted = true;
      request();
    },
    stop() {
      wanted = false;
      cancel();
    },
    get running() {
      return wanted && handle !== null;
    },
    dispose() {
      wanted = false;
      cancel();
      doc.removeEventListener("visibilitychange", onVisibility);
    },
  };
}

const REDUCED_MOTION_QUERY = "(prefers-reduced-motion: reduce)";

/** Whether the system asks for reduced motion; a page without media queries allows motion. */
export function systemPrefersReducedMotion(win: Window = window): boolean {
  return typeof win.matchMedia === "function" && win.matchMedia(REDUCED_MOTION_QUERY).matches;
}
