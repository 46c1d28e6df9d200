// The stage viewer's decisions as plain functions: what it fetches first for a view, the Spanish
// text of each load failure, the window sizes it asks for, the user's remembered place and sizes,
// the media player's reactions to the voice and the texts of its seeks.
import type { StageCommand } from "./phrases";
import { normalExtension, STAGE_DEFAULT_SIZES, type StageKind, type StageView } from "./view";

export const STAGE_ACCENT = "#7aa2ff";
export const HEADER_HEIGHT = 44;
/** Resizes right after the program's own `stage_show` are the window settling, not the user. */
export const OWN_RESIZE_AHEAD_MS = 900;
export const OWN_RESIZE_IGNORED_MS = 1600;
/** A header press lets the window's moves count as the user's for this long, each move again. */
export const USER_MOVE_MS = 1500;
export const UNANCHOR_AFTER_MS = 450;
export const CLOSE_ANIMATION_MS = 240;
export const HUD_MS = 1100;
export const SLIDE_MS = 4000;
export const TEXT_PROBE_BYTES = 200_000;
export const PROBE_BYTES = 16;

export const VIEWER_TEXTS = {
  expired: "El permiso para verlo venció. Pídelo de nuevo.",
  gone: "Ese archivo ya no está en tu nube.",
  failed: "No se pudo cargar el archivo.",
  offline: "No hay conexión con tu Velmora.",
  office: (ext: string) => `No puedo mostrar .${ext} aquí. Ábrelo en Velmora.`,
  notPlayable: "Este archivo no se reproduce aquí.",
  playFailed: "No se pudo reproducir el archivo.",
  pageFailed: "No se pudo mostrar la página.",
} as const;

/** What a view loads before it displays: nothing (a set), or one URL read as JSON or text. */
export type LoadPlan =
  | { type: "none" }
  | { type: "fail"; message: string }
  | { type: "fetch"; url: string; read: "info" | "text" | "probe" };

const withQuery = (url: string, key: string, value: string) =>
  `${url}${url.includes("?") ? "&" : "?"}${key}=${value}`;

export function loadPlan(view: StageView): LoadPlan {
  if (view.kind === "grid" || view.kind === "series") return { type: "none" };
  if (view.infoSrc) return { type: "fetch", url: view.infoSrc, read: "info" };
  if (view.sheetSrc) return { type: "fetch", url: view.sheetSrc, read: "text" };
  if (view.htmlSrc) return { type: "fetch", url: view.htmlSrc, read: "probe" };
  if (view.kind === "office") {
    const ext = normalExtension(view.file.ext) || extensionOfName(view.file.name);
    return { type: "fail", message: VIEWER_TEXTS.office(ext) };
  }
  const text = view.kind === "text";
  return {
    type: "fetch",
    url: withQuery(view.src, "max_bytes", String(text ? TEXT_PROBE_BYTES : PROBE_BYTES)),
    read: text ? "text" : "probe",
  };
}

const extensionOfName = (name: string) => {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
};

/** The text of a non-2xx answer to one of the viewer's fetches. */
export function loadFailureText(status: number): string {
  if (status === 401 || status === 403) return VIEWER_TEXTS.expired;
  if (status === 404) return VIEWER_TEXTS.gone;
  return VIEWER_TEXTS.failed;
}

/** Markdown by the file's name; every other text is shown as it is. */
export function isMarkdownName(name: string): boolean {
  return /\.(md|markdown)$/i.test(name);
}

/** A media-info answer: playable only when the box says so; its reason when it gives one. */
export function readMediaInfo(data: unknown): { playable: boolean; reason: string } {
  const info = typeof data === "object" && data !== null ? (data as Record<string, unknown>) : {};
  return {
    playable: info.playable === true,
    reason: typeof info.reason === "string" && info.reason ? info.reason : "",
  };
}

/** A pdf-info answer: the page count when the box can render pages, else null (the full viewer). */
export function readPdfInfo(data: unknown): number | null {
  const info = typeof data === "object" && data !== null ? (data as Record<string, unknown>) : {};
  const pages = info.pages;
  if (info.renderable !== true || typeof pages !== "number" || !Number.isInteger(pages)) {
    return null;
  }
  return pages > 0 ? pages : null;
}

/** 64 waveform bars 0..1; a missing or broken list keeps every bar at 0.25. */
export const WAVE_BARS = 64;
export function readPeaks(data: unknown): number[] {
  const peaks =
    typeof data === "object" && data !== null ? (data as { peaks?: unknown }).peaks : null;
  const flat = Array.from({ length: WAVE_BARS }, () => 0.25);
  if (!Array.isArray(peaks) || peaks.length === 0) return flat;
  return flat.map((_, i) => {
    const value = peaks[Math.floor((i * peaks.length) / WAVE_BARS)] as unknown;
    return typeof value === "number" && Number.isFinite(value)
      ? Math.max(0, Math.min(1, value))
      : 0.25;
  });
}

// ---- sizes ---------------------------------------------------------------------------------------

/** The screen's available size, logical px. */
export interface ScreenArea {
  width: number;
  height: number;
}

export type WindowSize = [number, number];

/** The window around an image: fitted to 60 % of the screen, never larger than the image. */
export function imageWindowSize(natural: WindowSize, screen: ScreenArea): WindowSize {
  const [w, h] = natural;
  const p = Math.min((0.6 * screen.width) / w, (0.6 * screen.height - HEADER_HEIGHT) / h, 1);
  return [Math.max(320, Math.round(w * p) + 40), Math.max(240, Math.round(h * p) + 44 + 34)];
}

/** The window around a video of aspect w:h (16:9 until its metadata is known). */
export function videoWindowSize(
  aspect: WindowSize | null,
  big: boolean,
  screen: ScreenArea,
): WindowSize {
  const [aw, ah] = aspect && aspect[0] > 0 && aspect[1] > 0 ? aspect : [16, 9];
  const width = big ? 0.75 * screen.width : 560;
  const height = (width * ah) / aw;
  const limit = screen.height * (big ? 0.8 : 0.6) - HEADER_HEIGHT;
  const k = height > limit ? limit / height : 1;
  return [Math.round(width * k) + 40, Math.round(height * k + HEADER_HEIGHT) + 34];
}

/** The size command for every kind but video: most of the screen, or a modest window. */
export function sizeCommandSize(big: boolean, screen: ScreenArea): WindowSize {
  return big ? [Math.round(0.75 * screen.width), Math.round(0.85 * screen.height)] : [720, 560];
}

/** A picked item opens at its kind's default size, whatever the user stored. */
export function defaultSizeOf(kind: StageKind): WindowSize {
  return kind !== "grid" && Object.hasOwn(STAGE_DEFAULT_SIZES, kind)
    ? STAGE_DEFAULT_SIZES[kind]
    : STAGE_DEFAULT_SIZES.text;
}

// ---- the user's place and sizes ------------------------------------------------------------------

const isI32 = (value: unknown): value is number =>
  Number.isInteger(value) && (value as number) >= -(2 ** 31) && (value as number) < 2 ** 31;

/** A stored position, when it is two integers; anything else is for removal. */
export function readStoredPosition(raw: string | null): { x: number; y: number } | null {
  if (raw === null) return null;
  try {
    const pos = JSON.parse(raw) as { x?: unknown; y?: unknown } | null;
    if (pos && typeof pos === "object" && isI32(pos.x) && isI32(pos.y)) {
      return { x: pos.x, y: pos.y };
    }
  } catch {
    // Not JSON: as broken as a pair that is not two integers.
  }
  return null;
}

/** The stored sizes with the kind's new one, logical px; a broken store starts afresh. */
export function withStoredSize(
  raw: string | null,
  kind: StageKind,
  physical: { width: number; height: number },
  scale: number,
): string | null {
  if (kind === "image" || kind === "video") return null;
  const factor = Number.isFinite(scale) && scale > 0 ? scale : 1;
  let stored: Record<string, unknown> = {};
  try {
    const parsed = raw === null ? null : (JSON.parse(raw) as unknown);
    if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) {
      stored = parsed as Record<string, unknown>;
    }
  } catch {
    stored = {};
  }
  const size = [Math.round(physical.width / factor), Math.round(physical.height / factor)];
  return JSON.stringify({ ...stored, [kind]: size });
}

/**
 * Until when the window's resizes count as the program's own after it asks for a size: the
 * mark goes 0.9 s ahead and resizes are ignored until 1.6 s after it, 2.5 s in all.
 */
export function ownResizeUntil(now: number): number {
  return now + OWN_RESIZE_AHEAD_MS + OWN_RESIZE_IGNORED_MS;
}

export function resizeIsOwn(now: number, until: number): boolean {
  return now < until;
}

// ---- pick and pages ------------------------------------------------------------------------------

/** The item a pick names (1-based, -1 the last), or the text saying there is none. */
export function pickItem(
  items: readonly StageView[],
  index: number,
): { item: StageView; n: number } | { missing: string } {
  const n = index === -1 ? items.length : index;
  const item = Number.isInteger(n) && n >= 1 ? items[n - 1] : undefined;
  return item ? { item, n } : { missing: `No hay opción ${index}` };
}

/** A page command as the new 0-based page: a delta from here, or goto n (1-based, -1 the last). */
export function pageAfter(
  current: number,
  pages: number,
  command: { delta?: unknown; page?: unknown },
): number {
  let next = current;
  if (typeof command.delta === "number") next = current + command.delta;
  else if (typeof command.page === "number") {
    next = command.page === -1 ? pages - 1 : command.page - 1;
  }
  return Math.max(0, Math.min(pages - 1, Math.trunc(next)));
}

// ---- media ---------------------------------------------------------------------------------------

/** m:ss with two-digit seconds. */
export function clockText(seconds: number): string {
  const total = Math.max(0, Math.floor(seconds));
  return `${Math.floor(total / 60)}:${String(total % 60).padStart(2, "0")}`;
}

/** A seek's text: the signed step ("+35 s", "−1 min") and the new time. */
export function seekText(step: number, time: number): string {
  const sign = step < 0 ? "−" : "+";
  const size = Math.abs(step);
  const amount = size >= 60 ? `${Math.round((size / 60) * 10) / 10} min` : `${size} s`;
  return `${sign}${amount} · ${clockText(time)}`;
}

export type VoiceState = "idle" | "listening" | "thinking" | "speaking" | "dictating";

/** What the player does about the voice: its flags after the change, and what to do now. */
export interface DuckState {
  pausedByVoice: boolean;
  lowered: boolean;
}
export interface DuckAction extends DuckState {
  pause: boolean;
  resume: boolean;
  /** The volume to set, or null to leave it. */
  volume: "lower" | "restore" | null;
}

export const DUCKED_VOLUME = 0.15;

export function duckFor(voice: VoiceState, playing: boolean, state: DuckState): DuckAction {
  switch (voice) {
    case "listening":
    case "thinking":
    case "dictating":
      return {
        pausedByVoice: state.pausedByVoice || playing,
        lowered: false,
        pause: playing,
        resume: false,
        volume: state.lowered ? "restore" : null,
      };
    case "speaking":
      return {
        ...state,
        lowered: state.lowered || playing,
        pause: false,
        resume: false,
        volume: playing && !state.lowered ? "lower" : null,
      };
    case "idle":
      return {
        pausedByVoice: false,
        lowered: false,
        pause: false,
        resume: state.pausedByVoice,
        volume: state.lowered ? "restore" : null,
      };
  }
}

/** "stage:state" goes at most once a second on time updates; pause, play and seek go at once. */
export function mayReportTime(now: number, last: number | null): boolean {
  return last === null || now - last >= 1000;
}

// ---- commands ------------------------------------------------------------------------------------

/** A "stage:command" payload as the viewer obeys it; null for anything else. */
export function readStageCommand(payload: unknown): StageCommand | null {
  if (typeof payload !== "object" || payload === null) return null;
  const data = payload as Record<string, unknown>;
  const num = (key: string) => typeof data[key] === "number" && Number.isFinite(data[key]);
  const bool = (key: string) => typeof data[key] === "boolean";
  switch (data.cmd) {
    case "pause":
    case "play":
    case "close":
    case "open-main":
    case "anchor":
    case "back":
      return { cmd: data.cmd };
    case "page":
    case "volume":
      return num("delta") ? { cmd: data.cmd, delta: data.delta as number } : null;
    case "goto":
      return num("page") ? { cmd: "goto", page: data.page as number } : null;
    case "seek":
      return num("seconds") ? { cmd: "seek", seconds: data.seconds as number } : null;
    case "pick":
      return num("index") ? { cmd: "pick", index: data.index as number } : null;
    case "size":
      return bool("big") ? { cmd: "size", big: data.big as boolean } : null;
    case "slideshow":
    case "mute":
      return bool("on") ? { cmd: data.cmd, on: data.on as boolean } : null;
    default:
      return null;
  }
}

/** A command handed to the shown component; the number tells a repeated command from the last. */
export interface StageSignal {
  seq: number;
  command: StageCommand;
}
