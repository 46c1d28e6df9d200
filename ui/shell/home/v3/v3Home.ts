// The v3 home's rules that need no rendering: the date line, where the orb sits and how it looks,
// the texts under it, the answer's links and files, and the REM dialog's lines.
import type {
  LinkCard,
  SilenceDuration,
  VoiceAttachment,
  VoiceConversationEntry,
  VoiceState,
} from "../../../voice";
import { stampMs } from "../../notifications";
import { stageEligible, type CloudFile } from "../../../desktop";

const DATE_PARTS = new Intl.DateTimeFormat("es-MX", {
  weekday: "long",
  day: "numeric",
  month: "long",
});

/** "Miércoles 16 de diciembre", in local time. */
export function homeDateLine(date: Date): string {
  const part = (type: Intl.DateTimeFormatPartTypes) =>
    DATE_PARTS.formatToParts(date).find((p) => p.type === type)?.value ?? "";
  const weekday = part("weekday");
  return `${weekday.charAt(0).toUpperCase()}${weekday.slice(1)} ${part("day")} de ${part("month").toLowerCase()}`;
}

/** This page's names for the silence choices, in the order they are offered. */
export const HOME_SILENCE_LABELS: Readonly<Record<SilenceDuration, string>> = {
  "5min": "5 minutos",
  "30min": "30 minutos",
  "1h": "1 hora",
  until_off: "Hasta que lo quite",
};

export const SILENCE_DIALOG_TEXT =
  "Apaga la voz, los avisos y los agentes proactivos para toda la casa. Las alarmas sí suenan, y lo que tú me pidas también.";

export const REM_BUSY_TEXT = "Estoy en fase REM; en cuanto termine te escucho.";

/** What the home shows of a turn. */
export type HomeMode = "idle" | "listening" | "thinking" | "answering";

/** An answer already on its way (or finished) turns thinking into answering. */
export function homeMode(state: VoiceState, response: string): HomeMode {
  switch (state) {
    case "listening":
      return "listening";
    case "processing":
      return response ? "answering" : "thinking";
    case "speaking":
      return "answering";
    case "idle":
      return response ? "answering" : "idle";
    default:
      return exhaustive(state);
  }
}

export const TITLE_BAR_PX = 44;
/** The height below the title bar the orb's figures are drawn for. */
export const DESIGN_HEIGHT_PX = 676;
export const STATUS_GAP_PX = 26;
export const NCE_ORB_OPACITY = 0.35;

const ORB_BY_MODE: Readonly<Record<HomeMode, { size: number; top: number; mood: string }>> = {
  idle: { size: 190, top: 250, mood: "" },
  listening: { size: 210, top: 240, mood: "speak" },
  thinking: { size: 140, top: 214, mood: "busy" },
  answering: { size: 110, top: 150, mood: "speak" },
};

export interface OrbInput {
  mode: HomeMode;
  /** The window's inner height; the title bar's 44 px are taken off here. */
  windowHeight: number;
  speaking: boolean;
  nceRunning: boolean;
  /** The nightly run's dialog is shown (running and not sent to the background). */
  nceShown: boolean;
  silent: boolean;
  dragging: boolean;
}

export interface OrbPlacement {
  size: number;
  top: number;
  /** Where the status block starts. */
  statusTop: number;
  mood: string;
  opacity: number;
}

export function orbPlacement(input: OrbInput): OrbPlacement {
  const figure = ORB_BY_MODE[input.mode];
  const shift = Math.round((input.windowHeight - TITLE_BAR_PX - DESIGN_HEIGHT_PX) * 0.45);
  let mood = figure.mood;
  // Answering only speaks while the voice does; before that the orb rests.
  if (input.mode === "answering" && !input.speaking) mood = "";
  if (input.nceRunning) mood = "busy";
  if (input.silent && mood === "speak") mood = "";
  if (input.dragging) mood = "bloom";
  const top = figure.top + shift;
  return {
    size: figure.size,
    top,
    statusTop: top + figure.size + STATUS_GAP_PX,
    mood,
    opacity: input.nceShown ? NCE_ORB_OPACITY : 1,
  };
}

/** The first word of a name. */
export const firstName = (name: string) => name.trim().split(/\s+/)[0] ?? "";

/** Without a name (a profile that has none) the greeting goes without it. */
export function idleHeading(firstNameText: string, awakened: boolean): string {
  if (!firstNameText) return awakened ? "¿En qué te ayudo primero?" : "Aquí estoy.";
  return awakened ? `¿En qué te ayudo primero, ${firstNameText}?` : `Aquí estoy, ${firstNameText}.`;
}

export function idleHint(attachments: readonly Pick<VoiceAttachment, "kind">[]): string {
  const first = attachments[0];
  if (!first) return "Háblame, escríbeme o suelta aquí un archivo.";
  return `Pregúntame sobre ${first.kind === "image" ? "esta imagen" : "este documento"}.`;
}

/** What the hidden live region says for a state. */
export function liveText(state: VoiceState, response: string, agentName: string): string {
  switch (state) {
    case "listening":
      return "Te escucho";
    case "processing":
      return "Pensando";
    case "speaking":
      return "Contestando";
    case "idle":
      return response ? "Respuesta lista" : `${agentName} está en reposo`;
    default:
      return exhaustive(state);
  }
}

/** The conversation mode's label; listening has its own heading. */
export function conversationLabel(state: VoiceState, conversationMode: boolean): string | null {
  if (!conversationMode) return null;
  if (state === "processing") return "Plática · pensando";
  if (state === "speaking") return "Plática · te escucho cuando termine";
  if (state === "idle") return "Plática · tu turno";
  return null;
}

/** The last thing the user said or typed in the conversation, or the transcript. */
export function lastUserText(
  conversation: readonly VoiceConversationEntry[],
  transcript: string,
): string {
  for (let i = conversation.length - 1; i >= 0; i -= 1) {
    const entry = conversation[i];
    if (entry?.role === "user" && entry.content.trim()) return entry.content;
  }
  return transcript;
}

// ---- links ------------------------------------------------------------------------------------

export const MAX_LINK_BUTTONS = 5;

export interface LinkButton {
  label: string;
  /** The address to open, or null when it is not a web address. */
  href: string | null;
}

export interface LinkSummary {
  verb: "Abrí" | "Consulté";
  buttons: LinkButton[];
  /** The links beyond the buttons. */
  more: number;
}

/** The address when it parses as http(s), else null: nothing else is ever opened. */
export function webHref(url: string): string | null {
  try {
    const parsed = new URL(url);
    return parsed.protocol === "http:" || parsed.protocol === "https:" ? parsed.href : null;
  } catch {
    return null;
  }
}

export function linkSummary(links: readonly LinkCard[]): LinkSummary | null {
  if (links.length === 0) return null;
  return {
    verb: links.every((link) => link.kind === "opened") ? "Abrí" : "Consulté",
    buttons: links.slice(0, MAX_LINK_BUTTONS).map((link) => ({
      label: link.domain?.trim() || link.url,
      href: webHref(link.url),
    })),
    more: Math.max(0, links.length - MAX_LINK_BUTTONS),
  };
}

// ---- files ------------------------------------------------------------------------------------

export const MAX_FILE_CARDS = 2;

export interface AnswerFile {
  name: string;
  /** In bytes, when the box gave one. */
  size: number | null;
  /** A path under the API root. */
  downloadUrl: string | null;
  /** The path among the user's files. */
  relPath: string | null;
  /** The record as the answer gave it, only when the stage can show the file. */
  stageFile?: CloudFile;
}

const text = (value: unknown) => (typeof value === "string" && value.trim() ? value : null);

const baseName = (path: string) =>
  path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);

/** One file record of an answer's stream; null when it names no file at all. */
export function readAnswerFile(record: unknown): AnswerFile | null {
  if (!record || typeof record !== "object") return null;
  const r = record as Record<string, unknown>;
  const relPath = text(r.rel_path);
  const name = text(r.name) ?? (relPath ? baseName(relPath) : null);
  if (!name) return null;
  const size = typeof r.size === "number" && Number.isFinite(r.size) ? r.size : null;
  const file: AnswerFile = { name, size, downloadUrl: text(r.download_url), relPath };
  if (stageEligible(r)) file.stageFile = r;
  return file;
}

/** The first files of the conversation's last answer. */
export function answerFiles(conversation: readonly VoiceConversationEntry[]): AnswerFile[] {
  const last = conversation.at(-1);
  if (last?.role !== "assistant" || !Array.isArray(last.files)) return [];
  return last.files
    .map(readAnswerFile)
    .filter((file): file is AnswerFile => file !== null)
    .slice(0, MAX_FILE_CARDS);
}

/** The card's size: from 1 MiB in MB with one decimal, else whole KB, at least 1. */
export function answerFileSize(bytes: number | null): string {
  const size = bytes !== null && Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (size >= 1024 * 1024) return `${(size / (1024 * 1024)).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(size / 1024))} KB`;
}

/** The card's kind: the name's ending in capitals, or "Archivo" without one. */
export function answerFileKind(name: string): string {
  const dot = name.lastIndexOf(".");
  const ending = dot > 0 ? name.slice(dot + 1) : "";
  return ending && !/[\\/\s]/.test(ending) ? ending.toUpperCase() : "Archivo";
}

// ---- the nightly run ----------------------------------------------------------------------------

export const REM_LOG_LINES = 4;

/** " Ahora: " and the step in lower case, or nothing without a step. */
export function remStepText(stepLabel: string): string {
  const label = stepLabel.trim();
  return label ? ` Ahora: ${label.toLowerCase()}.` : "";
}

/** The bar's share, 0..1; a run without a count of steps shows an empty bar. */
export function remProgress(currentStep: unknown, totalSteps: unknown): number {
  if (typeof currentStep !== "number" || typeof totalSteps !== "number") return 0;
  if (!Number.isFinite(currentStep) || !Number.isFinite(totalSteps) || totalSteps <= 0) return 0;
  return Math.min(1, Math.max(0, currentStep / totalSteps));
}

const TIME = new Intl.DateTimeFormat("es-MX", {
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23",
});

/** The last log lines, each its 24-hour time, two spaces and its text (the text alone without a time). */
export function remLogLines(logs: unknown): string[] {
  if (!Array.isArray(logs)) return [];
  return logs.slice(-REM_LOG_LINES).flatMap((log: unknown) => {
    if (!log || typeof log !== "object") return [];
    const { ts, text: line } = log as { ts?: unknown; text?: unknown };
    if (typeof line !== "string") return [];
    const ms = stampMs(ts);
    return [ms === null ? line : `${TIME.format(ms)}  ${line}`];
  });
}

function exhaustive(value: never): never {
  throw new Error(`unexpected voice state ${String(value)}`);
}
