// The verbs the box may ask this desktop to carry out, how an action command is read from the
// box's message, and the checks a command passes before anything happens.
import type { Allowlist } from "./allowlist";

export const ACTION_COMMAND_MSG_TYPE = "action_command";

export interface VerbArgument {
  name: string;
  required: boolean;
  /** The only values the argument may hold, when it is limited to a list. */
  oneOf?: readonly string[];
}

export interface VerbSpec {
  verb: string;
  /** Travels with the catalogue for the box's sake; the agent decides nothing by it. */
  tier: "A" | "B";
  /** Asked before running while the allow-list's `confirmSensitive` is on. */
  sensitive: boolean;
  args: readonly VerbArgument[];
}

const required = (name: string): VerbArgument => ({ name, required: true });

/** Every verb an action command may carry, in the order the settings list them. */
export const VERB_CATALOG: readonly VerbSpec[] = [
  { verb: "open_app", tier: "A", sensitive: false, args: [required("name")] },
  { verb: "open_url", tier: "A", sensitive: false, args: [required("url")] },
  { verb: "open_deep", tier: "A", sensitive: false, args: [required("app"), required("action")] },
  { verb: "open_file_by_intent", tier: "A", sensitive: false, args: [required("query")] },
  {
    verb: "screenshot",
    tier: "B",
    sensitive: false,
    args: [
      { name: "region", required: false, oneOf: ["full", "region"] },
      { name: "question", required: false },
    ],
  },
  { verb: "ocr_screen", tier: "B", sensitive: false, args: [] },
];

export function verbSpec(verb: string): VerbSpec | undefined {
  return VERB_CATALOG.find((spec) => spec.verb === verb);
}

/** A command as the agent reads it from the box. */
export interface ActionCommand {
  /** "unknown" when the box sent none. */
  id: string;
  verb: string;
  args: Record<string, unknown>;
  target_device_id: unknown;
  issued_at: unknown;
  /** Where the request came from; null when the box sent no object, `channel` only when a text. */
  origin: { channel?: string } | null;
  /** Whether the target came from the user's own words; null when the box did not say. */
  from_user: boolean | null;
  /** What the user said. */
  said: string | null;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * The command inside one socket message: the metadata's `command`, else the message's own
 * `command`, else the message itself; null when that object carries no text `verb`.
 */
export function readActionCommand(message: unknown): ActionCommand | null {
  if (!isRecord(message)) return null;
  let source: unknown = message;
  if (isRecord(message.metadata) && isRecord(message.metadata.command)) {
    source = message.metadata.command;
  } else if (isRecord(message.command)) {
    source = message.command;
  }
  if (!isRecord(source) || typeof source.verb !== "string") return null;
  const origin = isRecord(source.origin) ? source.origin : null;
  return {
    id: typeof source.id === "string" ? source.id : "unknown",
    verb: source.verb,
    args: isRecord(source.args) ? source.args : {},
    target_device_id: source.target_device_id ?? null,
    issued_at: source.issued_at,
    origin: origin && (typeof origin.channel === "string" ? { channel: origin.channel } : {}),
    from_user: typeof source.from_user === "boolean" ? source.from_user : null,
    said: typeof source.said === "string" ? source.said : null,
  };
}

export interface ValidationResult {
  commandId: string;
  accepted: boolean;
  executed: boolean;
  needsConfirmation: boolean;
  reason: string;
}

function refused(command: ActionCommand, reason: string): ValidationResult {
  return {
    commandId: command.id,
    accepted: false,
    executed: false,
    needsConfirmation: false,
    reason,
  };
}

/** Why the command's arguments do not fit its verb, or null when they do; the first fault wins. */
function argumentFault(spec: VerbSpec, args: Record<string, unknown>): string | null {
  for (const arg of spec.args) {
    const value = Object.hasOwn(args, arg.name) ? args[arg.name] : undefined;
    if (value === undefined || value === null || value === "") {
      if (arg.required) return `missing_arg:${arg.name}`;
      continue;
    }
    if (typeof value !== "string") return `invalid_arg_type:${arg.name}`;
    if (arg.oneOf && !arg.oneOf.includes(value)) return `invalid_arg_value:${arg.name}`;
  }
  for (const name of Object.keys(args)) {
    if (!spec.args.some((arg) => arg.name === name)) return `unknown_arg:${name}`;
  }
  return null;
}

/** Whether the catalogue and the allow-list let the command through, with the box's reason. */
export function validateCommand(command: ActionCommand, allowlist: Allowlist): ValidationResult {
  const spec = verbSpec(command.verb);
  if (!spec) return refused(command, "verb_not_in_catalog");
  const fault = argumentFault(spec, command.args);
  if (fault) return refused(command, fault);
  if (!allowlist.verbs.includes(command.verb)) return refused(command, "verb_not_allowlisted");
  return {
    commandId: command.id,
    accepted: true,
    executed: false,
    needsConfirmation: spec.sensitive,
    reason: spec.sensitive ? "accepted_needs_confirmation" : "accepted",
  };
}
