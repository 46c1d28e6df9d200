// The desktop agent of the main window: it takes the box's action commands, checks them, asks the
// user where its rules say so, carries them out through the host and acknowledges each one.
import { isDesktopHost } from "../../platform";
import { captureScreen, nativeOpenApp, nativeOpenUrl, setDesktopPolicy } from "../bridge/commands";
import { ensureIdentity, type DesktopIdentity } from "../bridge/identity";
import { getAllowlist } from "./allowlist";
import { agentFetch, requestVision, sendActionAck, type AgentFetch } from "./boxRequests";
import {
  readActionCommand,
  validateCommand,
  type ActionCommand,
  type ValidationResult,
} from "./catalog";
import { Confirmations, type ConfirmHandler, type Timers } from "./confirm";
import { commandKey, mustConfirm, readRules, rememberRule } from "./permissions";

const RECENT_IDS = 100;
const REASON_CHARS = 190;

export interface AgentDeps {
  now(): number;
  timers: Timers;
  send: AgentFetch;
  log: Pick<Console, "info" | "debug" | "warn">;
}

export interface DesktopAgent {
  handleActionCommand(message: unknown): Promise<ValidationResult | null>;
  requestConfirmation: Confirmations["request"];
  setConfirmHandler(handler: ConfirmHandler | null): void;
}

/** A failure's text: a host refusal is the text itself, an Error its message. */
function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The first `max` characters (not UTF-16 units, so no character is cut in half). */
const firstChars = (text: string, max: number) => [...text].slice(0, max).join("");

/** Carries out an accepted command; throws why it could not. */
export async function executeActionCommand(
  command: ActionCommand,
  deps: Pick<AgentDeps, "send" | "log"> = { send: agentFetch, log: console },
): Promise<void> {
  const { args } = command;
  switch (command.verb) {
    case "open_url":
      await nativeOpenUrl(String(args.url));
      return;
    case "open_app":
      deps.log.info(`[desktop-agent] app abierta: ${await nativeOpenApp(String(args.name))}`);
      return;
    case "screenshot": {
      const image = await captureScreen();
      const question = typeof args.question === "string" ? args.question : "";
      await requestVision({ command_id: command.id, image, question }, deps.send);
      return;
    }
    default:
      throw new Error(`ejecutor no implementado: ${command.verb}`);
  }
}

/** Sends the allow-list to the host, which checks it a second time; a failure reaches the caller. */
export async function syncPolicy(): Promise<void> {
  if (!isDesktopHost()) return;
  const { verbs, strictApps, apps } = getAllowlist();
  await setDesktopPolicy(verbs, strictApps === true, apps);
}

export function createDesktopAgent(deps: AgentDeps): DesktopAgent {
  const confirmations = new Confirmations(deps);
  const seen = new Set<string>();
  const seenOrder: string[] = [];
  let identity: DesktopIdentity | null = null;

  /** True for an id among the last ones seen; otherwise it becomes one of them. */
  function repeated(id: string): boolean {
    if (id === "" || id === "unknown") return false;
    if (seen.has(id)) return true;
    seen.add(id);
    seenOrder.push(id);
    if (seenOrder.length > RECENT_IDS) seen.delete(seenOrder.shift() ?? "");
    return false;
  }

  async function handleActionCommand(message: unknown): Promise<ValidationResult | null> {
    if (!isDesktopHost()) return null;
    const command = readActionCommand(message);
    if (!command) return null;
    if (repeated(command.id)) {
      deps.log.debug(`[desktop-agent] comando duplicado ignorado (${command.id})`);
      return null;
    }
    identity ??= ensureIdentity();
    const deviceId = identity.id;
    const ack = (r: Pick<ValidationResult, "accepted" | "executed" | "reason">) =>
      sendActionAck(
        {
          command_id: command.id,
          device_id: deviceId,
          accepted: r.accepted,
          executed: r.executed,
          reason: r.reason,
        },
        deps.send,
      );

    const allowlist = getAllowlist();
    const result = validateCommand(command, allowlist);
    let goOn = result.accepted;
    // The question is asked at once; the final acknowledgement waits for this one, so the box
    // always hears "confirm_pending" first.
    let pending: Promise<void> = Promise.resolve();
    if (result.accepted && mustConfirm(command, allowlist, readRules(), deps.now())) {
      pending = ack({ accepted: true, executed: false, reason: "confirm_pending" });
      const outcome = await confirmations.request(command);
      goOn = outcome === "approved" || outcome === "always";
      if (outcome === "always") {
        const key = commandKey(command);
        if (key) rememberRule(key, deps.now());
      } else if (outcome === "expired") {
        result.reason = "confirm_timeout";
      } else if (outcome === "busy") {
        result.reason = "confirm_busy";
      } else if (outcome === "declined") {
        result.reason = "user_declined";
        deps.log.info(`[desktop-agent] comando '${command.verb}' DENEGADO por el usuario`);
      } else if (outcome === "unavailable") {
        result.reason = "confirm_unavailable";
        deps.log.info(
          `[desktop-agent] comando '${command.verb}' DENEGADO: no hay diálogo de confirmación aquí`,
        );
      }
    }

    if (goOn) {
      try {
        await executeActionCommand(command, deps);
        result.executed = true;
      } catch (error) {
        result.reason = firstChars(`no_ejecutado: ${failureText(error)}`, REASON_CHARS);
        deps.log.warn(
          `[desktop-agent] comando '${command.verb}' no se pudo ejecutar [${result.reason}]`,
        );
      }
    }
    deps.log.info(
      `[desktop-agent] comando '${command.verb}' → ${result.accepted ? "ACEPTADO" : "RECHAZADO"}` +
        `${result.executed ? " (ejecutado)" : ""} [${result.reason}]`,
    );
    // A screenshot carried out was answered by the screen it sent.
    await pending;
    if (!(command.verb === "screenshot" && result.executed)) await ack(result);
    return result;
  }

  return {
    handleActionCommand,
    requestConfirmation: (command, options) => confirmations.request(command, options),
    setConfirmHandler: (handler) => confirmations.setHandler(handler),
  };
}

// The main page's one agent: its recent ids, its identity and its mounted dialog live with the page.
const pageAgent = createDesktopAgent({
  now: () => Date.now(),
  timers: {
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  },
  send: agentFetch,
  log: console,
});

/** Handles one action-command message; its result, or null when nothing was done. */
export const handleActionCommand = pageAgent.handleActionCommand;
/** Asks the mounted dialog about a command; "unavailable" with none, "busy" while one is open. */
export const requestConfirmation = pageAgent.requestConfirmation;
/** Mounts the confirmation dialog, or removes it with null. */
export const setConfirmHandler = pageAgent.setConfirmHandler;
