// The desktop contract file read as the host applies it: which window may call which name, and how
// each JSON argument decodes. The fake host refuses exactly the calls the program would refuse.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export type ArgKind = "text" | "bool" | "u32" | "number" | "i32_or_null" | "text_list" | "bytes";

export interface ContractArg {
  key: string;
  kind: ArgKind;
}

export interface ContractCommand {
  name: string;
  args: ContractArg[];
  windows: string[];
}

export interface DesktopContract {
  texts: {
    not_allowed: string;
    not_found: string;
    invalid_args: string;
    missing_key: string;
    host_event: string;
  };
  windows: string[];
  commands: ContractCommand[];
  shell_operations: Array<{ name: string; windows: string[] }>;
  events: Array<{ name: string; payload: string; to: string }>;
}

let loaded: DesktopContract | null = null;

/** The contract file, the same one the host's contract test reads. */
export function desktopContract(): DesktopContract {
  // Read rather than imported, since Playwright's Node loads no JSON module without an import
  // attribute; the path is built from this file's own, since Vite rewrites `new URL(…,
  // import.meta.url)` into a served address under Vitest's jsdom.
  const path = resolve(
    dirname(fileURLToPath(import.meta.url)),
    "../contract/desktop-contract.json",
  );
  loaded ??= JSON.parse(readFileSync(path, "utf8")) as DesktopContract;
  return loaded;
}

/** Fills the "{}" placeholders of a contract text in order. */
export function fillText(template: string, ...values: string[]): string {
  let index = 0;
  return template.replace(/\{\}/g, () => values[index++] ?? "");
}

function describeValue(value: unknown): string {
  if (value === null) return "null";
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "number") {
    return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  }
  if (typeof value === "string") return `string ${JSON.stringify(value)}`;
  if (Array.isArray(value)) return "sequence";
  return "map";
}

function mismatch(value: unknown, expected: string): string {
  return `invalid type: ${describeValue(value)}, expected ${expected}`;
}

const isInteger = (v: unknown): v is number => typeof v === "number" && Number.isInteger(v);

/** The decoding detail for one present value of a kind, or null when it decodes. */
export function kindMismatch(kind: ArgKind, value: unknown): string | null {
  switch (kind) {
    case "text":
      return typeof value === "string" ? null : mismatch(value, "a string");
    case "bool":
      return typeof value === "boolean" ? null : mismatch(value, "a boolean");
    case "number":
      return typeof value === "number" ? null : mismatch(value, "f64");
    case "u32":
      if (!isInteger(value)) return mismatch(value, "u32");
      return value >= 0 && value <= 4294967295
        ? null
        : `invalid value: integer \`${value}\`, expected u32`;
    case "i32_or_null":
      if (value === null) return null;
      if (!isInteger(value)) return mismatch(value, "i32");
      return value >= -2147483648 && value <= 2147483647
        ? null
        : `invalid value: integer \`${value}\`, expected i32`;
    case "text_list": {
      if (!Array.isArray(value)) return mismatch(value, "a sequence");
      const bad = value.find((item) => typeof item !== "string");
      return bad === undefined ? null : mismatch(bad, "a string");
    }
    case "bytes": {
      if (!Array.isArray(value)) return mismatch(value, "a sequence");
      const bad = value.find((item) => !isInteger(item) || item < 0 || item > 255);
      if (bad === undefined) return null;
      return isInteger(bad)
        ? `invalid value: integer \`${bad}\`, expected u8`
        : mismatch(bad, "u8");
    }
  }
}

/**
 * The shell's refusal of one call, or null when the call gets through: the window's grant first,
 * then each argument in decoding order.
 */
export function refusal(
  contract: DesktopContract,
  label: string,
  name: string,
  args: unknown,
): string | null {
  const command = contract.commands.find((c) => c.name === name);
  const grant = command ?? contract.shell_operations.find((s) => s.name === name);
  if (!grant || !grant.windows.includes(label)) return fillText(contract.texts.not_allowed, name);
  if (!command) return null;
  const object =
    typeof args === "object" && args !== null && !Array.isArray(args)
      ? (args as Record<string, unknown>)
      : null;
  for (const { key, kind } of command.args) {
    const present = object !== null && Object.prototype.hasOwnProperty.call(object, key);
    let detail: string | null;
    if (!present) {
      detail = kind === "i32_or_null" ? null : fillText(contract.texts.missing_key, name, key);
    } else {
      detail = kindMismatch(kind, object[key]);
    }
    if (detail !== null) return fillText(contract.texts.invalid_args, key, name, detail);
  }
  return null;
}
