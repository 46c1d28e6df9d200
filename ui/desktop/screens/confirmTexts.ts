// What the two confirmation dialogs say about a command: every text is a function of the command,
// the assistant's name and the time left, so the tables in the tests need no rendering or clock.
import type { ActionCommand } from "../agent/catalog";
import { CONFIRM_TIMEOUT_MS } from "../agent/confirm";
import { commandKey, registrableDomain, RULE_DAYS } from "../agent/permissions";

/** What the command is about: a link, a program, the screen, or something else. */
export type CommandKind = "url" | "app" | "screen" | "other";

const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

export function commandKind(command: ActionCommand): CommandKind {
  if (command.verb === "open_url" && text(command.args.url)) return "url";
  if (command.verb === "open_app" && text(command.args.name)) return "app";
  if (command.verb === "screenshot") return "screen";
  return "other";
}

const ACTIONS: Record<CommandKind, string> = {
  url: "abrir un enlace",
  app: "abrir una app",
  screen: "ver tu pantalla",
  other: "hacer algo en esta computadora",
};

export function cardHeader(command: ActionCommand, agente: string): string {
  return `${agente} quiere ${ACTIONS[commandKind(command)]}`;
}

export const SCREEN_NOTE = "La captura va a tu caja solo para contestar; no se guarda.";

/** The card's subject in large type, with a smaller line below it when there is one. */
export function cardSubject(command: ActionCommand): { main: string; below: string | null } {
  switch (commandKind(command)) {
    case "url": {
      const url = String(command.args.url);
      return { main: registrableDomain(url) ?? url, below: url };
    }
    case "app":
      return { main: String(command.args.name), below: null };
    case "screen":
      return { main: "Toda la pantalla", below: SCREEN_NOTE };
    case "other":
      return { main: command.verb, below: null };
  }
}

const channelOf = (command: ActionCommand) => command.origin?.channel;

/** Where the request came from, and what the user said there, shown above the question. */
export function cardOrigin(command: ActionCommand): { label: string; said: string | null } | null {
  const said = command.said;
  switch (channelOf(command)) {
    case "app":
      return said === null ? null : { label: "Lo pediste aquí:", said };
    case "telegram":
      return { label: "Desde Telegram:", said };
    case "whatsapp":
      return { label: "Desde tu WhatsApp:", said };
    case "api":
      return { label: "Desde la API de Velmora", said: null };
    case "agent":
      return { label: "Lo pide un agente", said: null };
    default:
      return null;
  }
}

export const FOREIGN_WARNING =
  "Lo pidieron desde otro lado. Decide quien está frente a esta computadora.";

/** Whether the request came from outside this computer (a command that does not say counts). */
const isForeign = (command: ActionCommand) => {
  const channel = channelOf(command);
  return channel !== "app" && channel !== "kiosk";
};

export function cardWarning(command: ActionCommand, agente: string): string | null {
  if (isForeign(command)) return FOREIGN_WARNING;
  if (command.from_user !== false) return null;
  const kind = commandKind(command);
  if (kind === "url")
    return `La dirección la eligió ${agente}; no salió de tus palabras. Revísala antes de abrirla.`;
  if (kind === "app") return `La app la eligió ${agente}; no salió de tus palabras.`;
  return null;
}

// Maps, not objects: a channel or verb from the box such as "constructor" must not find a name.
const CHANNEL_NAMES = new Map([
  ["telegram", "Telegram"],
  ["whatsapp", "tu WhatsApp"],
  ["api", "la API de Velmora"],
  ["agent", "un agente"],
]);

/** The "always" toggle's text; null when the command can never be remembered. */
export function alwaysToggleText(command: ActionCommand): string | null {
  const key = commandKey(command);
  if (!key) return null;
  const what = command.verb === "open_url" ? "este sitio" : "esta app";
  const channel = channelOf(command);
  // A command without a channel is remembered under "app", so it is not named.
  const from =
    channel !== undefined && isForeign(command)
      ? ` desde ${CHANNEL_NAMES.get(channel) ?? channel}`
      : "";
  return `Permitir siempre ${what}${from} · ${RULE_DAYS} días`;
}

/** Whole seconds left, rounded up: 29.9 s reads 30 and 0.2 s reads 1. */
export function secondsLeft(expiresAt: number, now: number): number {
  return Math.max(0, Math.ceil((expiresAt - now) / 1000));
}

/** The part of the 30 s still left, from 1 down to 0, for the footer's bar. */
export function timeFraction(expiresAt: number, now: number): number {
  return Math.min(1, Math.max(0, (expiresAt - now) / CONFIRM_TIMEOUT_MS));
}

const REFUSALS: Record<CommandKind, string> = {
  url: "lo abro",
  app: "lo abro",
  screen: "la miro",
  other: "lo hago",
};

export function cardFooter(command: ActionCommand, seconds: number): string {
  return `Si no contestas en ${seconds} s, no ${REFUSALS[commandKind(command)]}.`;
}

// ---- the classic dialog ------------------------------------------------------------------------

const CLASSIC_ACTIONS = new Map([
  ["system_control", "controlar el sistema"],
  ["screenshot", "capturar tu pantalla"],
  ["ocr_screen", "leer el texto de tu pantalla"],
]);

/** The bold part of "La IA quiere … .". */
export function classicAction(verb: string): string {
  return CLASSIC_ACTIONS.get(verb) ?? `ejecutar "${verb}"`;
}

/** The command's arguments as compact JSON; null when it carries none. */
export function classicArguments(command: ActionCommand): string | null {
  return Object.keys(command.args).length > 0 ? JSON.stringify(command.args) : null;
}
