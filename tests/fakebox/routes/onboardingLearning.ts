// The first run's learning sessions before any account exists: the mail reading (a session, the
// Google consent address, a state that walks a scripted sequence one poll at a time, the curated
// facts) and the website reading; and the smart-home step's speech model and end. None of these
// calls carries a token: a request with an Authorization header is refused.
import { randomUUID } from "node:crypto";
import { detail, type Answer, type FakeBox, type RequestContext } from "../server";
import { bodyOf } from "./shell";
import { smartHomeControls } from "./smartHome";

export interface IdentitySession {
  id: string;
  use_case: string;
  consentAsked: boolean;
  polls: number;
  curated: unknown[] | null;
}

export interface WebsiteSession {
  id: string;
  url: string | null;
  polls: number;
  curated: unknown | null;
}

export interface LearningControls {
  identity: IdentitySession[];
  website: WebsiteSession[];
  /** The identity state given at each poll after the consent was asked; the last one repeats. */
  identitySequence: Record<string, unknown>[];
  /** The website state given at each poll after the ingest; the last one repeats. */
  websiteSequence: Record<string, unknown>[];
  /** The consent address the OAuth start hands out (the session id is appended as `state`). */
  consentUrl: string;
  /** Refuse the next session opens (identity or website). */
  refuseSessions: boolean;
  refuseIngest: boolean;
  /** The sessions whose ritual told the box its smart-home step is over. */
  iotDoneSessions: string[];
}

const controls = new WeakMap<FakeBox, LearningControls>();

const INBOX = [
  { from: "Banco Azteca", subject: "Tu estado de cuenta" },
  { from: "luis@ejemplo.mx", subject: "¿Vamos al cine?" },
  { from: "Farmacia del Ahorro", subject: "Tu pedido va en camino" },
  { from: "Escuela Primaria", subject: "Junta de padres" },
  { from: "Netflix", subject: "Nuevos estrenos" },
  { from: "3M Seguros", subject: "Renovación de póliza" },
];

export const demoIdentitySequence = (): Record<string, unknown>[] => [
  { status: "waiting", inbox_preview: [], analyzing: false },
  { status: "waiting", inbox_preview: [], analyzing: false },
  { status: "reading", inbox_preview: INBOX.slice(0, 2), analyzing: false },
  { status: "reading", inbox_preview: INBOX.slice(0, 4), analyzing: false },
  { status: "reading", inbox_preview: INBOX, analyzing: true },
  {
    status: "ready",
    inbox_preview: INBOX,
    analyzing: false,
    glimpse: {
      summary: "Ana vive en Guadalajara y tiene dos hijos en primaria.",
      facts: [
        { text: "Tiene dos hijos en primaria", category: "familia" },
        { text: "Su banco es Banco Azteca", category: "finanzas" },
      ],
    },
  },
];

export const demoWebsiteSequence = (): Record<string, unknown>[] => [
  { status: "working" },
  { status: "working" },
  {
    status: "ready",
    profile: {
      products: ["Tacos al pastor", "Agua de horchata"],
      services: ["Servicio a domicilio"],
      about: "Taquería familiar desde 1998.",
      location: { address: "Av. Juárez 120, Guadalajara" },
      maps_url: "https://maps.example.test/?q=Av.+Juarez+120",
    },
  },
];

export function learningControls(box: FakeBox): LearningControls {
  let state = controls.get(box);
  if (!state) {
    state = {
      identity: [],
      website: [],
      identitySequence: demoIdentitySequence(),
      websiteSequence: demoWebsiteSequence(),
      consentUrl: "https://accounts.example.test/o/oauth2/auth",
      refuseSessions: false,
      refuseIngest: false,
      iotDoneSessions: [],
    };
    controls.set(box, state);
  }
  return state;
}

const unauthorized = (ctx: RequestContext): Answer | null =>
  ctx.headers.authorization
    ? { status: 400, body: detail.text("Las llamadas de onboarding no llevan token") }
    : null;

const unknown = (): Answer => ({ status: 404, body: detail.text("Sesión no encontrada") });

export function installOnboardingLearningRoutes(box: FakeBox): void {
  const learn = learningControls(box);
  const route = (method: string, path: string, handler: (ctx: RequestContext) => Answer) =>
    box.route(method, path, (ctx) => unauthorized(ctx) ?? handler(ctx));
  const identity = (id: string) => learn.identity.find((s) => s.id === id);
  const website = (id: string) => learn.website.find((s) => s.id === id);
  const pick = (sequence: Record<string, unknown>[], n: number) =>
    sequence[Math.min(n, sequence.length - 1)] ?? { status: "waiting" };

  route("POST", "onboarding/identity/session", (ctx) => {
    if (learn.refuseSessions) return { status: 503, body: detail.text("Ocupado") };
    const session: IdentitySession = {
      id: `pre-${randomUUID()}`,
      use_case: String(bodyOf(ctx).use_case ?? ""),
      consentAsked: false,
      polls: 0,
      curated: null,
    };
    learn.identity.push(session);
    return { body: { preauth_id: session.id } };
  });
  route("POST", "onboarding/identity/oauth/start", (ctx) => {
    const session = identity(String(bodyOf(ctx).preauth_id ?? ""));
    if (!session) return unknown();
    session.consentAsked = true;
    const url = new URL(learn.consentUrl);
    url.searchParams.set("state", session.id);
    return { body: { authorization_url: url.toString() } };
  });
  route("GET", "onboarding/identity/session/:id", (ctx) => {
    const session = identity(ctx.params.id);
    if (!session) return unknown();
    if (!session.consentAsked) return { body: { status: "waiting", inbox_preview: [] } };
    const answer = pick(learn.identitySequence, session.polls);
    session.polls += 1;
    return { body: answer };
  });
  route("POST", "onboarding/identity/session/:id/curate", (ctx) => {
    const session = identity(ctx.params.id);
    if (!session) return unknown();
    const facts = bodyOf(ctx).facts;
    session.curated = Array.isArray(facts) ? facts : [];
    return { body: { ok: true, kept: session.curated.length } };
  });

  route("POST", "onboarding/website/session", () => {
    if (learn.refuseSessions) return { status: 503, body: detail.text("Ocupado") };
    const session: WebsiteSession = {
      id: `pre-${randomUUID()}`,
      url: null,
      polls: 0,
      curated: null,
    };
    learn.website.push(session);
    return { body: { preauth_id: session.id } };
  });
  route("POST", "onboarding/website/ingest", (ctx) => {
    const body = bodyOf(ctx);
    const session = website(String(body.preauth_id ?? ""));
    if (!session) return unknown();
    if (learn.refuseIngest) return { status: 422, body: detail.text("No pude abrir ese sitio") };
    session.url = String(body.url ?? "");
    return { body: { ok: true } };
  });
  route("GET", "onboarding/website/session/:id", (ctx) => {
    const session = website(ctx.params.id);
    if (!session) return unknown();
    if (session.url === null) return { body: { status: "idle" } };
    const answer = pick(learn.websiteSequence, session.polls);
    session.polls += 1;
    return { body: answer };
  });
  route("POST", "onboarding/website/session/:id/curate", (ctx) => {
    const session = website(ctx.params.id);
    if (!session) return unknown();
    session.curated = bodyOf(ctx).profile ?? null;
    return { body: { ok: true } };
  });

  const home = smartHomeControls(box);
  route("POST", "onboarding/iot/whisper", (ctx) => {
    const body = bodyOf(ctx);
    if (!identity(String(body.preauth_id ?? "")) && !website(String(body.preauth_id ?? ""))) {
      return unknown();
    }
    home.whisperModels.push({ door: "onboarding", model: String(body.model ?? "") });
    return { body: { ok: true } };
  });
  route("POST", "onboarding/iot/done", (ctx) => {
    const id = String(bodyOf(ctx).preauth_id ?? "");
    if (!identity(id) && !website(id)) return unknown();
    home.iotDone += 1;
    learn.iotDoneSessions.push(id);
    return { body: { ok: true } };
  });
}
