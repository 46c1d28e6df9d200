// The kiosk front page's rules that need no rendering: the greeting by the hour, which failures
// count as a lost network, how long to wait before the next try, the orb's size, the line under
// the orb and the notices for the end of a conversation.
import type { ConversationEndReason, VoiceAttachment, VoiceState, WakeMethod } from "../../voice";
import { TIMEOUT_TEXT } from "../client";

/** "Buenos días" until noon, "Buenas tardes" until 19:00, then "Buenas noches". */
export function timeOfDayGreeting(now: Date): string {
  const hour = now.getHours();
  if (hour < 12) return "Buenos días";
  if (hour < 19) return "Buenas tardes";
  return "Buenas noches";
}

/**
 * A failure that means the box could not be reached: a request that never got an answer (fetch
 * rejects with a TypeError, whatever its text: WebKitGTK says "Load failed"), a timed request that
 * ran out, or a browser that knows it is offline.
 */
export function isOfflineError(error: unknown, online: boolean = navigator.onLine): boolean {
  if (online === false) return true;
  if (error instanceof TypeError) return true;
  return error instanceof Error && error.message === TIMEOUT_TEXT;
}

export const FIRST_RETRY_MS = 2500;
export const RETRY_GROWTH = 1.4;
export const LONGEST_RETRY_MS = 15_000;

/** The wait before try `attempt + 1` after `attempt` (from 1) network failures in a row. */
export function retryDelayMs(attempt: number): number {
  return Math.min(FIRST_RETRY_MS * RETRY_GROWTH ** (Math.max(1, attempt) - 1), LONGEST_RETRY_MS);
}

/** The orb's side in px for a window of this size, before the 8 % a dragged file adds. */
export function kioskOrbSize(width: number, height: number): number {
  return Math.round(Math.max(150, Math.min(width < 768 ? 240 : 340, height * 0.4)));
}

export const DRAG_ORB_SCALE = 1.08;

export interface KioskHintInput {
  state: VoiceState;
  transcript: string;
  response: string;
  activity: string;
  wakeActive: boolean;
  wakeMethod: WakeMethod;
  attachments: readonly Pick<VoiceAttachment, "kind">[];
  /** The assistant's name; empty when the box gave none. */
  agentName: string;
}

function attachmentsHint(attachments: KioskHintInput["attachments"]): string {
  if (attachments.length > 1) return `Pregúntame sobre estos ${attachments.length} archivos`;
  return `Pregúntame sobre ${attachments[0].kind === "image" ? "esta imagen" : "este documento"}`;
}

/** The line under the orb before the conversation has turns. */
export function kioskHint(input: KioskHintInput): string {
  switch (input.state) {
    case "speaking":
      return input.response;
    case "processing":
      return input.activity || input.transcript || "Pensando";
    case "listening":
      return input.transcript || "Te escucho · habla con naturalidad";
    case "idle":
      break;
    default:
      return exhaustive(input.state);
  }
  if (input.attachments.length > 0) return attachmentsHint(input.attachments);
  if (input.response) return input.response;
  const name = `"${input.agentName || "el asistente"}"`;
  if (input.wakeActive && input.wakeMethod === "sr") return `Di ${name} o toca el orbe para hablar`;
  if (input.wakeActive && input.wakeMethod === "whisper") return `Toca el orbe o di ${name}`;
  return "Toca el orbe para hablar";
}

/** What a finished conversation tells the user, and whether it reads as a failure. */
export const conversationEndTexts: Readonly<
  Record<ConversationEndReason, { text: string; error: boolean }>
> = {
  manual: { text: "Terminaste la plática", error: false },
  adios: { text: "Terminamos: te despediste", error: false },
  silencio: { text: "Cerré la plática: 7 s sin que hablaras", error: false },
  "sin texto": { text: "Cerré la plática: solo oí ruido", error: false },
  parada: { text: "Cerré la plática: me pediste parar", error: false },
  ocupado: { text: "La pausé: estás usando el chat", error: false },
  "mic denegado": { text: "No tengo permiso del micrófono", error: true },
  error: { text: "Algo falló; vuelve a intentarlo", error: true },
};

function exhaustive(value: never): never {
  throw new Error(`unexpected voice state ${String(value)}`);
}
