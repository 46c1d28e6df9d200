// The organiser's routes: the counters of what waits for the user, the calendar's events and the
// items of "Mis cosas" per profile, with the undo of each browser tab's last item action (keyed on
// the `session_id` its writes carry) and of the items the assistant noted from the chat. Every
// item change is announced on the profile's notifications sockets as `item_changed`.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { bodyOf } from "./shell";

/** What GET pendings/conteo answers; tests set any value, numbers or not, to see it read. */
export interface PendingCountsState {
  pendientes: unknown;
  perdidos: unknown;
}

const counts = new WeakMap<FakeBox, PendingCountsState>();

/** The counters of one fake box, for a test to change. */
export function pendingCounts(box: FakeBox): PendingCountsState {
  let state = counts.get(box);
  if (!state) {
    state = { pendientes: 0, perdidos: 0 };
    counts.set(box, state);
  }
  return state;
}

export type FakeEvent = Record<string, unknown> & { id: string };
export type FakeItem = Record<string, unknown> & {
  id: number;
  kind: string;
  parent_id: number | null;
  sort_index: number;
  completed_at: string | null;
};
export type FakeSuggestion = { id: string; kind: string; payload: Record<string, unknown> };

/** The organiser's data and knobs of one fake box. */
export interface OrganiserState {
  events: Map<string, FakeEvent[]>;
  items: Map<string, FakeItem[]>;
  suggestions: Map<string, FakeSuggestion[]>;
  /** The undo steps of each session id, newest last, each with the moment of its change. */
  undo: Map<string, { at: number; run: () => void }[]>;
  /** When each item the assistant noted was noted, on the same count as `undo`'s steps. */
  notedAt: Map<string | number, number>;
  changes: number;
  /** The items each profile's assistant noted from the chat, oldest first. */
  noted: Map<string, (string | number)[]>;
  /** While true PATCH events/{id} answers 405, as a box too old to change events. */
  refuseEventChanges: boolean;
  nextId: number;
}

const organisers = new WeakMap<FakeBox, OrganiserState>();

export function organiser(box: FakeBox): OrganiserState {
  let state = organisers.get(box);
  if (!state) {
    state = {
      events: new Map(),
      items: new Map(),
      suggestions: new Map(),
      undo: new Map(),
      noted: new Map(),
      notedAt: new Map(),
      changes: 0,
      refuseEventChanges: false,
      nextId: 1,
    };
    organisers.set(box, state);
  }
  return state;
}

function listOf<T>(map: Map<string, T[]>, key: string): T[] {
  let list = map.get(key);
  if (!list) {
    list = [];
    map.set(key, list);
  }
  return list;
}

/** The items each profile had noted, oldest first: what POST items/undo takes back, newest first. */
export function notedItems(box: FakeBox, profileId: string): (string | number)[] {
  return listOf(organiser(box).noted, profileId);
}

const nowIso = (box: FakeBox) => new Date(box.clock.now()).toISOString();

/** Puts an event into a profile's calendar as the box would have made it. */
export function seedEvent(box: FakeBox, profileId: string, fields: Record<string, unknown>) {
  const state = organiser(box);
  const event: FakeEvent = {
    type: "task",
    title: "",
    description: "",
    time: "09:00",
    recurrence: "once",
    enabled: true,
    notifyApp: true,
    notifyVoice: false,
    notifyTelegram: false,
    createdAt: nowIso(box),
    ...fields,
    id: `ev-${state.nextId++}`,
  };
  listOf(state.events, profileId).push(event);
  return event;
}

/** Puts an item into a profile's store; for a list element give `parent_id`. */
export function seedItem(box: FakeBox, profileId: string, fields: Record<string, unknown>) {
  const state = organiser(box);
  const at = nowIso(box);
  const items = listOf(state.items, profileId);
  const parent = typeof fields.parent_id === "number" ? fields.parent_id : null;
  const siblings = items.filter((i) => i.parent_id === parent && parent !== null);
  const item: FakeItem = {
    kind: parent !== null ? "list_item" : "note",
    title: "",
    body: "",
    due_at: null,
    tags: [],
    metadata: {},
    created_at: at,
    updated_at: at,
    ...fields,
    completed_at: typeof fields.completed_at === "string" ? fields.completed_at : null,
    parent_id: parent,
    sort_index: typeof fields.sort_index === "number" ? fields.sort_index : siblings.length,
    id: state.nextId++,
  };
  items.push(item);
  return item;
}

export function seedSuggestion(box: FakeBox, profileId: string, suggestion: FakeSuggestion) {
  listOf(organiser(box).suggestions, profileId).push(suggestion);
}

/** Notes an item for the assistant from the chat: it joins the store and the chat's undo. */
export function noteFromChat(box: FakeBox, profileId: string, title: string): number {
  const item = seedItem(box, profileId, { kind: "note", title });
  const state = organiser(box);
  notedItems(box, profileId).push(item.id);
  state.notedAt.set(item.id, (state.changes += 1));
  box.notify(
    { type: "item_changed", op: "item_created", item: { id: item.id, kind: "note" } },
    profileId,
  );
  return item.id;
}

// ---- events ------------------------------------------------------------------------------------

const EVENT_FIELDS = [
  "type",
  "title",
  "description",
  "time",
  "recurrence",
  "enabled",
  "date",
  "weekDays",
  "monthDay",
  "remindBefore",
  "notifyApp",
  "notifyVoice",
  "notifyTelegram",
];

function installEventRoutes(box: FakeBox): void {
  const state = organiser(box);
  const user = (ctx: RequestContext) => requireUser(ctx);

  box.route("GET", "events/", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: listOf(state.events, claims.sub) };
  });

  box.route("POST", "events/", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    if (
      typeof body.title !== "string" ||
      body.title.trim() === "" ||
      typeof body.time !== "string"
    ) {
      return { status: 422, body: detail.list("title y time requeridos") };
    }
    const fields = Object.fromEntries(
      EVENT_FIELDS.filter((k) => k in body).map((k) => [k, body[k]]),
    );
    return { body: seedEvent(box, claims.sub, fields) };
  });

  const owned = (ctx: RequestContext): Answer | { list: FakeEvent[]; at: number } => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const list = listOf(state.events, claims.sub);
    const at = list.findIndex((e) => e.id === ctx.params.id);
    if (at < 0) return { status: 404, body: detail.text("Evento no encontrado") };
    return { list, at };
  };

  box.route("PATCH", "events/:id", (ctx) => {
    if (state.refuseEventChanges) return { status: 405, body: detail.text("Method Not Allowed") };
    const found = owned(ctx);
    if (!("list" in found)) return found;
    const body = bodyOf(ctx);
    const event = found.list[found.at];
    for (const key of EVENT_FIELDS) if (key in body) event[key] = body[key];
    return { body: event };
  });

  box.route("DELETE", "events/:id", (ctx) => {
    const found = owned(ctx);
    if (!("list" in found)) return found;
    found.list.splice(found.at, 1);
    return { body: { status: "deleted" } };
  });
}

// ---- items -------------------------------------------------------------------------------------

const ITEM_FIELDS = ["kind", "title", "body", "due_at", "tags", "metadata", "sort_index"];
const KINDS = ["note", "list", "list_item", "task", "reminder", "quote", "poem", "link"];

function installItemRoutes(box: FakeBox): void {
  const state = organiser(box);

  const announce = (profileId: string, op: string, item: FakeItem | null) =>
    box.notify(
      { type: "item_changed", op, item: item ? { id: item.id, kind: item.kind } : {} },
      profileId,
    );

  function shown(items: FakeItem[], item: FakeItem) {
    const children = items
      .filter((c) => c.parent_id === item.id)
      .sort((a, b) => a.sort_index - b.sort_index);
    return item.kind === "list" ? { ...item, children, children_count: children.length } : item;
  }

  // Each write of a tab that names its session can be undone from that tab, newest first.
  const remember = (ctx: RequestContext, step: () => void) => {
    const session = ctx.query.get("session_id");
    if (session) listOf(state.undo, session).push({ at: (state.changes += 1), run: step });
  };

  type Found = { claims: { sub: string }; items: FakeItem[]; item: FakeItem };
  const find = (ctx: RequestContext): Answer | Found => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const items = listOf(state.items, claims.sub);
    const item = items.find((i) => String(i.id) === ctx.params.id);
    if (!item) return { status: 404, body: detail.text("Elemento no encontrado") };
    return { claims, items, item };
  };
  const isFound = (value: Answer | Found): value is Found => "item" in value;

  box.route("GET", "items/", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const items = listOf(state.items, claims.sub);
    const q = ctx.query;
    const wantCompleted = q.get("completed");
    const limit = Number(q.get("limit") ?? 100);
    const picked = items.filter((i) => {
      if (q.has("kind") && i.kind !== q.get("kind")) return false;
      if (q.has("parent_id") && String(i.parent_id) !== q.get("parent_id")) return false;
      if (!q.has("parent_id") && !q.has("kind") && i.parent_id !== null) return false;
      const title = q.get("title_contains");
      if (title && !String(i.title).toLowerCase().includes(title.toLowerCase())) return false;
      const tag = q.get("tag");
      if (tag && !(Array.isArray(i.tags) && i.tags.includes(tag))) return false;
      if (wantCompleted === "true" && i.completed_at === null) return false;
      if (wantCompleted === "false" && i.completed_at !== null) return false;
      if (q.get("archived") === "true") return false;
      const due = typeof i.due_at === "string" ? i.due_at : null;
      if (q.has("due_before") && (!due || due >= String(q.get("due_before")))) return false;
      if (q.has("due_after") && (!due || due <= String(q.get("due_after")))) return false;
      return true;
    });
    return { body: { items: picked.slice(0, limit).map((i) => shown(items, i)) } };
  });

  box.route("POST", "items/", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    if (typeof body.kind !== "string" || !KINDS.includes(body.kind)) {
      return { status: 422, body: detail.list("kind no válido") };
    }
    const items = listOf(state.items, claims.sub);
    const same = items.find(
      (i) => i.parent_id === null && i.kind === body.kind && i.title === body.title,
    );
    if (same && body.title) return { body: { item: shown(items, same), status: "duplicate" } };
    const fields = Object.fromEntries(
      ITEM_FIELDS.filter((k) => k in body).map((k) => [k, body[k]]),
    );
    const item = seedItem(box, claims.sub, { ...fields, source: body.source });
    remember(ctx, () => removeItem(items, item.id));
    announce(claims.sub, "item_created", item);
    return { body: { item: shown(items, item), status: "created" } };
  });

  box.route("POST", "items/:id/children", (ctx) => {
    const found = find(ctx);
    if (!isFound(found)) return found;
    const body = bodyOf(ctx);
    const text = body.text;
    if (typeof text !== "string" || text.trim() === "") {
      return { status: 422, body: detail.list("text requerido") };
    }
    const { items, item, claims } = found;
    const same = items.find(
      (c) => c.parent_id === item.id && String(c.title).toLowerCase() === text.toLowerCase(),
    );
    if (same) return { body: { item: same, status: "duplicate" } };
    const last = Math.max(
      -1,
      ...items.filter((c) => c.parent_id === item.id).map((c) => c.sort_index),
    );
    const child = seedItem(box, claims.sub, {
      kind: "list_item",
      title: text,
      parent_id: item.id,
      sort_index: last + 1,
      metadata: "qty" in body ? { qty: body.qty, unit: body.unit } : {},
    });
    remember(ctx, () => removeItem(items, child.id));
    announce(claims.sub, "item_created", child);
    return { body: { item: child, status: "created" } };
  });

  for (const [action, done] of [
    ["complete", true],
    ["uncomplete", false],
  ] as const) {
    box.route("POST", `items/:id/${action}`, (ctx) => {
      const found = find(ctx);
      if (!isFound(found)) return found;
      const { item, claims } = found;
      const before = item.completed_at;
      item.completed_at = done ? (before ?? nowIso(box)) : null;
      remember(ctx, () => (item.completed_at = before));
      announce(claims.sub, "item_updated", item);
      return { body: item };
    });
  }

  box.route("PATCH", "items/:id", (ctx) => {
    const found = find(ctx);
    if (!isFound(found)) return found;
    const { item, claims } = found;
    const body = bodyOf(ctx);
    const before = { ...item };
    for (const key of ITEM_FIELDS) if (key in body && key !== "kind") item[key] = body[key];
    item.updated_at = nowIso(box);
    remember(ctx, () => Object.assign(item, before));
    announce(claims.sub, "item_updated", item);
    return { body: item };
  });

  box.route("DELETE", "items/:id", (ctx) => {
    const found = find(ctx);
    if (!isFound(found)) return found;
    const { items, item, claims } = found;
    const gone = removeItem(items, item.id);
    remember(ctx, () => items.push(...gone));
    announce(claims.sub, "item_deleted", item);
    return { body: { status: "deleted" } };
  });

  box.route("POST", "items/undo", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const session = bodyOf(ctx).session_id;
    if (typeof session !== "string" || session === "") {
      return { status: 422, body: detail.list("session_id requerido") };
    }
    // The chat's noted items are the assistant's, made outside any tab's session: the newest of
    // them and of the session's own changes is undone first.
    const steps = listOf(state.undo, session);
    const noted = notedItems(box, claims.sub);
    const step = steps.at(-1);
    const lastNoted = noted.at(-1);
    const notedWhen = lastNoted === undefined ? -1 : (state.notedAt.get(lastNoted) ?? 0);
    if (step && step.at > notedWhen) {
      steps.pop();
      step.run();
      announce(claims.sub, "item_undone", null);
      return { body: { status: "ok" } };
    }
    if (lastNoted === undefined) return { body: { status: "nothing_to_undo" } };
    noted.pop();
    removeItem(listOf(state.items, claims.sub), lastNoted);
    announce(claims.sub, "item_deleted", null);
    return { body: { status: "ok", id: lastNoted } };
  });

  box.route("GET", "items/recommendations", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { items: listOf(state.suggestions, claims.sub) } };
  });

  box.route("POST", "items/recommendations/:id/decide", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const action = bodyOf(ctx).action;
    if (action !== "accept" && action !== "snooze" && action !== "dismiss") {
      return { status: 422, body: detail.list("action no válida") };
    }
    const list = listOf(state.suggestions, claims.sub);
    const at = list.findIndex((s) => s.id === ctx.params.id);
    if (at < 0) return { status: 404, body: detail.text("Sugerencia no encontrada") };
    const [suggestion] = list.splice(at, 1);
    const agent = suggestion.payload.agent_name;
    return {
      body:
        action === "accept" && typeof agent === "string"
          ? { status: "accepted", agent: { name: agent } }
          : { status: action },
    };
  });
}

/** Takes an item and its elements out of the store; gives what it took. */
function removeItem(items: FakeItem[], id: number | string): FakeItem[] {
  const gone = items.filter((i) => i.id === id || i.parent_id === id);
  for (const item of gone) items.splice(items.indexOf(item), 1);
  return gone;
}

export function installOrganiserRoutes(box: FakeBox): void {
  installEventRoutes(box);
  installItemRoutes(box);
  installPlannerRoutes(box);

  // Pending items and missed messages are an owner's and an administrator's, as on the box.
  box.route("GET", "pendings/conteo", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const profile = box.state.profiles.find((p) => p.id === claims.sub);
    if (profile?.workspace_role !== "owner" && profile?.workspace_role !== "admin") {
      return { status: 403, body: detail.text("No tienes acceso a los pendientes") };
    }
    return { body: { ...pendingCounts(box) } };
  });
}

// ---- alarms, pending items, the daily briefing and workspace tasks ------------------------------

export type FakeAlarm = {
  id: string;
  label: string;
  scheduled_at: string;
  rrule: string | null;
  is_active: boolean;
  snoozed_until: string | null;
  with_briefing: boolean;
  /** How many minutes "Posponer" offers when it rings; null sends no `snooze_minutes`. */
  snooze_minutes: number | null;
  briefing?: string;
};

export type FakePending = Record<string, unknown> & { id: string; source: string; title: string };

export interface BriefingState {
  /** The stored record, with keys that no screen shows kept as the box keeps them. */
  settings: Record<string, unknown>;
  /** While true GET briefing/settings answers 500. */
  failLoad: boolean;
  /** The `cooldown_seconds` run-now answers; null leaves it out. */
  cooldownSeconds: number | null;
  lastRun: Record<string, unknown> | null;
  previewText: string;
  tts: Record<string, unknown>;
  pipeline: Record<string, unknown>;
}

export type FakeTask = Record<string, unknown> & {
  id: string;
  status: string;
  assigned_to_id: string;
  boss_id: string;
};

/** The alarms, inbox, briefing and workspace of one fake box, for a test to read or change. */
export interface PlannerState {
  alarms: Map<string, FakeAlarm[]>;
  pendings: Map<string, FakePending[]>;
  /** Each token's restore step; only the newest token of a profile still restores. */
  pendingUndo: Map<string, { token: string; run: () => void } | null>;
  /** The ids each POST pendings/resolve covered, oldest first. */
  resolved: { scope: unknown; ids: string[] }[];
  health: Record<string, unknown>;
  briefing: BriefingState;
  tasks: FakeTask[];
  snapshots: Map<string, string[]>;
  restored: { task: string; snap: string }[];
  notifications: Map<string, Record<string, unknown>[]>;
  workspaceBriefing: string;
  nextId: number;
}

const planners = new WeakMap<FakeBox, PlannerState>();

export const DEFAULT_BRIEFING_RECORD = {
  enabled: true,
  triggers: {
    on_greeting: { enabled: true, channels: ["voice", "text", "telegram"] },
    on_arrival: { enabled: true, channels: ["voice"] },
    scheduled: { enabled: false, hour: 9, minute: 0, channels: ["telegram"] },
  },
  // gmail and whatsapp belong to the other design's section: a save must bring them back.
  content: {
    agenda: true,
    tasks: true,
    items: true,
    nce_insights: false,
    weather: false,
    gmail: true,
    whatsapp: false,
  },
  quiet_hours: { enabled: false, start: "22:00", end: "07:00" },
  style: "standard",
  version: 1,
};

export function planner(box: FakeBox): PlannerState {
  let state = planners.get(box);
  if (!state) {
    state = {
      alarms: new Map(),
      pendings: new Map(),
      pendingUndo: new Map(),
      resolved: [],
      health: {
        acciones: 0,
        pct_descartados: 0,
        pct_falsos_positivos: 0,
        caducados: 0,
        antiguedad_media_dias: null,
      },
      briefing: {
        settings: structuredClone(DEFAULT_BRIEFING_RECORD),
        failLoad: false,
        cooldownSeconds: 60,
        lastRun: null,
        previewText: "Hoy tienes dentista a las 17:00 y dos pendientes.",
        tts: { status: "up", engine: "kokoro" },
        pipeline: {
          overall: "ok",
          tts: { status: "up", engine: "kokoro", last_seen: null },
          telegram_bot: { status: "up", bots_active: 1, last_seen: null },
          beat: { status: "up", last_tick: null },
        },
      },
      tasks: [],
      snapshots: new Map(),
      restored: [],
      notifications: new Map(),
      workspaceBriefing: "",
      nextId: 1,
    };
    planners.set(box, state);
  }
  return state;
}

const MINUTE_MS = 60_000;

/** Reads the few sentences the fake box understands; null for any other. */
export function alarmTime(sentence: string, now: number): number | null {
  const text = sentence.trim().toLowerCase();
  const inMinutes = /^en (\d+) minutos?$/.exec(text);
  if (inMinutes) return now + Number(inMinutes[1]) * MINUTE_MS;
  const tomorrow = /^mañana a las (\d{1,2})$/.exec(text);
  if (tomorrow && Number(tomorrow[1]) < 24) {
    const day = new Date(now);
    return new Date(
      day.getFullYear(),
      day.getMonth(),
      day.getDate() + 1,
      Number(tomorrow[1]),
    ).getTime();
  }
  return null;
}

/** Puts an alarm into a profile's list as the box would have made it. */
export function seedAlarm(box: FakeBox, profileId: string, fields: Partial<FakeAlarm>): FakeAlarm {
  const state = planner(box);
  const alarm: FakeAlarm = {
    label: "Alarma",
    scheduled_at: nowIso(box),
    rrule: null,
    is_active: true,
    snoozed_until: null,
    with_briefing: false,
    snooze_minutes: 5,
    ...fields,
    id: `al-${state.nextId++}`,
  };
  listOf(state.alarms, profileId).push(alarm);
  return alarm;
}

/** The `alarm_fired` notification of an alarm ringing now. */
export function alarmFired(box: FakeBox, alarm: FakeAlarm): Record<string, unknown> {
  return {
    type: "alarm_fired",
    alarm_id: alarm.id,
    label: alarm.label,
    created_at: nowIso(box),
    ...(alarm.briefing ? { briefing: alarm.briefing } : {}),
    ...(alarm.snooze_minutes === null ? {} : { snooze_minutes: alarm.snooze_minutes }),
  };
}

/**
 * Rings every active alarm whose time (or snooze) has come on the box's clock: each is announced
 * once as `alarm_fired` on its profile's sockets and then switched off, until a snooze brings it
 * back. `make run` calls this every second; tests call it after moving the clock.
 */
export function ringDueAlarms(box: FakeBox): FakeAlarm[] {
  const rung: FakeAlarm[] = [];
  const now = box.clock.now();
  for (const [profileId, alarms] of planner(box).alarms) {
    for (const alarm of alarms) {
      const due = Date.parse(alarm.snoozed_until ?? alarm.scheduled_at);
      if (!alarm.is_active || Number.isNaN(due) || due > now) continue;
      alarm.is_active = false;
      alarm.snoozed_until = null;
      box.notify(alarmFired(box, alarm), profileId);
      rung.push(alarm);
    }
  }
  return rung;
}

/** Puts a pending item into a profile's inbox. */
export function seedPending(box: FakeBox, profileId: string, fields: Record<string, unknown>) {
  const state = planner(box);
  const item: FakePending = {
    title: "",
    source: "item",
    kind: "task",
    who: "",
    when_at: null,
    created_at: nowIso(box),
    meta: {},
    ...fields,
    id: `pe-${state.nextId++}`,
  };
  listOf(state.pendings, profileId).push(item);
  return item;
}

/** Puts a workspace task between two profiles. */
export function seedTask(
  box: FakeBox,
  fields: Partial<FakeTask> & { assigned_to_id: string; boss_id: string },
): FakeTask {
  const state = planner(box);
  const name = (id: string) => box.state.profiles.find((p) => p.id === id)?.name ?? null;
  const task: FakeTask = {
    title: "",
    description: "",
    status: "pending",
    assignee_name: name(fields.assigned_to_id),
    boss_name: name(fields.boss_id),
    created_at: nowIso(box),
    ...fields,
    id: `tk-${state.nextId++}`,
  };
  state.tasks.push(task);
  return task;
}

function installAlarmRoutes(box: FakeBox, state: PlannerState): void {
  const mine = (ctx: RequestContext) => {
    const claims = requireUser(ctx);
    return isAnswer(claims) ? claims : listOf(state.alarms, claims.sub);
  };
  const find = (ctx: RequestContext): FakeAlarm | Answer => {
    const alarms = mine(ctx);
    if (!Array.isArray(alarms)) return alarms;
    return (
      alarms.find((a) => a.id === ctx.params.id) ?? {
        status: 404,
        body: detail.text("Alarma no encontrada"),
      }
    );
  };
  const shown = (alarm: FakeAlarm) => {
    const { snooze_minutes: minutes, briefing: text, ...seen } = alarm;
    void minutes;
    void text;
    return seen;
  };

  box.route("GET", "alarms", (ctx) => {
    const alarms = mine(ctx);
    if (!Array.isArray(alarms)) return alarms;
    const all = ctx.query.get("active_only") === "false";
    return { body: alarms.filter((a) => all || a.is_active).map(shown) };
  });
  box.route("POST", "alarms", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    const sentence = typeof body.natural_language === "string" ? body.natural_language : "";
    const at = alarmTime(sentence, box.clock.now());
    if (at === null) {
      return { status: 422, body: detail.text(`No entendí cuándo debe sonar: «${sentence}»`) };
    }
    const label = typeof body.label === "string" && body.label ? body.label : "Alarma";
    // A short alarm offers a one-minute snooze, so the demo rings again soon.
    const alarm = seedAlarm(box, claims.sub, {
      label,
      scheduled_at: new Date(at).toISOString(),
      snooze_minutes: 1,
    });
    return { status: 201, body: shown(alarm) };
  });
  box.route("PUT", "alarms/:id", (ctx) => {
    const alarm = find(ctx);
    if (!("id" in alarm)) return alarm;
    const active = bodyOf(ctx).is_active;
    if (typeof active !== "boolean") return { status: 422, body: detail.list("is_active") };
    alarm.is_active = active;
    return { body: shown(alarm) };
  });
  box.route("DELETE", "alarms/:id", (ctx) => {
    const alarm = find(ctx);
    if (!("id" in alarm)) return alarm;
    const list = mine(ctx) as FakeAlarm[];
    list.splice(list.indexOf(alarm), 1);
    return { body: { status: "deleted" } };
  });
  box.route("POST", "alarms/:id/snooze", (ctx) => {
    const alarm = find(ctx);
    if (!("id" in alarm)) return alarm;
    const minutes = bodyOf(ctx).minutes;
    if (typeof minutes !== "number" || minutes <= 0) {
      return { status: 422, body: detail.list("minutes") };
    }
    alarm.is_active = true;
    alarm.snoozed_until = new Date(box.clock.now() + minutes * MINUTE_MS).toISOString();
    return { body: shown(alarm) };
  });
  box.route("POST", "alarms/:id/dismiss", (ctx) => {
    const alarm = find(ctx);
    if (!("id" in alarm)) return alarm;
    alarm.is_active = false;
    alarm.snoozed_until = null;
    return { body: shown(alarm) };
  });
}

function installPendingRoutes(box: FakeBox, state: PlannerState): void {
  const inbox = (ctx: RequestContext): { profile: string; list: FakePending[] } | Answer => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { profile: claims.sub, list: listOf(state.pendings, claims.sub) };
  };
  // Taking items out hands back a token; a later action makes every older token stale.
  const takeOut = (profile: string, list: FakePending[], ids: string[]) => {
    const gone = list.filter((p) => ids.includes(p.id));
    for (const item of gone) list.splice(list.indexOf(item), 1);
    const token = `undo-${state.nextId++}`;
    state.pendingUndo.set(profile, { token, run: () => list.push(...gone) });
    return { token, count: gone.length };
  };

  box.route("GET", "pendings", (ctx) => {
    const mine = inbox(ctx);
    if (!("list" in mine)) return mine;
    const { list } = mine;
    const limit = Number(ctx.query.get("limit") ?? 200);
    return { body: { pendings: list.slice(0, limit) } };
  });
  box.route("GET", "pendings/salud", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { ...state.health } };
  });
  for (const action of ["acted", "dismissed", "snooze"] as const) {
    box.route("POST", `pendings/:id/${action}`, (ctx) => {
      const mine = inbox(ctx);
      if (!("list" in mine)) return mine;
      if (!mine.list.some((p) => p.id === ctx.params.id)) {
        return { status: 404, body: detail.text("Ese pendiente ya no está") };
      }
      const { token } = takeOut(mine.profile, mine.list, [ctx.params.id]);
      if (action !== "snooze") return { body: { undo_token: token } };
      const now = new Date(box.clock.now());
      const until = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9);
      return { body: { undo_token: token, until: until.toISOString() } };
    });
  }
  box.route("POST", "pendings/resolve", (ctx) => {
    const mine = inbox(ctx);
    if (!("list" in mine)) return mine;
    const body = bodyOf(ctx);
    let ids: string[];
    if (body.scope === "ids" && Array.isArray(body.ids)) {
      ids = body.ids.filter((id): id is string => typeof id === "string");
    } else if (body.scope === "all") {
      ids = mine.list
        .filter((p) => body.source === undefined || p.source === body.source)
        .map((p) => p.id);
    } else {
      return { status: 422, body: detail.list("scope") };
    }
    state.resolved.push({ scope: body.scope, ids });
    const { token, count } = takeOut(mine.profile, mine.list, ids);
    const spoken = count === 1 ? "Atendí uno." : `Atendí ${count}.`;
    return { body: { count, undo_token: token, spoken: `${spoken} Di «deshacer» si no era eso.` } };
  });
  // With a token (v3) only the newest one restores; without a body (classic) the newest step does.
  box.route("POST", "pendings/undo", (ctx) => {
    const mine = inbox(ctx);
    if (!("list" in mine)) return mine;
    const step = state.pendingUndo.get(mine.profile) ?? null;
    const token = bodyOf(ctx).token;
    if (!step || (token !== undefined && token !== step.token)) {
      return { body: { restored: false, spoken: "No hay nada que deshacer." } };
    }
    state.pendingUndo.set(mine.profile, null);
    step.run();
    return { body: { restored: true, spoken: "Listo, lo regresé." } };
  });
}

function installBriefingRoutes(box: FakeBox, state: PlannerState): void {
  const briefing = state.briefing;
  let lastRunAt = -Infinity;
  const user = (ctx: RequestContext) => requireUser(ctx);

  box.route("GET", "briefing/settings", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    if (briefing.failLoad)
      return { status: 500, body: detail.text("No pude leer la configuración") };
    return { body: structuredClone(briefing.settings) };
  });
  box.route("PUT", "briefing/settings", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    if (typeof body.enabled !== "boolean" || typeof body.triggers !== "object") {
      return { status: 422, body: detail.list("configuración incompleta") };
    }
    briefing.settings = structuredClone(body);
    return { body: structuredClone(briefing.settings) };
  });
  box.route("POST", "briefing/preview", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { text: briefing.previewText } };
  });
  box.route("GET", "briefing/last-run", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { run: briefing.lastRun } };
  });
  box.route("GET", "briefing/tts-health", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { ...briefing.tts } };
  });
  box.route("GET", "briefing/pipeline-health", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: structuredClone(briefing.pipeline) };
  });
  box.route("POST", "briefing/run-now", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const now = box.clock.now();
    const wait = (briefing.cooldownSeconds ?? 60) * 1000;
    if (now - lastRunAt < wait) {
      return { status: 429, body: detail.text("El briefing se acaba de generar; espera un poco") };
    }
    lastRunAt = now;
    briefing.lastRun = {
      created_at: new Date(now).toISOString(),
      manual_retrigger: true,
      delivery_status: {
        voice: { status: "ok" },
        web: { status: "ok" },
        telegram: { status: "pending" },
      },
      content_preview: briefing.previewText,
    };
    return {
      body: briefing.cooldownSeconds === null ? {} : { cooldown_seconds: briefing.cooldownSeconds },
    };
  });
}

function installWorkspaceRoutes(box: FakeBox, state: PlannerState): void {
  const task = (ctx: RequestContext, claims: { sub: string }): FakeTask | Answer =>
    state.tasks.find(
      (t) =>
        t.id === ctx.params.id && (t.assigned_to_id === claims.sub || t.boss_id === claims.sub),
    ) ?? { status: 404, body: detail.text("Tarea no encontrada") };

  box.route("GET", "workspace/notifications", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: listOf(state.notifications, claims.sub) };
  });
  box.route("POST", "workspace/notifications/:id/read", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = listOf(state.notifications, claims.sub).find(
      (n) => String(n.id) === ctx.params.id,
    );
    if (found) found.read_at = nowIso(box);
    return { body: { status: "ok" } };
  });
  box.route("GET", "workspace/briefing", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { briefing: state.workspaceBriefing } };
  });
  box.route("GET", "workspace/tasks", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return {
      body: {
        assigned: state.tasks.filter((t) => t.assigned_to_id === claims.sub),
        delegated: state.tasks.filter((t) => t.boss_id === claims.sub),
      },
    };
  });
  box.route("POST", "workspace/tasks", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const me = box.state.profiles.find((p) => p.id === claims.sub);
    if (me?.role !== "admin") {
      return { status: 403, body: detail.text("Solo el administrador delega tareas") };
    }
    const body = bodyOf(ctx);
    const to = box.state.profiles.find((p) => p.id === body.assigned_to_id);
    if (!to || typeof body.title !== "string" || body.title.trim() === "") {
      return { status: 422, body: detail.text("Usuario o título no válidos") };
    }
    const made = seedTask(box, {
      assigned_to_id: to.id,
      boss_id: claims.sub,
      title: body.title,
      description: typeof body.description === "string" ? body.description : "",
    });
    box.notify(
      {
        type: "task_assigned",
        id: `n-${state.nextId++}`,
        content: made.title,
        sender_name: me.name,
      },
      to.id,
    );
    return { status: 201, body: made };
  });
  box.route("POST", "workspace/tasks/:id/initialize", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = task(ctx, claims);
    if (!("id" in found)) return found;
    found.status = "in_progress";
    return { body: { status: "ok" } };
  });
  box.route("POST", "workspace/tasks/:id/index", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = task(ctx, claims);
    if (!("id" in found)) return found;
    return { body: { status: "ok" } };
  });
  box.route("POST", "workspace/tasks/:id/snapshot", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = task(ctx, claims);
    if (!("id" in found)) return found;
    const message = String(bodyOf(ctx).message ?? "").trim();
    const at = new Date(box.clock.now()).toISOString().replace(/[-:]/g, "");
    const name = `${at.slice(0, 8)}_${at.slice(9, 15)}_${message.replace(/ /g, "_")}`;
    listOf(state.snapshots, ctx.params.id).push(name);
    return { body: { status: "ok", name } };
  });
  box.route("GET", "workspace/tasks/:id/snapshots", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = task(ctx, claims);
    if (!("id" in found)) return found;
    return { body: { snapshots: [...listOf(state.snapshots, ctx.params.id)].reverse() } };
  });
  box.route("POST", "workspace/tasks/:id/restore", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = task(ctx, claims);
    if (!("id" in found)) return found;
    const snap = ctx.query.get("snap_name") ?? "";
    if (!listOf(state.snapshots, ctx.params.id).includes(snap)) {
      return { status: 404, body: detail.text("Versión no encontrada") };
    }
    state.restored.push({ task: ctx.params.id, snap });
    return { body: { status: "ok" } };
  });
  box.route("POST", "workspace/share", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { status: "ok" } };
  });
}

/** The alarms, inbox, briefing and workspace routes, over `planner(box)`. */
export function installPlannerRoutes(box: FakeBox): void {
  const state = planner(box);
  installAlarmRoutes(box, state);
  installPendingRoutes(box, state);
  installBriefingRoutes(box, state);
  installWorkspaceRoutes(box, state);
}
