import { MONTHS, WEEKDAYS } from "../shell/kit";
// What the nightly processing learned: its patterns, facts, consolidations and recommendations read
// from `unknown`, the labels of each, and the dates as both designs write them.

export interface Pattern {
  key: string;
  category: string;
  description: string;
  isNew: boolean;
  confidence: number;
  count: number;
  firstSeen: string | null;
  lastSeen: string | null;
  actionable: boolean;
  suggestedAction: string | null;
}

export interface Fact {
  fact: string;
  category: string;
  importance: string;
  quote: string | null;
  date: string | null;
  isNew: boolean;
}

export interface Consolidation {
  type: "merge" | "forget" | "remove" | "keep";
  ids: unknown[];
  mergedFact: string | null;
  reason: string | null;
  category: string;
  date: string | null;
}

export interface Recommendation {
  text: string;
  type: string;
  priority: string;
  date: string | null;
  isNew: boolean;
}

export interface Learned {
  patterns: Pattern[];
  reports: number;
  facts: Fact[];
  consolidations: Consolidation[];
  recommendations: Recommendation[];
}

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;
const text = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;
const list = (value: unknown, name: string): unknown[] => {
  const found = field(value, name);
  return Array.isArray(found) ? found : [];
};
const count = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

export function readLearned(patternsAnswer: unknown, digestAnswer: unknown): Learned {
  return {
    patterns: list(patternsAnswer, "patterns").map((p, i) => ({
      key: text(field(p, "key")) ?? String(i),
      category: text(field(p, "category")) ?? "other",
      description: String(field(p, "description") ?? ""),
      isNew: field(p, "is_new_this_week") === true,
      confidence: Math.min(1, Math.max(0, count(field(p, "max_confidence")))),
      count: count(field(p, "occurrence_count")),
      firstSeen: text(field(p, "first_seen")),
      lastSeen: text(field(p, "last_seen")),
      actionable: field(p, "actionable") === true,
      suggestedAction: text(field(p, "suggested_action")),
    })),
    reports: Math.max(
      count(field(patternsAnswer, "reports_in_window")),
      count(field(digestAnswer, "reports_in_window")),
    ),
    facts: list(digestAnswer, "facts").map((f) => ({
      fact: String(field(f, "fact") ?? ""),
      category: text(field(f, "category")) ?? "other",
      importance: text(field(f, "importance")) ?? "normal",
      quote: text(field(f, "source_quote")),
      date: text(field(f, "analysis_date")),
      isNew: field(f, "is_new_this_week") === true,
    })),
    consolidations: list(digestAnswer, "consolidations").flatMap((c): Consolidation[] => {
      const type = field(c, "type");
      if (type !== "merge" && type !== "forget" && type !== "remove" && type !== "keep") return [];
      return [
        {
          type,
          ids: list(c, "ids"),
          mergedFact: text(field(c, "merged_fact")),
          reason: text(field(c, "reason")),
          category: text(field(c, "category")) ?? "other",
          date: text(field(c, "analysis_date")),
        },
      ];
    }),
    recommendations: list(digestAnswer, "recommendations").map((r) => ({
      text: String(field(r, "text") ?? ""),
      type: text(field(r, "rec_type")) ?? "",
      priority: text(field(r, "priority")) ?? "",
      date: text(field(r, "analysis_date")),
      isNew: field(r, "is_new_this_week") === true,
    })),
  };
}

export const CATEGORY_LABELS: Record<string, string> = {
  schedule: "Rutina",
  shopping: "Compra",
  preference: "Preferencia",
  habit: "Hábito",
  emotion: "Emoción",
  other: "Otro",
};
export const categoryLabel = (category: string) => CATEGORY_LABELS[category] ?? "Otro";

export const IMPORTANCE_LABELS: Record<string, string> = {
  critical: "Crítico",
  high: "Alto",
  normal: "Normal",
  low: "Bajo",
};
export const CONSOLIDATION_LABELS: Record<Consolidation["type"], string> = {
  merge: "Fusión",
  forget: "Olvido",
  remove: "Eliminado",
  keep: "Conservar",
};
export const RECOMMENDATION_LABELS: Record<string, string> = {
  briefing: "Briefing",
  automation: "Automatización",
  memory: "Memoria",
  personality: "Personalidad",
  reminder: "Recordatorio",
};
export const RECOMMENDATION_PHRASES: Record<string, string> = {
  briefing: "Para tu resumen del día",
  automation: "Se puede automatizar",
  memory: "Para tu memoria",
  personality: "Sobre cómo te hablo",
  reminder: "Un recordatorio",
};

/** A date the box gives: a bare day is taken at noon, so no time zone moves it to another day. */
export function dateOf(value: string | null): Date | null {
  if (!value) return null;
  const at = new Date(/^\d{4}-\d{2}-\d{2}$/.test(value) ? `${value}T12:00:00` : value);
  return Number.isFinite(at.getTime()) ? at : null;
}

const MS_PER_DAY = 86_400_000;

const dayStart = (at: Date) => new Date(at.getFullYear(), at.getMonth(), at.getDate()).getTime();

/** "hoy", "ayer", "hace <n> días", weeks, then months, all rounded down. */
export function agoText(value: string | null, now: number): string {
  const at = dateOf(value);
  if (!at) return "";
  // Counted in calendar days, so yesterday's report reads "ayer" in the small hours too; rounded,
  // as a day that changes the clock is an hour longer or shorter.
  const days = Math.round((dayStart(new Date(now)) - dayStart(at)) / MS_PER_DAY);
  if (days <= 0) return "hoy";
  if (days === 1) return "ayer";
  if (days < 7) return `hace ${days} días`;
  if (days < 14) return "hace 1 semana";
  if (days < 30) return `hace ${Math.floor(days / 7)} semanas`;
  if (days < 60) return "hace 1 mes";
  return `hace ${Math.floor(days / 30)} meses`;
}

/** "<day> de <month>" for the v3 rows. */
export function dayOfMonth(value: string | null): string {
  const at = dateOf(value);
  return at ? `${at.getDate()} de ${MONTHS[at.getMonth()]}` : "";
}

/** "<weekday>, <day> de <month>" for the suggestion's date. */
export function longDay(value: string | null): string {
  const at = dateOf(value);
  return at ? `${WEEKDAYS[at.getDay()]}, ${dayOfMonth(value)}` : "";
}

const isoDay = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

/** The backfill form's range: 7 days ago to yesterday, and its latest allowed day (yesterday). */
export function backfillDefaults(now: number): { from: string; to: string; max: string } {
  const today = new Date(now);
  const day = (back: number) =>
    isoDay(new Date(today.getFullYear(), today.getMonth(), today.getDate() - back));
  return { from: day(7), to: day(1), max: day(1) };
}

/** Whether a backfill can be sent: both days given, from not after to, none after yesterday. */
export const backfillReady = (from: string, to: string, max: string): boolean =>
  from !== "" && to !== "" && from <= to && to <= max;

/** How many days a backfill covers. */
export function backfillDays(from: string, to: string): number {
  const a = dateOf(from);
  const b = dateOf(to);
  return a && b ? Math.round((b.getTime() - a.getTime()) / MS_PER_DAY) + 1 : 0;
}

/** One word in its singular or plural. */
export const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export interface PersonalitySuggestion {
  reportDate: string;
  confidence: number;
  adjustment: string;
  length: string | null;
  formality: string | null;
  emotion: string | null;
}

export function readSuggestion(answer: unknown): PersonalitySuggestion | null {
  const s = field(answer, "suggestion");
  const date = text(field(s, "report_date"));
  if (!date) return null;
  return {
    reportDate: date,
    confidence: Math.min(1, Math.max(0, count(field(s, "confidence")))),
    adjustment: String(field(s, "suggested_tone_adjustment") ?? ""),
    length: text(field(s, "preferred_response_length")),
    formality: text(field(s, "formality")),
    emotion: text(field(s, "dominant_emotion")),
  };
}

export interface RemReport {
  date: string;
  minutes: number;
}

export function readLastReport(answer: unknown): RemReport | null {
  const first = list(answer, "reports")[0];
  const date = text(field(first, "analysis_date"));
  if (!date) return null;
  return { date, minutes: Math.max(1, Math.round(count(field(first, "duration_seconds")) / 60)) };
}
