// The classic landing's rules that need no rendering: who the first-run welcome is for and what it
// says, when each step of it happens, the line under the heading and the one under the text bar,
// the orb's size and when the learning progress is asked again.
import type { WakeMethod } from "../../voice";

/** Session key the first-run ritual leaves for the first landing: "1", or the owner's name. */
export const AWAKENED_KEY = "onb_awakened";

/** Who the welcome is for: nobody (no welcome), or someone with or without a name. */
export type Awakened = { welcome: false } | { welcome: true; name: string };

export function readAwakened(stored: string | null): Awakened {
  if (stored === null) return { welcome: false };
  const name = stored.trim();
  return { welcome: true, name: name === "1" ? "" : name };
}

/** The welcome's timeline, in ms after the landing mounts. */
export const WELCOME_TIMES = { fadeFrom: 2200, fadeMs: 850, goneAt: 3100, greetAt: 3200 } as const;

export const WELCOME_LAYER_COLOR = "#050608";

export interface WelcomeTexts {
  title: string;
  subtitle: string;
  /** The first question, spoken (or written) at `greetAt` and kept as the heading. */
  question: string;
  /** The label the question is announced under. */
  label: string;
}

export function welcomeTexts(name: string): WelcomeTexts {
  return name
    ? {
        title: `Bienvenido, ${name}`,
        subtitle: "Tu espacio está listo",
        question: `¿En qué te ayudo primero, ${name}?`,
        label: `Hola, ${name}`,
      }
    : {
        title: "Bienvenido",
        subtitle: "Tu espacio está listo",
        question: "¿En qué te ayudo primero?",
        label: "Listo",
      };
}

export const DEFAULT_HEADING = "¿En qué te puedo ayudar?";

/** The line under the heading, before its "abrir chat" link. */
export function headingLead(agentName: string, wakeActive: boolean): string {
  return wakeActive
    ? `Di "${agentName}" o toca para hablar · `
    : `${agentName} listo · Toca para hablar o `;
}

export const CONVERSATION_LINE = 'Plática fluida · habla cuando quieras · di "adiós" para terminar';

/** The line under the text bar, or null when it has nothing to say (a turn on its way). */
export function barLine(input: {
  conversationMode: boolean;
  idle: boolean;
  wakeActive: boolean;
  wakeMethod: WakeMethod;
  agentName: string;
}): string | null {
  if (input.conversationMode) return CONVERSATION_LINE;
  if (!input.idle) return null;
  if (input.wakeActive && input.wakeMethod !== "none") {
    return `Di "${input.agentName}" · ${input.wakeMethod === "sr" ? "instant" : "whisper"}`;
  }
  return "Toca el núcleo para hablar";
}

/** The orb's side in px for a window of this size, before the 8 % a dragged file adds. */
export function homeOrbSize(width: number, height: number): number {
  return Math.round(Math.max(150, Math.min(width < 768 ? 240 : 340, height * 0.38)));
}

export const LEARNING_POLL_MS = 4000;
export const LEARNING_MAX_TRIES = 60;

/** The identity learning as the pill reads it. */
export interface LearningProgress {
  reading: boolean;
  memories: number;
  /** The box says the run ended (done, or nothing running): no more asking. */
  finished: boolean;
}

export function readLearningProgress(body: unknown): LearningProgress {
  const record = body !== null && typeof body === "object" ? (body as Record<string, unknown>) : {};
  const done = record.done === true;
  const memories =
    typeof record.memories === "number" && Number.isFinite(record.memories) ? record.memories : 0;
  return {
    reading: record.status === "reading" && !done,
    memories,
    finished: done || record.status === "idle",
  };
}

export function learningPill(memories: number): string {
  return `Te estoy conociendo mejor… ${memories} recuerdos`;
}

/** How long a refused touch shows the busy label. */
export const BUSY_NOTICE_MS = 2500;
