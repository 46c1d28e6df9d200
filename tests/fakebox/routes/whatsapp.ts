// The box's WhatsApp numbers and the missed-message signals: numbers linked by QR or pairing code
// over a live event stream (its QR written in cut chunks after a block that is not JSON, its events
// seconds apart, every open stream counted), contacts, roles, groups and alias, business templates,
// and signals with draft, reply, snooze, resolve and one-step undo.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { pendingCounts } from "./organiser";
import { bodyOf } from "./shell";

export interface FakeNumber {
  id: string;
  name: string;
  business_name: string | null;
  status: string;
  paused: boolean;
  is_active: boolean;
  mode: string;
  account_kind: string;
  autonomy_level: number;
  autonomy_max: number;
  scoped_topics: unknown[];
  phone_number: string | null;
  vertical_id: string | null;
  config: Record<string, unknown>;
  contacts: { chat_jid: string; contact_name: string | null; role: string }[];
  groups: { chat_jid: string; name: string; mode: string }[];
  alias: string[];
  /** The phone a pairing code was asked for, until the stream hands the code out. */
  pairingPhone: string | null;
  tests: string[];
}

export interface FakeSignal {
  id: string;
  kind: string;
  who: string;
  summary: string;
  when_at: string | null;
  conflict: { title: string; time: string } | null;
  status: "new" | "surfaced" | "acted" | "dismissed" | "snoozed" | "scheduled" | "replied";
  /** Other things of the same chat, shown as context. */
  context?: string[];
}

export interface WhatsAppControls {
  numbers: FakeNumber[];
  signals: FakeSignal[];
  /** How long after the code or QR showed the phone "links" by itself; null never. */
  autoLinkMs: number | null;
  /** How long a stream waits for the phone before it says "timeout"; null never. */
  timeoutMs: number | null;
  /** Pause between a stream's events. */
  eventGapMs: number;
  /** The pairing code's lifetime that pairing-status gives. */
  codeTtl: number;
  /** The streams the box ever opened, and how many were open at the most at once. */
  streamsOpened: number;
  maxOpenStreams: number;
  /** The last change's statuses, for undo. */
  undo: { id: string; status: FakeSignal["status"] }[] | null;
  nextId: number;
}

const controls = new WeakMap<FakeBox, WhatsAppControls>();

export function whatsappControls(box: FakeBox): WhatsAppControls {
  let state = controls.get(box);
  if (!state) {
    state = {
      numbers: [],
      signals: [],
      autoLinkMs: 3_000,
      timeoutMs: 120_000,
      eventGapMs: 1_000,
      codeTtl: 160,
      streamsOpened: 0,
      maxOpenStreams: 0,
      undo: null,
      nextId: 1,
    };
    controls.set(box, state);
  }
  return state;
}

const QR_PATH = /^\/api\/v1\/integrations\/whatsapp\/[^/]+\/qr$/;

/** Streams still open: asked for, not finished and not left by the client. */
export const openStreams = (box: FakeBox) =>
  box.log.filter(
    (r) => r.method === "GET" && QR_PATH.test(r.path) && r.status === 0 && !r.closedEarly,
  ).length;

export function seedNumber(box: FakeBox, fields: Partial<FakeNumber> = {}): FakeNumber {
  const wa = whatsappControls(box);
  const number: FakeNumber = {
    id: `wa-${wa.nextId++}`,
    name: "WhatsApp",
    business_name: null,
    status: "pending",
    paused: false,
    is_active: true,
    mode: "baileys",
    account_kind: "personal",
    autonomy_level: 1,
    autonomy_max: 3,
    scoped_topics: [],
    phone_number: null,
    vertical_id: null,
    config: {},
    contacts: [],
    groups: [],
    alias: [],
    pairingPhone: null,
    tests: [],
    ...fields,
  };
  wa.numbers.push(number);
  return number;
}

export function seedSignal(box: FakeBox, fields: Partial<FakeSignal> = {}): FakeSignal {
  const wa = whatsappControls(box);
  const signal: FakeSignal = {
    id: `sig-${wa.nextId++}`,
    kind: "info",
    who: "alguien",
    summary: "",
    when_at: null,
    conflict: null,
    status: "new",
    ...fields,
  };
  wa.signals.push(signal);
  countOpen(box);
  return signal;
}

const isOpen = (s: FakeSignal) => s.status === "new" || s.status === "surfaced";

function countOpen(box: FakeBox) {
  pendingCounts(box).perdidos = whatsappControls(box).signals.filter(isOpen).length;
}

/** What the box tells about a number: its stored fields, none of the fake's own. */
function shown(n: FakeNumber): Record<string, unknown> {
  return {
    id: n.id,
    name: n.name,
    business_name: n.business_name,
    status: n.status,
    paused: n.paused,
    is_active: n.is_active,
    mode: n.mode,
    account_kind: n.account_kind,
    autonomy_level: n.autonomy_level,
    autonomy_max: n.autonomy_max,
    scoped_topics: n.scoped_topics,
    phone_number: n.phone_number,
  };
}

const shownSignal = (s: FakeSignal) => ({
  id: s.id,
  kind: s.kind,
  who: s.who,
  summary: s.summary,
  when_at: s.when_at,
  conflict: s.conflict,
});

export const VERTICAL_TEMPLATES = [
  {
    id: "restaurante",
    label: "Restaurante",
    icon: "Utensils",
    topics: ["menú", "reservaciones", "horarios", "ubicación", "pedidos"].map((name) => ({ name })),
    scope_violation_reply:
      "Soy el asistente de {{business_name}}; solo puedo ayudarte con el menú y reservaciones.",
    business_name_example: "La Fonda de Rosa",
  },
  {
    id: "salon",
    label: "Salón de belleza",
    icon: "Scissors",
    topics: ["citas", "precios", "servicios"].map((name) => ({ name })),
    scope_violation_reply: "Solo atiendo citas y precios del salón.",
    business_name_example: "Estética Lupita",
  },
  {
    id: "clinica",
    label: "Consultorio",
    icon: "Stethoscope",
    topics: ["citas", "horarios", "seguros", "ubicación"].map((name) => ({ name })),
    scope_violation_reply: "En {{business_name}} solo agendo citas; para urgencias llama al 911.",
    business_name_example: "Consultorio Dra. Pérez",
  },
];

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The linking stream of one number: a QR first, a code once asked for, "connected" when linked. */
async function* linkStream(box: FakeBox, number: FakeNumber): AsyncGenerator<string> {
  const wa = whatsappControls(box);
  wa.streamsOpened += 1;
  const started = Date.now();
  let linkAt: number | null = null;
  let qrs = 0;
  const qr = () => `velmora-demo-${number.id}-${++qrs}`;
  await sleep(wa.eventGapMs);
  // A garbage block, then the QR cut in the middle of its field name and of its text.
  const first = qr();
  yield "event: qr\ndata: {no es json\n\n";
  yield "event: qr\nda";
  yield `ta: {"qr":"${first.slice(0, 8)}`;
  yield `${first.slice(8)}"}\n\n`;
  wa.maxOpenStreams = Math.max(wa.maxOpenStreams, openStreams(box));
  if (wa.autoLinkMs !== null && !number.pairingPhone) linkAt = Date.now() + wa.autoLinkMs * 2;
  for (;;) {
    await sleep(Math.min(250, wa.eventGapMs));
    if (!wa.numbers.includes(number)) return;
    if (number.pairingPhone) {
      const phone = number.pairingPhone;
      number.pairingPhone = null;
      await sleep(wa.eventGapMs);
      const code = `VLM${phone.slice(-5)}`.slice(0, 8).toUpperCase();
      yield "event: code\n";
      yield `data: {"code":"${code}"}\n\n`;
      linkAt = wa.autoLinkMs === null ? null : Date.now() + wa.autoLinkMs;
      number.phone_number = phone;
    }
    if (number.status === "connected" || (linkAt !== null && Date.now() >= linkAt)) {
      number.status = "connected";
      if (!number.phone_number) number.phone_number = "5215512340000";
      yield "event: connected\ndata: {}\n\n";
      return;
    }
    if (wa.timeoutMs !== null && Date.now() - started >= wa.timeoutMs) {
      yield "event: timeout\ndata:\n\n";
      return;
    }
    // Keeps the connection busy, so a client that left is noticed.
    yield ": sigo aquí\n\n";
  }
}

export function installWhatsAppRoutes(box: FakeBox): void {
  const wa = whatsappControls(box);
  const user = (ctx: RequestContext) => requireUser(ctx);
  const numberOf = (ctx: RequestContext): { n: FakeNumber } | { refused: Answer } => {
    const claims = user(ctx);
    if (isAnswer(claims)) return { refused: claims };
    const n = wa.numbers.find((x) => x.id === ctx.params.id);
    return n ? { n } : { refused: { status: 404, body: detail.text("Integración no encontrada") } };
  };
  const on = (
    method: string,
    path: string,
    handler: (n: FakeNumber, ctx: RequestContext) => Answer | Promise<Answer>,
  ) =>
    box.route(method, `integrations/whatsapp/:id/${path}`, (ctx) => {
      const found = numberOf(ctx);
      return "refused" in found ? found.refused : handler(found.n, ctx);
    });

  box.route("GET", "integrations/whatsapp", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: wa.numbers.map(shown) };
  });
  box.route("GET", "integrations/whatsapp/vertical-templates", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    return { body: VERTICAL_TEMPLATES };
  });
  box.route("POST", "integrations/whatsapp/baileys", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    if (body.consent_baileys_risk !== true) {
      return { status: 422, body: detail.text("Falta aceptar el riesgo del modo Alpha") };
    }
    const name = typeof body.name === "string" && body.name.trim() ? body.name.trim() : "";
    if (!name) return { status: 422, body: detail.text("Falta el nombre") };
    const kind = body.account_kind === "personal" ? "personal" : "business";
    const number = seedNumber(box, {
      name,
      business_name: typeof body.business_name === "string" ? body.business_name : null,
      vertical_id: typeof body.vertical_id === "string" ? body.vertical_id : null,
      account_kind: kind,
      autonomy_max: kind === "business" ? 4 : 3,
    });
    return { status: 201, body: { id: number.id } };
  });
  box.route("POST", "integrations/whatsapp/setup/complete", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    box.state.businessSetupComplete = true;
    return { body: { ok: true } };
  });

  on("POST", "qr-reconnect", (n) => {
    if (n.status !== "connected") n.status = "pending";
    return { body: { ok: true } };
  });
  on("GET", "qr", (n) => ({
    headers: { "Content-Type": "text/event-stream" },
    chunks: linkStream(box, n),
  }));
  on("POST", "pairing-code", (n, ctx) => {
    const phone = String(bodyOf(ctx).phone ?? "");
    if (!/^\d{10,15}$/.test(phone)) {
      return { status: 422, body: detail.text("Número inválido") };
    }
    n.pairingPhone = phone;
    return { body: { ok: true } };
  });
  on("GET", "pairing-status", () => ({ body: { code_ttl: wa.codeTtl } }));
  for (const action of ["pause", "resume"] as const) {
    on("POST", action, (n) => {
      n.paused = action === "pause";
      return { body: { ok: true } };
    });
  }
  on("PUT", "config", (n, ctx) => {
    const body = bodyOf(ctx);
    if ("autonomy_level" in body) {
      const level = body.autonomy_level;
      if (typeof level !== "number" || level < 0 || level > n.autonomy_max) {
        return { status: 422, body: detail.text("Ese nivel no está permitido para este número") };
      }
      n.autonomy_level = level;
    }
    if (Array.isArray(body.scoped_topics)) n.scoped_topics = body.scoped_topics;
    if (typeof body.business_name === "string") n.business_name = body.business_name;
    n.config = { ...n.config, ...body };
    return { body: { ok: true } };
  });
  box.route("DELETE", "integrations/whatsapp/:id", (ctx) => {
    const found = numberOf(ctx);
    if ("refused" in found) return found.refused;
    wa.numbers = wa.numbers.filter((x) => x !== found.n);
    return { status: 204 };
  });
  on("GET", "contacts", (n) => ({ body: { contacts: n.contacts } }));
  on("PUT", "contact-role", (n, ctx) => {
    const body = bodyOf(ctx);
    const contact = n.contacts.find((c) => c.chat_jid === body.chat_jid);
    if (!contact) return { status: 404, body: detail.text("Contacto no encontrado") };
    if (!["admin", "operator", "viewer"].includes(String(body.role))) {
      return { status: 422, body: detail.text("Rol desconocido") };
    }
    contact.role = String(body.role);
    return { body: { ok: true } };
  });
  on("POST", "test", (n, ctx) => {
    const to = String(bodyOf(ctx).to ?? "").replace(/\D/g, "");
    if (n.status !== "connected")
      return { status: 409, body: detail.text("El número no está conectado") };
    if (to.length < 10) return { status: 422, body: detail.text("Número inválido") };
    n.tests.push(to);
    return { body: { ok: true } };
  });
  on("GET", "groups", (n) => ({ body: { groups: n.groups, alias: n.alias } }));
  on("PUT", "group-mode", (n, ctx) => {
    const body = bodyOf(ctx);
    const group = n.groups.find((g) => g.chat_jid === body.chat_jid);
    if (!group) return { status: 404, body: detail.text("Grupo no encontrado") };
    if (!["off", "avisos", "resumen"].includes(String(body.mode))) {
      return { status: 422, body: detail.text("Modo desconocido") };
    }
    group.mode = String(body.mode);
    return { body: { ok: true } };
  });
  on("PUT", "alias", (n, ctx) => {
    const given = bodyOf(ctx).alias;
    if (!Array.isArray(given))
      return { status: 422, body: detail.text("alias debe ser una lista") };
    // The box keeps each name once and at most eight of them.
    const kept: string[] = [];
    for (const a of given) {
      const name = typeof a === "string" ? a.trim() : "";
      if (name && !kept.some((k) => k.toLowerCase() === name.toLowerCase())) kept.push(name);
    }
    n.alias = kept.slice(0, 8);
    return { body: { alias: n.alias } };
  });

  // ---- signals ---------------------------------------------------------------------------------
  const change = (ids: string[], status: FakeSignal["status"]) => {
    const touched = wa.signals.filter((s) => ids.includes(s.id) && isOpen(s));
    wa.undo = touched.map((s) => ({ id: s.id, status: s.status }));
    for (const s of touched) s.status = status;
    countOpen(box);
    return touched.length;
  };
  const signalOf = (ctx: RequestContext): FakeSignal | Answer => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const found = wa.signals.find((s) => s.id === ctx.params.id && isOpen(s));
    return found ?? { status: 404, body: detail.text("Pendiente no encontrado") };
  };

  box.route("GET", "whatsapp/signals", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const wanted = (ctx.query.get("status") ?? "new,surfaced").split(",");
    const limit = Number(ctx.query.get("limit") ?? 40);
    return {
      body: {
        signals: wa.signals
          .filter((s) => wanted.includes(s.status))
          .slice(0, limit)
          .map(shownSignal),
      },
    };
  });
  box.route("GET", "whatsapp/signals/personas", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const byWho = new Map<string, FakeSignal[]>();
    for (const s of wa.signals) byWho.set(s.who, [...(byWho.get(s.who) ?? []), s]);
    const personas = [...byWho].map(([who, all]) => ({
      key: who.toLowerCase().replace(/\s+/g, "-"),
      who,
      abiertos: all.filter(isOpen).map(shownSignal),
      contexto: all
        .flatMap((s) => s.context ?? [])
        .map((summary, i) => ({ id: `ctx-${who}-${i}`, kind: "info", who, summary })),
      contestaste_at: all.some((s) => s.status === "replied") ? new Date().toISOString() : null,
      ultimo_at: new Date(Date.now() - 20 * 60_000).toISOString(),
    }));
    return { body: { personas } };
  });
  box.route("POST", "whatsapp/signals/resolve", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    const action =
      body.action === "dismissed" ? "dismissed" : body.action === "acted" ? "acted" : null;
    if (!action) return { status: 422, body: detail.text("Acción desconocida") };
    if (body.scope === "all")
      return {
        body: {
          count: change(
            wa.signals.map((s) => s.id),
            action,
          ),
        },
      };
    if (body.scope !== "ids" || !Array.isArray(body.ids)) {
      return { status: 422, body: detail.text("Faltan los pendientes") };
    }
    return { body: { count: change(body.ids.map(String), action) } };
  });
  box.route("POST", "whatsapp/signals/undo", (ctx) => {
    const claims = user(ctx);
    if (isAnswer(claims)) return claims;
    if (!wa.undo) return { status: 409, body: detail.text("Nada que deshacer") };
    for (const { id, status } of wa.undo) {
      const s = wa.signals.find((x) => x.id === id);
      if (s) s.status = status;
    }
    wa.undo = null;
    countOpen(box);
    return { body: { ok: true } };
  });
  box.route("POST", "whatsapp/signals/:id/:action", (ctx) => {
    const s = signalOf(ctx);
    if (!("kind" in s)) return s;
    switch (ctx.params.action) {
      case "schedule": {
        if (!s.when_at) return { status: 422, body: detail.text("Este pendiente no tiene hora") };
        const when = new Date(s.when_at);
        change([s.id], "scheduled");
        return {
          body: {
            title: `${s.who}: ${s.summary}`.slice(0, 60),
            date: `${when.getFullYear()}-${String(when.getMonth() + 1).padStart(2, "0")}-${String(when.getDate()).padStart(2, "0")}`,
            time: `${String(when.getHours()).padStart(2, "0")}:${String(when.getMinutes()).padStart(2, "0")}`,
          },
        };
      }
      case "draft":
        return { body: { draft: `¡Hola ${s.who}! Claro, te confirmo en un rato.` } };
      case "reply": {
        const text = bodyOf(ctx).text;
        if (typeof text !== "string" || !text.trim()) {
          return { status: 422, body: detail.text("El mensaje está vacío") };
        }
        change([s.id], "replied");
        return { body: { ok: true } };
      }
      case "snooze": {
        change([s.id], "snoozed");
        const until = new Date(Date.now() + 86_400_000);
        until.setHours(9, 0, 0, 0);
        return { body: { until: until.toISOString() } };
      }
      case "dismiss":
        change([s.id], "dismissed");
        return { body: { ok: true } };
      default:
        return { status: 404, body: detail.text("Acción desconocida") };
    }
  });
}

/** The demo's numbers, groups and missed messages, as `make run` shows them. */
export function seedWhatsAppDemo(box: FakeBox): void {
  const hour = 3_600_000;
  const at = (ms: number) => new Date(Date.now() + ms).toISOString();
  seedNumber(box, {
    name: "Mi celular",
    status: "connected",
    phone_number: "5215512345678",
    autonomy_level: 1,
    contacts: [
      { chat_jid: "5215550001@s.whatsapp.net", contact_name: "Luis", role: "operator" },
      { chat_jid: "5215550002@s.whatsapp.net", contact_name: null, role: "viewer" },
    ],
    groups: [
      { chat_jid: "familia@g.us", name: "Familia", mode: "avisos" },
      { chat_jid: "futbol@g.us", name: "Fútbol con José", mode: "off" },
      ...Array.from({ length: 14 }, (_, i) => ({
        chat_jid: `grupo-${i}@g.us`,
        name: i === 3 ? "" : `Vecinos ${i + 1}`,
        mode: "off",
      })),
    ],
    alias: ["Ana", "Anita"],
  });
  seedNumber(box, { name: "Tienda", account_kind: "business", autonomy_max: 4, status: "pending" });
  seedSignal(box, {
    kind: "commitment",
    who: "luis",
    summary: "Propone cenar el viernes a las 8",
    when_at: at(2 * 24 * hour),
    conflict: { title: "Dentista", time: "20:00" },
    context: ["Preguntó por las fotos del viaje."],
  });
  seedSignal(box, { kind: "payment", who: "Mamá", summary: "Te pide los $500 del gas" });
  seedSignal(box, { kind: "question", who: "Mamá", summary: "¿Vienes el domingo a comer?" });
}
