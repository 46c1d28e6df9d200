// Whether the main window is in front of the user, as the islands learn it: at once when it comes
// forward, one second late when it goes away (so a quick switch to another program and back never
// makes the capsule flicker), and only when the answer changes.
import { currentWindow, isDesktopHost } from "../../platform";
import { emitMainVisible } from "./bus";

export const HIDE_DELAY_MS = 1000;
export const CHECK_EVERY_MS = 700;

export interface MainVisibilityDeps {
  /** The page is shown and has the keyboard focus. */
  pageInFront(): boolean;
  /** The window's own answers; a failed query counts as visible. */
  isMinimized(): Promise<boolean>;
  isVisible(): Promise<boolean>;
  report(visible: boolean): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

/** The test: false for a hidden or unfocused page, a minimized or hidden window; else true. */
export async function mainVisibleNow(
  deps: Pick<MainVisibilityDeps, "pageInFront" | "isMinimized" | "isVisible">,
): Promise<boolean> {
  if (!deps.pageInFront()) return false;
  const [minimized, visible] = await Promise.all([
    deps.isMinimized().catch(() => false),
    deps.isVisible().catch(() => true),
  ]);
  return minimized !== true && visible !== false;
}

export interface MainVisibility {
  /** Runs the test and reports what changed. */
  check(): Promise<void>;
  /** Reports the test's answer whether or not it changed. */
  push(): Promise<void>;
  /** The test's answer, reporting nothing. */
  present(): Promise<boolean>;
}

export function createMainVisibility(deps: MainVisibilityDeps): MainVisibility {
  let reported: boolean | null = null;
  let pending: unknown = null;
  // Window queries answer asynchronously: only the latest test may decide.
  let generation = 0;

  const cancelPending = () => {
    if (pending === null) return;
    deps.clearTimer(pending);
    pending = null;
  };
  const report = (visible: boolean) => {
    reported = visible;
    deps.report(visible);
  };
  const latest = async (): Promise<boolean | null> => {
    const mine = ++generation;
    const visible = await mainVisibleNow(deps);
    return mine === generation ? visible : null;
  };

  return {
    async check() {
      const visible = await latest();
      if (visible === null) return;
      if (visible) {
        cancelPending();
        if (reported !== true) report(true);
        return;
      }
      if (reported === false || pending !== null) return;
      pending = deps.setTimer(() => {
        pending = null;
        report(false);
      }, HIDE_DELAY_MS);
    },
    async push() {
      const visible = await latest();
      if (visible === null) return;
      cancelPending();
      report(visible);
    },
    present: () => mainVisibleNow(deps),
  };
}

function pageDeps(): MainVisibilityDeps {
  const own = () => currentWindow();
  return {
    pageInFront: () => document.visibilityState !== "hidden" && document.hasFocus(),
    isMinimized: () => own()?.isMinimized() ?? Promise.resolve(false),
    isVisible: () => own()?.isVisible() ?? Promise.resolve(true),
    report: emitMainVisible,
    setTimer: (run, ms) => window.setTimeout(run, ms),
    clearTimer: (timer) => window.clearTimeout(timer as number),
  };
}

let started: MainVisibility | null = null;

/** The running rule of this page, or a stand-in that always answers visible. */
function rule(): MainVisibility | null {
  return isDesktopHost() ? (started ?? createMainVisibility(pageDeps())) : null;
}

/** Whether the main window is in front of the user; always true outside the desktop host. */
export function isMainPresent(): Promise<boolean> {
  const current = rule();
  return current ? current.present().catch(() => true) : Promise.resolve(true);
}

/** Tells the islands the main window's visibility now, changed or not. */
export function pushMainVisibility(): void {
  rule()
    ?.push()
    .catch(() => undefined);
}

/** Starts the rule in the main window, once for the page's life; nothing outside the host. */
export function initMainVisibilitySync(): void {
  if (started || !isDesktopHost()) return;
  const current = createMainVisibility(pageDeps());
  started = current;
  const check = () => void current.check().catch(() => undefined);
  document.addEventListener("visibilitychange", check);
  window.addEventListener("focus", check);
  window.addEventListener("blur", check);
  window.setInterval(check, CHECK_EVERY_MS);
  check();
}
