// The user's allow-list of what the desktop agent may do, kept in the web view's storage. Every
// field is read back only in its own form, so one bad value never costs the user the rest.
import { readStorage, writeStorage } from "../../platform";

export const ALLOWLIST_KEY = "desktop_allowlist_v1";

/** What a fresh installation allows: a look at the screen, links and installed programs. */
export const DEFAULT_VERBS: readonly string[] = ["screenshot", "open_url", "open_app"];

export interface Allowlist {
  /** The verbs the agent may carry out. */
  verbs: string[];
  /** The installed programs `desktop_open_app` may start while `strictApps` is on. */
  apps: string[];
  /** Each allowed program's shortcut path, by name. */
  appPaths: Record<string, string>;
  /** Limits `desktop_open_app` to `apps`; off unless stored as true. */
  strictApps: boolean;
  /** Asks before a verb the catalogue marks sensitive; on unless stored as false. */
  confirmSensitive: boolean;
}

function defaults(): Allowlist {
  return {
    verbs: [...DEFAULT_VERBS],
    apps: [],
    appPaths: {},
    strictApps: false,
    confirmSensitive: true,
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// The host takes the lists as lists of text only: one stray element would make it refuse the whole
// policy, so such elements are left out.
const texts = (value: unknown[]) => value.filter((v): v is string => typeof v === "string");

function textValues(value: Record<string, unknown>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [key, path] of Object.entries(value)) if (typeof path === "string") out[key] = path;
  return out;
}

/** The allow-list as stored, each field in its right form or its default. */
export function getAllowlist(): Allowlist {
  const text = readStorage(ALLOWLIST_KEY);
  if (text === null) return defaults();
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return defaults();
  }
  if (!isRecord(stored)) return defaults();
  const fallback = defaults();
  return {
    verbs: Array.isArray(stored.verbs) ? texts(stored.verbs) : fallback.verbs,
    apps: Array.isArray(stored.apps) ? texts(stored.apps) : fallback.apps,
    appPaths: isRecord(stored.appPaths) ? textValues(stored.appPaths) : fallback.appPaths,
    strictApps: stored.strictApps === true,
    confirmSensitive: stored.confirmSensitive !== false,
  };
}

/** Stores the whole allow-list; a storage that refuses leaves the stored one as it was. */
export function setAllowlist(allowlist: Allowlist): void {
  writeStorage(ALLOWLIST_KEY, JSON.stringify(allowlist));
}

function change(edit: (allowlist: Allowlist) => Allowlist): Allowlist {
  const next = edit(getAllowlist());
  setAllowlist(next);
  return next;
}

/** Adds the verb when it is missing; gives the stored allow-list. */
export const allowVerb = (verb: string) =>
  change((a) => (a.verbs.includes(verb) ? a : { ...a, verbs: [...a.verbs, verb] }));

/** Removes every copy of the verb. */
export const disallowVerb = (verb: string) =>
  change((a) => ({ ...a, verbs: a.verbs.filter((v) => v !== verb) }));

/** Adds the program when it is missing and keeps its shortcut path beside it. */
export const allowApp = (name: string, path: string) =>
  change((a) => ({
    ...a,
    apps: a.apps.includes(name) ? a.apps : [...a.apps, name],
    appPaths: { ...a.appPaths, [name]: path },
  }));

/** Removes the program and its path. */
export const disallowApp = (name: string) =>
  change((a) => ({
    ...a,
    apps: a.apps.filter((n) => n !== name),
    appPaths: Object.fromEntries(Object.entries(a.appPaths).filter(([n]) => n !== name)),
  }));

export const setStrictApps = (on: boolean) => change((a) => ({ ...a, strictApps: on }));

export const setConfirmSensitive = (on: boolean) => change((a) => ({ ...a, confirmSensitive: on }));
