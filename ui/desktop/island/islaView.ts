// The v3 island's rules as plain functions: what each event and each drag does to its state, which
// mode the pill is in, when it shows and takes the mouse, and the words it says in each mode.
import { fileNameOf } from "../bridge/fileIntent";
import { desktopFileKind, isReadableFile } from "../files/fileKinds";
import { unreadableText } from "../files/islandFile";
import {
  ISLAND_EVENTS,
  readCaptions,
  readFileOk,
  readFlash,
  readIslandState,
  readLevel,
  readMainVisible,
  readNotice,
  readShowing,
  type IslandCaptions,
  type IslandNotice,
  type IslandShowing,
  type IslandState,
} from "./protocol";

export const ACK_MS = 1400;
export const GLOW_MS = 520;
export const REJECT_MS = 2600;
export const FILE_CHOICE_MS = 20_000;
/** How long the pill keeps its last look while it fades out. */
export const HIDE_HOLD_MS = 600;

export const ISLA_TEXTS = {
  overTitle: "Suelta y pregúntame",
  cannotRead: "Este no lo puedo leer",
  readsWhat: "Leo imágenes, PDF y archivos de texto",
  noMain: "Abre Velmora e inicia sesión para dármelo",
  readFailed: "No pude leerlo",
  hint: "o pregúntame con tu voz · Ctrl ⇧ Espacio",
  dict: "Se pega donde está tu cursor · Ctrl ⇧ D para terminar",
} as const;

export interface DroppedFiles {
  paths: string[];
  names: string[];
  /** True once main has taken them into the voice engine. */
  listo: boolean;
}

export interface IslaView {
  voice: IslandState;
  amplitude: number;
  captions: IslandCaptions;
  notice: IslandNotice | null;
  showing: IslandShowing | null;
  mainVisible: boolean;
  ack: string | null;
  glow: boolean;
  reject: string | null;
  drag: { paths: string[]; encima: boolean } | null;
  taken: DroppedFiles | null;
  hot: boolean;
  /** Each counts its item, so a timer knows whether the item it ends is still the one shown. */
  seq: { notice: number; ack: number; glow: number; reject: number; taken: number };
}

export const INITIAL_ISLA: IslaView = {
  voice: "idle",
  amplitude: 0,
  captions: { oye: "", dice: "", hace: "" },
  notice: null,
  showing: null,
  mainVisible: true,
  ack: null,
  glow: false,
  reject: null,
  drag: null,
  taken: null,
  hot: false,
  seq: { notice: 0, ack: 0, glow: 0, reject: 0, taken: 0 },
};

export type IslaTimer = keyof IslaView["seq"];

export type IslaInput =
  | { type: "event"; name: string; payload: unknown }
  | { type: "drag"; kind: "enter" | "over" | "leave" | "drop"; paths: string[]; inZone: boolean }
  | { type: "ended"; timer: IslaTimer; seq: number }
  /** The user opened main from the pill. */
  | { type: "opened" }
  /** The user pressed a quick action or one of the file buttons. */
  | { type: "acted" }
  | { type: "chose" };

const bump = (view: IslaView, timer: IslaTimer) => ({ ...view.seq, [timer]: view.seq[timer] + 1 });

const rejected = (view: IslaView, text: string): IslaView => ({
  ...view,
  reject: text,
  seq: bump(view, "reject"),
});

/** Takes dropped paths: the readable ones wait for main, or the first one's refusal shows. */
function take(view: IslaView, paths: string[]): IslaView {
  const readable = paths.filter((path) => isReadableFile(fileNameOf(path)));
  if (readable.length === 0) {
    const first = paths[0];
    return rejected(
      view,
      first === undefined ? ISLA_TEXTS.readFailed : unreadableText(fileNameOf(first)),
    );
  }
  const taken = { paths: readable, names: readable.map(fileNameOf), listo: false };
  return { ...view, taken, seq: bump(view, "taken") };
}

function onFileOk(view: IslaView, payload: unknown): IslaView {
  const answer = readFileOk(payload);
  // An answer with nothing waiting comes after the island gave the files up: it changes nothing.
  if (!answer || !view.taken || view.taken.listo) return view;
  if (!answer.ok) return rejected({ ...view, taken: null }, answer.error ?? ISLA_TEXTS.readFailed);
  const names = answer.names.length > 0 ? answer.names : view.taken.names;
  return { ...view, taken: { ...view.taken, names, listo: true }, seq: bump(view, "taken") };
}

function onVoice(view: IslaView, payload: unknown): IslaView {
  const voice = readIslandState(payload);
  if (voice === view.voice) return view;
  const captions =
    voice === "listening"
      ? { oye: "", dice: "", hace: "" }
      : voice === "thinking"
        ? { oye: view.captions.oye, dice: "", hace: "" }
        : view.captions;
  return { ...view, voice, captions, amplitude: voice === "idle" ? 0 : view.amplitude };
}

function onEvent(view: IslaView, name: string, payload: unknown): IslaView {
  switch (name) {
    case ISLAND_EVENTS.state:
      return onVoice(view, payload);
    case ISLAND_EVENTS.amplitude:
      return { ...view, amplitude: readLevel(payload) };
    case ISLAND_EVENTS.voz:
      return { ...view, captions: readCaptions(payload) };
    case ISLAND_EVENTS.notify: {
      const notice = readNotice(payload);
      return notice ? { ...view, notice, seq: bump(view, "notice") } : view;
    }
    case ISLAND_EVENTS.showing:
      return { ...view, showing: readShowing(payload) };
    case ISLAND_EVENTS.mainVisible: {
      const visible = readMainVisible(payload);
      return visible === null ? view : { ...view, mainVisible: visible };
    }
    case ISLAND_EVENTS.flash: {
      const text = readFlash(payload);
      return text
        ? { ...view, ack: text, seq: bump(view, "ack") }
        : { ...view, glow: true, seq: bump(view, "glow") };
    }
    case ISLAND_EVENTS.fileOk:
      return onFileOk(view, payload);
    case ISLAND_EVENTS.hot:
      return { ...view, hot: payload === true };
    default:
      return view;
  }
}

function onDrag(view: IslaView, input: Extract<IslaInput, { type: "drag" }>): IslaView {
  switch (input.kind) {
    case "enter":
      return { ...view, drag: { paths: input.paths, encima: input.inZone } };
    case "over": {
      // Some systems name the files only on the drop; the paths known so far are kept.
      const paths = input.paths.length > 0 ? input.paths : (view.drag?.paths ?? []);
      return { ...view, drag: { paths, encima: input.inZone } };
    }
    case "leave":
      return { ...view, drag: null };
    case "drop": {
      const paths = input.paths.length > 0 ? input.paths : (view.drag?.paths ?? []);
      const dropped = { ...view, drag: null };
      return input.inZone ? take(dropped, paths) : dropped;
    }
  }
}

function onEnded(view: IslaView, timer: IslaTimer, seq: number): IslaView {
  if (seq !== view.seq[timer]) return view;
  switch (timer) {
    case "notice":
      return { ...view, notice: null };
    case "ack":
      return { ...view, ack: null };
    case "glow":
      return { ...view, glow: false };
    case "reject":
      return { ...view, reject: null };
    case "taken":
      if (!view.taken) return view;
      // Main never answered: no signed-in window is there to take the files.
      return view.taken.listo
        ? { ...view, taken: null }
        : rejected({ ...view, taken: null }, ISLA_TEXTS.noMain);
  }
}

export function islaReducer(view: IslaView, input: IslaInput): IslaView {
  switch (input.type) {
    case "event":
      return onEvent(view, input.name, input.payload);
    case "drag":
      return onDrag(view, input);
    case "ended":
      return onEnded(view, input.timer, input.seq);
    case "opened":
      return { ...view, notice: null, mainVisible: true };
    case "acted":
      return { ...view, notice: null };
    case "chose":
      return { ...view, taken: null };
  }
}

/** How long each timed item stays; the files wait 6 s for main, then 20 s for the user. */
export function timerMs(view: IslaView, timer: IslaTimer, waitForMainMs: number): number {
  switch (timer) {
    case "notice":
      return view.notice && view.notice.actions.length > 0 ? 14_000 : 5_500;
    case "ack":
      return ACK_MS;
    case "glow":
      return GLOW_MS;
    case "reject":
      return REJECT_MS;
    case "taken":
      return view.taken?.listo ? FILE_CHOICE_MS : waitForMainMs;
  }
}

// ---- modes ------------------------------------------------------------------------------------

export type IslaMode =
  | "ack"
  | "over"
  | "near"
  | "reject"
  | "file"
  | "traga"
  | "notify"
  | "listen"
  | "think"
  | "speak"
  | "dict"
  | "show"
  | "hidden";

const VOICE_MODES: Record<Exclude<IslandState, "idle">, IslaMode> = {
  listening: "listen",
  thinking: "think",
  speaking: "speak",
  dictating: "dict",
};

export function islandMode(view: IslaView): IslaMode {
  if (view.ack) return "ack";
  if (view.drag) return view.drag.encima ? "over" : "near";
  if (view.reject) return "reject";
  if (view.taken) return view.taken.listo ? "file" : "traga";
  if (view.notice) return "notify";
  if (view.voice !== "idle") return VOICE_MODES[view.voice];
  if (view.showing) return "show";
  return "hidden";
}

/** The modes that show even over the main window: the user is handing the island something. */
const OVER_MAIN: ReadonlySet<IslaMode> = new Set(["near", "over", "traga", "file", "reject"]);

export function pillVisible(view: IslaView): boolean {
  const mode = islandMode(view);
  return mode !== "hidden" && (!view.mainVisible || OVER_MAIN.has(mode));
}

/** The window takes the mouse while the pill shows, while the host says a drag is near, or dragging. */
export function takesMouse(view: IslaView): boolean {
  return pillVisible(view) || view.hot || view.drag !== null;
}

/** A tap on the pill opens main (or the stage); these modes have buttons or are mid-drag instead. */
const NO_TAP: ReadonlySet<IslaMode> = new Set(["notify", "ack", "near", "over", "traga", "file"]);
export const tappable = (mode: IslaMode) => !NO_TAP.has(mode);

// ---- texts ------------------------------------------------------------------------------------

const LABELS: Partial<Record<IslaMode, string>> = {
  listen: "Te escucho",
  think: "Pensando",
  speak: "Hablando",
  dict: "Dictando…",
  show: "En el Escenario",
  near: "Suéltalo aquí",
  traga: "Leyéndolo…",
};

/** The end of what the user said, from a whole word on. */
export function heardTail(text: string, max = 44): string {
  const clean = text.trim();
  if (!clean) return "";
  if (clean.length <= max) return `«${clean}»`;
  const cut = clean.length - max;
  let tail = clean.slice(cut);
  // The cut fell inside a word unless a space stands right before it.
  if (clean[cut - 1] !== " ") {
    const space = tail.indexOf(" ");
    tail = space >= 0 ? tail.slice(space + 1) : tail;
  }
  return `«…${tail.trimStart()}»`;
}

/** The start of the answer, up to a whole word. */
export function saidHead(text: string, max = 46): string {
  const clean = text.trim();
  if (!clean) return "";
  if (clean.length <= max) return `«${clean}»`;
  let head = clean.slice(0, max);
  if (clean[max] !== " ") {
    const space = head.lastIndexOf(" ");
    head = space > 0 ? head.slice(0, space) : head;
  }
  return `«${head.trimEnd()}…»`;
}

/** "<n> archivos", or the one name. */
export function countOrName(names: readonly string[]): string {
  if (names.length > 1) return `${names.length} archivos`;
  return names[0] ?? "";
}

const readableOrUnknown = (paths: readonly string[]) =>
  paths.length === 0 || paths.some((path) => isReadableFile(fileNameOf(path)));

export function islaLabel(view: IslaView, mode: IslaMode): string {
  if (mode === "ack") return view.ack ?? "";
  if (mode === "reject") return view.reject ?? "";
  if (mode === "over") {
    return readableOrUnknown(view.drag?.paths ?? []) ? ISLA_TEXTS.overTitle : ISLA_TEXTS.cannotRead;
  }
  if (mode === "notify") return view.notice?.title ?? "";
  if (mode === "file") return countOrName(view.taken?.names ?? []);
  return LABELS[mode] ?? "";
}

/** The pill's second line in its mode; "" for none. */
export function secondLine(view: IslaView, mode: IslaMode): string {
  const { oye, dice, hace } = view.captions;
  switch (mode) {
    case "listen":
      return heardTail(oye);
    case "think":
      return hace.trim() && hace.trim() !== "Pensando" ? hace.trim() : heardTail(oye);
    case "speak":
      return saidHead(dice);
    case "dict":
      return ISLA_TEXTS.dict;
    case "show":
      return view.showing?.name ?? "";
    case "traga":
      return countOrName(view.taken?.names ?? []);
    case "reject":
      return ISLA_TEXTS.readsWhat;
    case "over": {
      const paths = view.drag?.paths ?? [];
      return readableOrUnknown(paths) ? countOrName(paths.map(fileNameOf)) : ISLA_TEXTS.readsWhat;
    }
    default:
      return "";
  }
}

/** A notice's body split after its first sentence. */
export function noticeLines(body: string): { first: string; rest: string } {
  const end = /[.!?](?=\s)/.exec(body);
  if (!end) return { first: body.trim(), rest: "" };
  return { first: body.slice(0, end.index + 1).trim(), rest: body.slice(end.index + 1).trim() };
}

export type FileChoice = { action: string; label: string };

const onlyImages = (names: readonly string[]) =>
  names.length > 0 && names.every((name) => desktopFileKind(name) === "image");

/** The question and the buttons once main holds the files; the first button is the primary one. */
export function fileChoices(names: readonly string[]): { question: string; choices: FileChoice[] } {
  const images = onlyImages(names);
  const question =
    names.length > 1
      ? "¿Qué hago con ellos?"
      : images
        ? "¿Qué hago con ella?"
        : "¿Qué hago con él?";
  const choices = images
    ? [
        { action: "que", label: "¿Qué es esto?" },
        { action: "save", label: "Guárdala en Mi Nube" },
      ]
    : [
        { action: "resume", label: "Resúmelo" },
        { action: "explica", label: "Explícame lo importante" },
        { action: "save", label: "Guárdalo en Mi Nube" },
      ];
  return { question, choices };
}

// ---- size, orb, meter -------------------------------------------------------------------------

const WIDTHS: Partial<Record<IslaMode, number>> = {
  listen: 380,
  think: 310,
  speak: 400,
  dict: 460,
  notify: 470,
  show: 380,
  near: 200,
  over: 390,
  traga: 210,
  file: 540,
  reject: 360,
};

const SHORT_WIDTHS: Partial<Record<IslaMode, number>> = { listen: 220, think: 200, speak: 220 };

export interface PillSize {
  width: number;
  height: number;
  radius: number;
}

export function pillSize(view: IslaView, mode: IslaMode): PillSize {
  let height = 50;
  if (mode === "notify") {
    height = 76;
    if (view.notice && noticeLines(view.notice.body).rest) height += 22;
    if (view.notice && view.notice.actions.length > 0) height += 42;
  } else if (mode === "over") height = 76;
  else if (mode === "file") height = 140;

  let width = WIDTHS[mode] ?? 380;
  const short = SHORT_WIDTHS[mode];
  if (short !== undefined && !secondLine(view, mode)) width = short;
  if (mode === "ack") width = Math.max(200, 112 + 8 * (view.ack ?? "").length);

  const radius = mode === "notify" || mode === "over" || mode === "file" ? 26 : 25;
  return { width, height, radius };
}

const MOODS: Partial<Record<IslaMode, string>> = {
  listen: "speak",
  speak: "speak",
  dict: "speak",
  think: "busy",
  ack: "bloom",
  over: "bloom",
  traga: "bloom",
  near: "wait",
};

/** The canvas orb's mood in a mode; null shows no orb. */
export const orbMood = (mode: IslaMode): string | null => MOODS[mode] ?? null;

/** The modes whose meter follows the voice's level. */
export const meterFollows = (mode: IslaMode) =>
  mode === "listen" || mode === "speak" || mode === "dict";

export const METER_TICK_MS = 70;
const METER_WEIGHTS = [0.55, 0.85, 1, 0.75, 0.5];

export interface MeterState {
  t: number;
  level: number;
}

/** One tick of the meter: time moves on and the level goes part of the way to the voice's. */
export function stepMeter(meter: MeterState, amplitude: number, following: boolean): MeterState {
  const target = following ? Math.min(1, amplitude) : 0;
  return { t: meter.t + 0.45, level: meter.level + (target - meter.level) * 0.55 };
}

/** The five bars' heights in whole px. */
export function meterBars({ t, level }: MeterState): number[] {
  return METER_WEIGHTS.map((weight, i) =>
    Math.round(
      4 + level * 20 * weight * (0.55 + 0.45 * Math.abs(Math.sin(t * (1.3 + 0.37 * i) + 1.7 * i))),
    ),
  );
}

/** While thinking, one bright bar sweeps across and back. */
export function scanBars(t: number): number[] {
  const sweep = 4 - Math.abs(((t * 0.9) % 8) - 4);
  return METER_WEIGHTS.map((_, i) => Math.round(4 + 12 * Math.max(0, 1 - Math.abs(sweep - i))));
}
