// When the agent asks the user before acting, and the permissions the user gave "for always":
// a verb, a target (a site or a program) and the channel the request came through, for 30 days.
import { readStorage, writeStorage } from "../../platform";
import type { Allowlist } from "./allowlist";
import { verbSpec, type ActionCommand } from "./catalog";

export const RULES_KEY = "desktop_siempre_v1";
export const RULE_DAYS = 30;
const DAY_MS = 86_400_000;

/** One remembered permission; live while `until` (ms since the epoch) is later than now. */
export interface AlwaysRule {
  verb: string;
  target: string;
  channel: string;
  until: number;
}

export type RuleKey = Omit<AlwaysRule, "until">;

// Second-level labels under which a country's names are registered (example.com.mx, www.gob.mx).
const SECOND_LEVEL = new Set(["com", "net", "org", "gob", "gov", "edu", "co", "ac", "nom"]);

/**
 * The part of a URL's host a person registers: "mail.example.com" gives "example.com",
 * "a.example.co.uk" "example.co.uk"; an address or a one- or two-label host is taken whole.
 * International names come out in their punycode form. Null for a text that is not a URL.
 */
export function registrableDomain(url: string): string | null {
  let host: string;
  try {
    host = new URL(url).hostname.toLowerCase().replace(/\.$/, "");
  } catch {
    return null;
  }
  if (host === "") return null;
  if (/^[\d.]+$/.test(host) || host.includes(":")) return host;
  const labels = host.split(".");
  if (labels.length <= 2) return host;
  const last = labels[labels.length - 1];
  const beforeLast = labels[labels.length - 2];
  const keep = last.length === 2 && SECOND_LEVEL.has(beforeLast) ? 3 : 2;
  return labels.slice(-keep).join(".");
}

const channelOf = (command: ActionCommand) => command.origin?.channel;

/** The key a permission for this command is remembered under; null when it can have none. */
export function commandKey(command: ActionCommand): RuleKey | null {
  const channel = channelOf(command) ?? "app";
  if (channel === "kiosk") return null;
  const { name, url } = command.args;
  let target: string | null = null;
  if (command.verb === "open_app" && typeof name === "string") target = name.trim().toLowerCase();
  else if (command.verb === "open_url" && typeof url === "string") target = registrableDomain(url);
  return target ? { verb: command.verb, target, channel } : null;
}

const sameKey = (rule: RuleKey, key: RuleKey) =>
  rule.verb === key.verb && rule.target === key.target && rule.channel === key.channel;

export const isLive = (rule: AlwaysRule, now: number) => rule.until > now;

/** Whether a live remembered permission covers the command. */
export function ruleMatches(command: ActionCommand, rules: readonly AlwaysRule[], now: number) {
  const key = commandKey(command);
  return key !== null && rules.some((rule) => isLive(rule, now) && sameKey(rule, key));
}

/**
 * Whether the user must be asked before an accepted command runs. A sensitive verb asks while
 * the allow-list says so. Otherwise only the user's own words in the app go unasked; every other
 * channel asks unless a live permission covers it, the kiosk (which has none) every time, and a
 * command that does not say where it came from is asked like one from elsewhere.
 */
export function mustConfirm(
  command: ActionCommand,
  allowlist: Allowlist,
  rules: readonly AlwaysRule[],
  now: number,
): boolean {
  if (verbSpec(command.verb)?.sensitive) return allowlist.confirmSensitive !== false;
  const channel = channelOf(command);
  if (channel === "app" && command.from_user !== false) return false;
  return !ruleMatches(command, rules, now);
}

// ---- the stored rules ----------------------------------------------------------------------

const isRule = (value: unknown): value is AlwaysRule =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as AlwaysRule).verb === "string" &&
  typeof (value as AlwaysRule).until === "number";

/** The stored rules, live or not; a stored value that does not parse reads as none. */
export function readRules(): AlwaysRule[] {
  const text = readStorage(RULES_KEY);
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter(isRule) : [];
  } catch {
    return [];
  }
}

function writeRules(rules: AlwaysRule[]): AlwaysRule[] {
  writeStorage(RULES_KEY, JSON.stringify(rules));
  return rules;
}

/** Remembers the key for 30 days from now, in place of an earlier rule for it; expired ones go. */
export function rememberRule(key: RuleKey, now: number): AlwaysRule[] {
  const kept = readRules().filter((rule) => isLive(rule, now) && !sameKey(rule, key));
  const { verb, target, channel } = key;
  return writeRules([...kept, { verb, target, channel, until: now + RULE_DAYS * DAY_MS }]);
}

/** Forgets every rule for the key; expired rules of other keys stay. */
export function removeRule(key: RuleKey): AlwaysRule[] {
  return writeRules(readRules().filter((rule) => !sameKey(rule, key)));
}

/** Puts a removed rule back as it was (the undo of `removeRule`). */
export function restoreRule(rule: AlwaysRule): AlwaysRule[] {
  return writeRules([...readRules().filter((r) => !sameKey(r, rule)), rule]);
}

/** The rules still in force. */
export const liveRules = (rules: readonly AlwaysRule[], now: number) =>
  rules.filter((rule) => isLive(rule, now));
