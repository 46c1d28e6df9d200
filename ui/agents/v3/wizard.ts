// The new-agent wizard's rules: its stages, the lines sent to the box as the owner adds to a
// description, the thinking lines, and how a dry test's result reads.
import type { AgentRun } from "../runs/records";
import { isObject, type AgentSpec } from "../spec";
import { describeTrigger } from "./recipe";
import type { ProposalQuestion } from "./v3AgentsApi";

export type WizardStage = "describe" | "thinking" | "review" | "test" | "activate";

export const STAGES: readonly (readonly [WizardStage, string])[] = [
  ["describe", "Describir"],
  ["review", "Revisar"],
  ["test", "Probar"],
  ["activate", "Activar"],
];

/** The stage the header marks: thinking is still describing. */
export const shownStage = (stage: WizardStage): WizardStage =>
  stage === "thinking" ? "describe" : stage;

export const MIN_DESCRIPTION = 8;

export const THINKING_LINES = [
  "Entendiendo lo que pediste",
  "Eligiendo cuándo corre",
  "Eligiendo las herramientas",
  "Revisando qué sale de tu casa",
];
export const THINKING_TICK_MS = 900;

/** How many thinking lines show `elapsedMs` after the box was asked. */
export const thinkingShown = (elapsedMs: number): number =>
  Math.min(THINKING_LINES.length, 1 + Math.floor(Math.max(0, elapsedMs) / THINKING_TICK_MS));

/** What the box is asked: the description, then each follow-up on its own line. */
export const proposeDescription = (text: string, followUps: readonly string[]): string =>
  [text, ...followUps].join("\n");

export const answerLine = (question: ProposalQuestion, yes: boolean): string =>
  `Respuesta a «${question.text}»: ${yes ? "sí" : "no"} (${yes ? question.yes : question.no}).`;

export const changeLine = (text: string): string => `Además: ${text}`;

/** The spec's required file input, which a dry test needs a file for. */
export function requiredFileInput(spec: AgentSpec): string | null {
  const inputs = Array.isArray(spec.inputs) ? spec.inputs : [];
  const file = inputs.find(
    (i) => isObject(i) && i.type === "file" && i.required === true && typeof i.name === "string",
  );
  return isObject(file) ? String(file.name) : null;
}

/** The activation's sentence, from when the agent runs and how it starts. */
export function activationLine(spec: AgentSpec, enabled: boolean): string {
  const manual = !spec.trigger || spec.trigger.type === "manual";
  const when = describeTrigger(spec).t;
  const first = !enabled
    ? "Queda en pausa hasta que lo actives."
    : manual
      ? "Correrá cuando lo ejecutes o me lo pidas."
      : `Correrá ${when.charAt(0).toLowerCase()}${when.slice(1)}.`;
  return `${first} Puedes pausarlo o cambiarlo cuando quieras.`;
}

const PREVIEW_TITLES: Record<string, string> = {
  "notify.telegram": "Así te llegaría a Telegram",
  "notify.voice": "Así te lo diría por voz",
  "notify.notification": "Así te llegaría a la Isla",
  "hilo.post": "Así quedaría en Tu día",
  "notify.log": "Así quedaría en el registro",
};

export interface DeliveryPreview {
  title: string;
  text: string;
}

const isDelivery = (node: string) => node.startsWith("notify.") || node === "hilo.post";

/** How the first delivery of a dry run would have reached the owner. */
export function deliveryPreview(spec: AgentSpec, run: AgentRun): DeliveryPreview | null {
  const step = spec.graph.find((s) => isDelivery(s.node));
  if (!step) return null;
  const ran = (run.node_runs ?? []).find((n) => n.node_id === step.id);
  const output = ran?.output;
  const text =
    isObject(output) && typeof output.text === "string" && output.text !== ""
      ? output.text
      : typeof output === "string" && output !== ""
        ? output
        : "(No produjo texto)";
  return { title: PREVIEW_TITLES[step.node] ?? "Así saldría", text };
}

/** A failed test's error without its exception name, at most 240 characters. */
export function testFailureText(error: string): string {
  const plain = error.replace(/^[A-Z][A-Za-z0-9_]*(?:Error|Exception): /, "");
  return plain.length > 240 ? `${plain.slice(0, 239)}…` : plain;
}
