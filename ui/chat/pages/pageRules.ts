// Decisions the chat pages of both designs take from the engine's state: the answer's speed, the
// header, the document the assistant created, the prepared text of a task chat. Plain functions,
// so they are tested without rendering.
import { isStudioDocument } from "../studio/studioText";
import type { ChatFileRef, ChatMessage, ChatUsage } from "../types";

/** Local storage: "true" shows each answer's tokens per second. */
export const SHOW_TOKENS_KEY = "ai_show_tokens_per_sec";

/** Tokens per second of one answer; null when the counts are missing, not numbers, or 0 s long. */
export function tokensPerSecond(usage: ChatUsage | undefined): number | null {
  if (!usage) return null;
  const { eval_count: count, eval_duration: duration } = usage as Record<string, unknown>;
  if (typeof count !== "number" || typeof duration !== "number") return null;
  if (!Number.isFinite(count) || !Number.isFinite(duration) || count < 0 || duration <= 0) {
    return null;
  }
  return count / (duration / 1e9);
}

/** A task the chat can work on, as the settings' task panel hands it over. */
export interface ChatTask {
  id: string | number;
  title: string;
  description?: string | null;
  target_path?: string | null;
}

const present = (value: string | null | undefined): value is string =>
  typeof value === "string" && value.trim() !== "";

/** The first message of a task chat. */
export function taskPrompt(task: ChatTask): string {
  let text = `Estoy iniciando la tarea: "${task.title}".`;
  if (present(task.description)) text += `\nDescripción: ${task.description}.`;
  if (present(task.target_path)) text += `\nRuta objetivo: ${task.target_path}.`;
  return `${text}\n\nAnaliza esta tarea, revisa los archivos disponibles en el espacio de trabajo y dame un plan de acción claro para abordarla.`;
}

/**
 * The document the last assistant message created that the studio should open, with a key that
 * names that answer and file, so a document the user closed is not opened again by the same answer.
 */
export function createdDocument(
  messages: readonly ChatMessage[],
): { file: ChatFileRef; key: string } | null {
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    const message = messages[i];
    if (message.role !== "assistant") continue;
    const files = message.createdFiles ?? [];
    for (let f = files.length - 1; f >= 0; f -= 1) {
      if (isStudioDocument(files[f])) {
        return { file: files[f], key: `${message.id}\n${files[f].rel_path}` };
      }
    }
    return null;
  }
  return null;
}

export interface HeaderInput {
  agentName: string;
  /** The open conversation's title, when it has one. */
  title: string | null | undefined;
  ghost: boolean;
  task: ChatTask | null;
  waiting: boolean;
  statusText: string | null | undefined;
}

export const GHOST_SUBTITLE = "👻 Modo fantasma · no aprenderé";
export const TASK_SUBTITLE = "Tarea activa";
export const IDLE_SUBTITLE = "Local · Privado";

/** The classic header's title and subtitle by the page's state. */
export function classicHeader(input: HeaderInput): { title: string; subtitle: string } {
  const title = input.task
    ? present(input.task.title)
      ? input.task.title
      : "Tarea"
    : present(input.title)
      ? input.title
      : input.agentName;
  let subtitle = IDLE_SUBTITLE;
  if (input.ghost) subtitle = GHOST_SUBTITLE;
  else if (input.task) subtitle = TASK_SUBTITLE;
  else if (input.waiting) subtitle = present(input.statusText) ? input.statusText : "Pensando…";
  return { title, subtitle };
}

/** The list's badge: the count up to 9, then "9+". */
export const countBadge = (n: number): string => (n > 9 ? "9+" : String(n));

/** Words of a text: pieces between white space. */
export const wordCount = (text: string): number => text.split(/\s+/).filter(Boolean).length;

/** The last non-blank line of a text. */
export function lastLine(text: string): string {
  const lines = text.split("\n").filter((line) => line.trim() !== "");
  return lines[lines.length - 1]?.trim() ?? "";
}
