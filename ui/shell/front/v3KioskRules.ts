// The v3 kiosk page's rules that need no rendering: where the orb stands and how it feels in each
// voice state, the line under it, the chat bar's texts, how an attached file came, and how the
// confirmation of a desktop action names what the box wants to do.
import type { ActionCommand } from "../../desktop";
import { fileNameOf } from "../../desktop";
import type { VoiceAttachment, VoiceEngineState } from "../../voice";
import { v3LayoutPoint } from "../login";
import { timeOfDayGreeting } from "./kioskRules";

/** The greeting at the top of the page: the same hours as the classic page's. */
export const v3KioskGreeting = (now: Date): string => timeOfDayGreeting(now);

/** What the page shows the voice doing; "answering" covers the streamed text and its speech. */
export type KioskPhase = "idle" | "listening" | "thinking" | "answering";

export function kioskPhase(engine: Pick<VoiceEngineState, "state" | "response">): KioskPhase {
  switch (engine.state) {
    case "idle":
      return "idle";
    case "listening":
      return "listening";
    case "processing":
      return engine.response ? "answering" : "thinking";
    case "speaking":
      return "answering";
  }
}

/** Per phase: the orb's centre across (share of the width), down (share of the height), side. */
export const ORB_SPOTS: Readonly<Record<KioskPhase, { x: number; y: number; size: number }>> = {
  idle: { x: 0.5, y: 0.36, size: 210 },
  listening: { x: 0.5, y: 0.32, size: 230 },
  thinking: { x: 0.5, y: 0.28, size: 150 },
  answering: { x: 0.5, y: 0.22, size: 118 },
};

/** The room between the orb's lower edge and the status block. */
export const STATUS_GAP_PX = 26;

export interface OrbPlace {
  /** The orb's centre and side in px, from the page's top-left corner. */
  x: number;
  y: number;
  size: number;
  /** Where the status block starts. */
  statusTop: number;
}

/** The orb's place in a page of this size: its side grows and shrinks with the login page's scale. */
export function kioskOrbPlace(phase: KioskPhase, height: number, width: number): OrbPlace {
  const spot = ORB_SPOTS[phase];
  const { scale } = v3LayoutPoint(height, width);
  const size = Math.round(spot.size * scale);
  const y = Math.round(height * spot.y);
  return { x: Math.round(width * spot.x), y, size, statusTop: y + size / 2 + STATUS_GAP_PX };
}

export interface MoodInput {
  state: VoiceEngineState["state"];
  offline: boolean;
  dragging: boolean;
}

/** The canvas orb's mood: a lost box first, then a file held over the window, then the voice. */
export function kioskOrbMood({ state, offline, dragging }: MoodInput): string {
  if (offline) return "hurt";
  if (dragging) return "bloom";
  if (state === "listening" || state === "speaking") return "speak";
  if (state === "processing") return "busy";
  return "";
}

/** What a click on the orb does in this state; nothing at all while the box is away. */
export function orbClick(
  state: VoiceEngineState["state"],
  offline: boolean,
): "listen" | "send" | "interrupt" | null {
  if (offline) return null;
  if (state === "idle") return "listen";
  if (state === "listening") return "send";
  return "interrupt";
}

/** Typed text goes to the engine only with the box there and the voice free. */
export const canSend = (state: VoiceEngineState["state"], offline: boolean): boolean =>
  !offline && state !== "processing" && state !== "speaking";

export type KioskStatus =
  | { kind: "hello"; text: string }
  | { kind: "listening"; label: string; transcript: string }
  | { kind: "thinking"; asked: string; line: string }
  | { kind: "answering"; asked: string; answer: string };

export interface StatusInput {
  engine: Pick<
    VoiceEngineState,
    "state" | "transcript" | "response" | "activity" | "conversation" | "conversationMode"
  >;
  offline: boolean;
  agentName: string;
  /** A desktop action waits for the user's answer. */
  confirming: boolean;
}

/** The last thing the user said or typed, for the «» line while the assistant works. */
export function lastUserText(engine: StatusInput["engine"]): string {
  for (let i = engine.conversation.length - 1; i >= 0; i -= 1) {
    const entry = engine.conversation[i];
    if (entry.role === "user") return entry.content;
  }
  return engine.transcript;
}

export function kioskStatus({ engine, offline, agentName, confirming }: StatusInput): KioskStatus {
  const phase = kioskPhase(engine);
  if (offline || phase === "idle") return { kind: "hello", text: `Hola, soy ${agentName}.` };
  switch (phase) {
    case "listening":
      return {
        kind: "listening",
        label: engine.conversationMode ? "Plática · te escucho" : "Te escucho",
        transcript: engine.transcript,
      };
    case "thinking":
      return {
        kind: "thinking",
        asked: lastUserText(engine),
        line: confirming ? "Esperando tu permiso…" : engine.activity || "Pensando…",
      };
    case "answering":
      return { kind: "answering", asked: lastUserText(engine), answer: engine.response };
  }
}

/** The conversation mode's label, where the status line does not say it already. */
export function conversationLabel(
  engine: Pick<VoiceEngineState, "state" | "conversationMode">,
): string | null {
  if (!engine.conversationMode) return null;
  switch (engine.state) {
    case "processing":
      return "Plática · pensando";
    case "speaking":
      return "Plática · te escucho cuando termine";
    case "idle":
      return "Plática · tu turno";
    case "listening":
      return null;
  }
}

type Attached = readonly Pick<VoiceAttachment, "kind">[];

const aboutFile = (attachments: Attached) =>
  `Pregúntame sobre ${attachments[0].kind === "image" ? "esta imagen" : "este documento"}`;

export function chatPlaceholder(offline: boolean, attachments: Attached): string {
  if (offline) return "Sin conexión…";
  if (attachments.length > 0) return "Pregunta sobre el archivo…";
  return "Escríbeme o toca el orbe para hablar";
}

export function chatHint(offline: boolean, attachments: Attached, agentName: string): string {
  if (offline) return "En cuanto vuelva la conexión, te escucho.";
  if (attachments.length > 0) return aboutFile(attachments);
  return `Di «${agentName}» o toca el orbe para hablar`;
}

export function dropTexts(owner: string): { title: string; body: string } {
  const body = "Leo imágenes, PDF y archivos de texto.";
  return {
    title: "Suéltalo aquí",
    body: owner ? `${body} No los guardo en la nube de ${owner} ni en mi memoria.` : body,
  };
}

export const unreadableFileNotice = (name: string): string =>
  `No puedo leer ${name}: aquí leo imágenes, PDF y archivos de texto`;

/** How an attached file reached the page. */
export type FileOrigin = "arrastrado" | "del clic derecho" | "picker";

/** A file handed over this soon after a drag over the window was dropped on it. */
export const DROP_WINDOW_MS = 2000;

/** A desktop file: dropped when a drag over the window came just before, else a file-manager verb. */
export function desktopFileOrigin(lastDragAt: number | null, now: number): FileOrigin {
  return lastDragAt !== null && now - lastDragAt <= DROP_WINDOW_MS
    ? "arrastrado"
    : "del clic derecho";
}

// ---- the confirmation of a desktop action -------------------------------------------------------

/** A link's host as the user should check it: punycode for international names, no "www.". */
export function linkHost(url: string): string | null {
  let host: string;
  try {
    host = new URL(url).hostname;
  } catch {
    return null;
  }
  if (!host) return null;
  return host.startsWith("www.") ? host.slice(4) : host;
}

export interface ConfirmSubject {
  /** What the assistant wants to do. */
  action: string;
  /** What it is done to: the link's host, the program's file name, or the verb. */
  target: string;
  isLink: boolean;
}

const nonEmpty = (value: unknown): value is string => typeof value === "string" && value !== "";

/** Names the command; one whose link does not parse, or that lacks it, is named by its verb. */
export function confirmSubject(command: Pick<ActionCommand, "verb" | "args">): ConfirmSubject {
  const { url, name } = command.args;
  if (command.verb === "open_url" && nonEmpty(url)) {
    const host = linkHost(url);
    if (host) return { action: "abrir un enlace", target: host, isLink: true };
  }
  if (command.verb === "open_app" && nonEmpty(name) && name.trim()) {
    return { action: "abrir una aplicación", target: fileNameOf(name.trim()), isLink: false };
  }
  return { action: "hacer algo en esta computadora", target: command.verb, isLink: false };
}

export const linkWarning = (agentName: string): string =>
  `La dirección la eligió ${agentName}; no salió de tus palabras. Revísala antes de abrirla. `;

export const NO_SESSION_NOTE =
  "Sin sesión te pregunto cada vez; para no volver a preguntar, inicia sesión.";

/** The share of the question's time still left, 1 at the start and 0 at the end. */
export function timeLeftFraction(expiresAt: number, now: number, total: number): number {
  if (total <= 0) return 0;
  return Math.max(0, Math.min(1, (expiresAt - now) / total));
}
