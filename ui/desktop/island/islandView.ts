// The classic island's rules as plain functions: what one event does to its state, which mode
// the capsule is in, when it shows, how long a notice stays and how the level bars are drawn.
import {
  ISLAND_EVENTS,
  readAccent,
  readIslandState,
  readLevel,
  readMainVisible,
  readNotice,
  readShowing,
  type IslandNotice,
  type IslandShowing,
  type IslandState,
} from "./protocol";

export const DEFAULT_ACCENT = "#7aa2ff";
export const NOTICE_MS = 5500;
export const NOTICE_WITH_ACTIONS_MS = 14000;
export const FLASH_MS = 520;

export interface IslandView {
  voice: IslandState;
  /** The level the bars move toward. */
  amplitude: number;
  notice: IslandNotice | null;
  /** Counts the notices, so a timer knows whether its notice is still the one shown. */
  noticeSeq: number;
  showing: IslandShowing | null;
  mainVisible: boolean;
  flash: boolean;
  flashSeq: number;
  accent: string;
}

export const INITIAL_VIEW: IslandView = {
  voice: "idle",
  amplitude: 0,
  notice: null,
  noticeSeq: 0,
  showing: null,
  mainVisible: true,
  flash: false,
  flashSeq: 0,
  accent: DEFAULT_ACCENT,
};

export type IslandInput =
  | { type: "event"; name: string; payload: unknown }
  | { type: "notice-ended"; seq: number }
  | { type: "flash-ended"; seq: number }
  /** The user opened main from the capsule. */
  | { type: "opened" }
  /** The user pressed a quick action. */
  | { type: "acted" };

function onEvent(view: IslandView, name: string, payload: unknown): IslandView {
  switch (name) {
    case ISLAND_EVENTS.state: {
      const voice = readIslandState(payload);
      return voice === "idle" ? { ...view, voice, amplitude: 0 } : { ...view, voice };
    }
    case ISLAND_EVENTS.amplitude:
      return { ...view, amplitude: readLevel(payload) };
    case ISLAND_EVENTS.notify: {
      const notice = readNotice(payload);
      return notice ? { ...view, notice, noticeSeq: view.noticeSeq + 1 } : view;
    }
    case ISLAND_EVENTS.showing:
      return { ...view, showing: readShowing(payload) };
    case ISLAND_EVENTS.mainVisible: {
      const visible = readMainVisible(payload);
      return visible === null ? view : { ...view, mainVisible: visible };
    }
    case ISLAND_EVENTS.flash:
      return { ...view, flash: true, flashSeq: view.flashSeq + 1 };
    case ISLAND_EVENTS.accent: {
      const accent = readAccent(payload);
      return accent ? { ...view, accent } : view;
    }
    default:
      return view;
  }
}

export function islandReducer(view: IslandView, input: IslandInput): IslandView {
  switch (input.type) {
    case "event":
      return onEvent(view, input.name, input.payload);
    case "notice-ended":
      return input.seq === view.noticeSeq ? { ...view, notice: null } : view;
    case "flash-ended":
      return input.seq === view.flashSeq ? { ...view, flash: false } : view;
    case "opened":
      return { ...view, notice: null, mainVisible: true };
    case "acted":
      return { ...view, notice: null };
  }
}

export type IslandMode = "notify" | Exclude<IslandState, "idle"> | "showing" | "idle";

export function islandMode(view: IslandView): IslandMode {
  if (view.notice) return "notify";
  if (view.voice !== "idle") return view.voice;
  if (view.showing) return "showing";
  return "idle";
}

/** The capsule shows only while it has something to say and main is away. */
export const capsuleVisible = (view: IslandView) =>
  islandMode(view) !== "idle" && !view.mainVisible;

/** How long a notice stays: longer when it offers something to do. */
export const noticeLifetimeMs = (notice: IslandNotice) =>
  notice.actions.length > 0 ? NOTICE_WITH_ACTIONS_MS : NOTICE_MS;

export const STATE_LABELS: Record<Exclude<IslandState, "idle">, string> = {
  listening: "Te escucho",
  thinking: "Pensando",
  speaking: "Hablando",
  dictating: "Dictando…",
};

export const ACTION_LABELS: Record<string, string> = {
  schedule: "Agendar",
  dismiss: "Ignorar",
};

/** The states whose bars follow the voice's level. */
export const followsLevel = (voice: IslandState) =>
  voice === "listening" || voice === "speaking" || voice === "dictating";

const LEVEL_EASE = 0.28;

/** One frame of the smoothed level, moving part of the way to where it is going. */
export const stepLevel = (level: number, target: number) => level + (target - level) * LEVEL_EASE;

const BAR_WEIGHTS = [0.5, 0.8, 1, 0.8, 0.5];

export interface BarStyle {
  /** px */
  height: number;
  opacity: number;
}

/** The five bars at a level; they wobble a little once there is something to hear. */
export function barStyles(level: number, frame: number): BarStyle[] {
  const opacity = 0.55 + level * 0.45;
  return BAR_WEIGHTS.map((weight, i) => {
    const wobble = level > 0.04 ? Math.sin(frame * 0.18 + i * 1.1) * level * 3.5 : 0;
    return { height: Math.max(4, 4 + level * weight * 15 + wobble), opacity };
  });
}
