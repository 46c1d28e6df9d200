// The desktop settings' rules over plain data: the program list as the host gave it, the search,
// the shortcut keys and the rows of the remembered permissions, each a function of `now`.
import type { AppEntry } from "../bridge/commands";
import { isLive, type AlwaysRule } from "../agent/permissions";

const DAY_MS = 86_400_000;

/**
 * The installed programs fit to list: each with a name and a path of text, the first of each
 * name only (the allow-list keys programs by name), blank names left out.
 */
export function cleanAppList(value: unknown): AppEntry[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const out: AppEntry[] = [];
  for (const entry of value) {
    if (typeof entry !== "object" || entry === null) continue;
    const { name, path } = entry as Record<string, unknown>;
    if (typeof name !== "string" || typeof path !== "string") continue;
    const trimmed = name.trim();
    if (trimmed === "" || seen.has(trimmed)) continue;
    seen.add(trimmed);
    out.push({ name: trimmed, path });
  }
  return out;
}

/** The programs whose name holds the search text as typed, ignoring case, at most `limit`. */
export function matchApps(apps: readonly AppEntry[], search: string, limit: number): AppEntry[] {
  const needle = search.trim().toLocaleLowerCase("es");
  const out: AppEntry[] = [];
  for (const app of apps) {
    if (out.length >= limit) break;
    if (needle === "" || app.name.toLocaleLowerCase("es").includes(needle)) out.push(app);
  }
  return out;
}

/** A shortcut's keys as the v3 section shows them: joined by blanks, Shift as ⇧. */
export function shortcutKeysText(keys: readonly string[]): string {
  return keys.map((key) => (key === "Shift" ? "⇧" : key)).join(" ");
}

/** "visual studio code" as "Visual Studio Code". */
export function capitalizeWords(text: string): string {
  return text.replace(
    /(^|\s)(\S)/gu,
    (_, space: string, letter: string) => space + letter.toLocaleUpperCase("es"),
  );
}

const RULE_CHANNELS = new Map([
  ["app", "pedido aquí"],
  ["telegram", "desde Telegram"],
  ["whatsapp", "desde tu WhatsApp"],
  ["api", "desde la API"],
  ["agent", "de un agente"],
]);

/** Days a rule has left, rounded up and at least 1: an hour left still reads one day. */
export function daysLeft(rule: AlwaysRule, now: number): number {
  return Math.max(1, Math.ceil((rule.until - now) / DAY_MS));
}

export interface RuleRow {
  rule: AlwaysRule;
  title: string;
  detail: string;
}

/** One row per rule still in force, in the order they were stored. */
export function ruleRows(rules: readonly AlwaysRule[], now: number): RuleRow[] {
  return rules
    .filter((rule) => isLive(rule, now))
    .map((rule) => {
      const target = String(rule.target ?? "");
      const title =
        rule.verb === "open_app" ? `Abrir la app ${capitalizeWords(target)}` : `Abrir ${target}`;
      const days = daysLeft(rule, now);
      const channel = RULE_CHANNELS.get(rule.channel) ?? String(rule.channel ?? "");
      return {
        rule,
        title,
        detail: `${channel} · vence en ${days} ${days === 1 ? "día" : "días"}`,
      };
    });
}

export const permissionCount = (n: number) => `${n} ${n === 1 ? "permiso" : "permisos"}`;
