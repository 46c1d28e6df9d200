// The main window's side of the island: what it tells the islands and the stage. Every function
// is silent outside the desktop host and drops its failure: the island is a courtesy, and a window
// that is gone or a host that refuses must never break the screen that sent it.
import { emit, invoke, isDesktopHost, listen } from "../../platform";
import {
  ISLAND_EVENTS,
  type IslandCaptions,
  type IslandFileOk,
  type IslandNotice,
  type IslandState,
} from "./protocol";

function send(event: string, payload: unknown): void {
  if (!isDesktopHost()) return;
  try {
    emit(event, payload).catch(() => undefined);
  } catch {
    // A bridge that throws instead of rejecting is as good as gone.
  }
}

const STATE_OF: Record<string, IslandState> = {
  idle: "idle",
  listening: "listening",
  processing: "thinking",
  thinking: "thinking",
  speaking: "speaking",
  dictating: "dictating",
};

/** The voice engine's state as the islands name it; an unknown one is idle. */
export function islandStateOf(state: unknown): IslandState {
  return (typeof state === "string" && Object.hasOwn(STATE_OF, state) && STATE_OF[state]) || "idle";
}

export function emitIslandState(state: unknown): void {
  send(ISLAND_EVENTS.state, islandStateOf(state));
}

/** A level clamped to 0..1; a missing or non-numeric level is 0. */
export function clampLevel(level: unknown): number {
  if (typeof level !== "number" || Number.isNaN(level)) return 0;
  return Math.max(0, Math.min(1, level));
}

export function emitIslandAmplitude(level?: number): void {
  send(ISLAND_EVENTS.amplitude, clampLevel(level));
}

export function emitIslandVoz(captions: IslandCaptions): void {
  send(ISLAND_EVENTS.voz, captions);
}

/** An acknowledgement of something done; without a text the islands only glow. */
export function emitIslandAck(text?: string | null): void {
  send(ISLAND_EVENTS.flash, typeof text === "string" && text ? text : null);
}

const textOr = <T>(value: unknown, fallback: T): string | T =>
  typeof value === "string" && value !== "" ? value : fallback;

/** A notice as a sender has it: any field may be missing or of another type. */
export type IslandNoticeInput = Partial<Record<keyof IslandNotice, unknown>>;

/** A notice with every field given: actions only travel with the signal they act on. */
export function islandNoticeOf(notice: IslandNoticeInput): IslandNotice {
  const signalId = textOr(notice.signalId, null);
  const actions =
    signalId && Array.isArray(notice.actions)
      ? notice.actions.filter((a): a is string => typeof a === "string")
      : [];
  return {
    title: textOr(notice.title, "Velmora"),
    body: typeof notice.body === "string" ? notice.body : "",
    deeplink: textOr(notice.deeplink, null),
    actions,
    signalId,
  };
}

export function emitIslandNotify(notice: IslandNoticeInput): void {
  send(ISLAND_EVENTS.notify, islandNoticeOf(notice));
}

/** A quick action pressed on an island; nothing without both the signal and the action. */
export function emitIslandAction({ signalId, action }: { signalId?: unknown; action?: unknown }) {
  if (typeof signalId !== "string" || !signalId || typeof action !== "string" || !action) return;
  send(ISLAND_EVENTS.action, { signalId, action });
}

/** Asks main for one of its places ("/pendings", ...); nothing for an empty path. */
export function emitIslandOpen(path: unknown): void {
  if (typeof path !== "string" || !path) return;
  send(ISLAND_EVENTS.open, path);
}

export function emitIslandHello(): void {
  send(ISLAND_EVENTS.hello, true);
}

export function emitIslandAccent(colour: unknown): void {
  const trimmed = typeof colour === "string" ? colour.trim() : "";
  if (trimmed) send(ISLAND_EVENTS.accent, trimmed);
}

export function emitMainVisible(visible: boolean): void {
  send(ISLAND_EVENTS.mainVisible, visible);
}

/** Puts the island back in its place at the top of the screen. */
export function repositionIsland(): void {
  if (!isDesktopHost()) return;
  invoke("reposition_island").catch(() => undefined);
}

/**
 * Calls `handler` on each "island:hello" an island page sends; gives the function that stops.
 * Outside the host there is no island to say hello.
 */
export function onIslandHello(handler: () => void): () => void {
  if (!isDesktopHost()) return () => undefined;
  let stop: (() => void) | null = null;
  let stopped = false;
  listen(ISLAND_EVENTS.hello, () => handler())
    .then((unsubscribe) => {
      if (stopped) unsubscribe();
      else stop = unsubscribe;
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    stop?.();
  };
}

/** Main's answer to files dropped on the v3 island. */
export function emitIslandFileOk(answer: IslandFileOk): void {
  send(ISLAND_EVENTS.fileOk, answer);
}
