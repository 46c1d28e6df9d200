// What the nightly processing learned, as the learned views read it: patterns and the digest of
// facts, consolidations and recommendations for a window of days, the personality suggestion, the
// reports, and the administrator's run and backfill. A test steers them through
// `nightlyReportControls(box)`; the demo holds a few of each so `make run` shows them.
import { detail, isAnswer, requireUser, type FakeBox } from "../server";
import { adminOnly, isProfile } from "./settings";
import { bodyOf } from "./shell";

export interface NightlyReportControls {
  patterns: Record<string, unknown>[];
  facts: Record<string, unknown>[];
  consolidations: Record<string, unknown>[];
  recommendations: Record<string, unknown>[];
  reports: { analysis_date: string; duration_seconds: number }[];
  suggestion: Record<string, unknown> | null;
  /** The suggestions applied and dismissed, by report date. */
  readonly applied: string[];
  readonly dismissed: string[];
  readonly triggers: unknown[];
  readonly backfills: Record<string, unknown>[];
}

const controls = new WeakMap<FakeBox, NightlyReportControls>();

export function nightlyReportControls(box: FakeBox): NightlyReportControls {
  const found = controls.get(box);
  if (!found) throw new Error("the box has no nightly report routes");
  return found;
}

const DAY = 86_400_000;

/** A day as the box keeps its reports' days: on the home's own calendar, as the page reads them. */
function localDay(at: number): string {
  const date = new Date(at);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

function demo(now: number): NightlyReportControls {
  const day = (back: number) => localDay(now - back * DAY);
  return {
    patterns: [
      {
        key: "cafe-manana",
        category: "habit",
        description: "Pides el clima antes de las 8 entre semana",
        is_new_this_week: true,
        max_confidence: 0.82,
        occurrence_count: 5,
        first_seen: day(6),
        last_seen: day(1),
        actionable: true,
        suggested_action: "Decirte el clima en el resumen del día",
      },
      {
        key: "super-sabado",
        category: "shopping",
        description: "Haces la lista del súper los sábados",
        is_new_this_week: false,
        max_confidence: 0.64,
        occurrence_count: 1,
        first_seen: day(12),
        last_seen: day(12),
        actionable: false,
        suggested_action: null,
      },
    ],
    facts: [
      {
        fact: "Tu dentista es la doctora Ruiz",
        category: "preference",
        importance: "high",
        source_quote: "mi dentista, la doctora Ruiz",
        analysis_date: day(2),
        is_new_this_week: true,
      },
    ],
    consolidations: [
      {
        type: "merge",
        ids: ["m1", "m2"],
        merged_fact: "Prefieres las juntas por la mañana",
        reason: "Dos recuerdos decían lo mismo",
        category: "preference",
        analysis_date: day(3),
      },
      {
        type: "keep",
        ids: ["m3"],
        merged_fact: null,
        reason: "Sin cambios",
        category: "other",
        analysis_date: day(3),
      },
    ],
    recommendations: [
      {
        text: "Recordarte la cita con la doctora Ruiz un día antes",
        rec_type: "reminder",
        priority: "high",
        analysis_date: day(2),
        is_new_this_week: true,
      },
    ],
    reports: [{ analysis_date: day(1), duration_seconds: 412 }],
    suggestion: {
      report_date: day(1),
      confidence: 0.71,
      suggested_tone_adjustment: "Respuestas más cortas por la mañana",
      preferred_response_length: "corta",
      formality: "casual",
      dominant_emotion: "calm",
    },
    applied: [],
    dismissed: [],
    triggers: [],
    backfills: [],
  };
}

const within = (date: unknown, days: number, now: number) =>
  typeof date === "string" && now - Date.parse(`${date.slice(0, 10)}T12:00:00Z`) <= days * DAY;

export function installNightlyReportRoutes(box: FakeBox): void {
  const area = demo(box.clock.now());
  controls.set(box, area);
  const days = (query: URLSearchParams) => Math.max(1, Number(query.get("days") ?? 30) || 30);

  box.route("GET", "nce/patterns", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const window = days(ctx.query);
    const now = box.clock.now();
    return {
      body: {
        patterns: area.patterns.filter((p) => within(p.last_seen, window, now)),
        window_days: window,
        reports_in_window: area.reports.filter((r) => within(r.analysis_date, window, now)).length,
      },
    };
  });

  box.route("GET", "nce/digest", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const window = days(ctx.query);
    const now = box.clock.now();
    const inWindow = (rows: Record<string, unknown>[]) =>
      rows.filter((r) => within(r.analysis_date, window, now));
    return {
      body: {
        facts: inWindow(area.facts),
        consolidations: inWindow(area.consolidations),
        recommendations: inWindow(area.recommendations),
        reports_in_window: area.reports.filter((r) => within(r.analysis_date, window, now)).length,
      },
    };
  });

  box.route("GET", "nce/reports", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const limit = Math.max(1, Number(ctx.query.get("limit") ?? 10) || 10);
    return { body: { reports: area.reports.slice(0, limit) } };
  });

  box.route("GET", "nce/personality-suggestion", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return {
      body: {
        suggestion: area.suggestion,
        last_applied_from: area.applied.at(-1) ?? null,
        last_dismissed_from: area.dismissed.at(-1) ?? null,
      },
    };
  });

  for (const action of ["apply", "dismiss"] as const) {
    box.route("POST", `nce/personality-suggestion/${action}`, (ctx) => {
      const claims = requireUser(ctx);
      if (isAnswer(claims)) return claims;
      const date = bodyOf(ctx).report_date;
      if (typeof date !== "string" || date === "") {
        return { status: 422, body: detail.list("report_date requerido") };
      }
      (action === "apply" ? area.applied : area.dismissed).push(date);
      area.suggestion = null;
      return { body: { ok: true } };
    });
  }

  box.route("POST", "nce/admin/trigger", (ctx) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    area.triggers.push(bodyOf(ctx));
    return { body: { queued: true, task_id: `nce-${area.triggers.length}-7f3a9c21d4` } };
  });

  box.route("POST", "nce/admin/backfill", (ctx) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    const body = bodyOf(ctx);
    const from = body.from_date;
    const to = body.to_date;
    if (typeof from !== "string" || typeof to !== "string" || from > to) {
      return { status: 422, body: detail.list("Rango de fechas inválido") };
    }
    const today = localDay(box.clock.now());
    if (to >= today) return { status: 422, body: detail.text("Hoy no está permitido") };
    area.backfills.push(body);
    const count = Math.round((Date.parse(to) - Date.parse(from)) / DAY) + 1;
    return { body: { queued_count: count } };
  });
}
