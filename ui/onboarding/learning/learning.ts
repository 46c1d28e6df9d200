// The first run's two learning sessions, before any account exists: reading the user's mail
// (IDENTITY) and the business's web site (BIZ_WEBSITE). Each is a small controller with
// subscribe/getState that the ritual may keep beyond its step (the site is read while the user
// goes on). Calls carry no token; the session id stays in memory and is never logged.
import { boxExchange, plainFetch, type BoxReply, type Fetcher } from "../../shell/client";
import { isDesktopHost, openExternal } from "../../desktop";

export type { Fetcher };
export type OrbState = "absorbing" | "listening" | "speaking";

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");

// Each session step tells only whether it went on; the screens have their own words for a stop.
const failed = (reply: BoxReply) => new Error(`status ${reply.status}`);

/** A step the box took; its answer, or null when it said nothing readable. */
async function post(request: Fetcher, path: string, body?: unknown): Promise<unknown> {
  const reply = await boxExchange(path, { method: "POST", body, request });
  if (reply.ok) return reply.value;
  if (reply.kind === "unreadable") return null;
  throw failed(reply);
}

async function getJson(request: Fetcher, path: string): Promise<Record<string, unknown>> {
  const reply = await boxExchange(path, { request });
  if (!reply.ok) throw failed(reply);
  return record(reply.value);
}

/**
 * Opens Google's consent page: only an https address. Inside the host it goes to the system's
 * browser (Google refuses its sign-in inside embedded web views, and the host's pop-ups hand the
 * page no window); in a browser, the named pop-up. False when nothing could be opened.
 */
export function openConsent(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.protocol !== "https:") return false;
  if (isDesktopHost()) {
    openExternal(parsed.toString());
    return true;
  }
  return window.open(parsed.toString(), "onb-gmail", "width=480,height=720") !== null;
}

// ---- mail ---------------------------------------------------------------------------------------

export interface InboxRow {
  from: string;
  subject: string;
}

export interface Fact {
  text: string;
  category: string;
}

export interface Glimpse {
  summary: string;
  facts: Fact[];
}

export type MailPhase = "intro" | "connecting" | "reading" | "ready" | "error";

export interface MailState {
  phase: MailPhase;
  rows: InboxRow[];
  analyzing: boolean;
  glimpse: Glimpse | null;
}

export const MAIL_POLL_MS = 2_000;
export const MAIL_POLL_LIMIT = 90;
export const READING_LINE = "Dame un momento… estoy leyendo tu correo.";
export const READY_LINE = "Listo. Ya te estoy conociendo. Al final te muestro lo que descubrí.";

export interface LearningHooks {
  /** The ritual's voice; failures are its own. */
  speak?(text: string): Promise<unknown>;
  /** The ritual's session id: set when a session opens, null when it is forgotten. */
  onPreauthId?(id: string | null): void;
  onOrb?(state: OrbState): void;
  fetcher?: Fetcher;
  /** How the consent page is opened; `openConsent` by default. */
  open?(url: string): boolean;
}

function readRows(value: unknown): InboxRow[] {
  return Array.isArray(value)
    ? value.map((row) => ({ from: text(record(row).from), subject: text(record(row).subject) }))
    : [];
}

function readGlimpse(value: unknown): Glimpse {
  const raw = record(value);
  const facts = Array.isArray(raw.facts)
    ? raw.facts.map((f) => ({ text: text(record(f).text), category: text(record(f).category) }))
    : [];
  return { summary: text(raw.summary), facts };
}

class Store<S> {
  protected state: S;
  private readonly listeners = new Set<() => void>();
  protected disposed = false;
  constructor(initial: S) {
    this.state = initial;
  }
  readonly subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  readonly getState = () => this.state;
  protected set(change: Partial<S>): void {
    if (this.disposed) return;
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}

export class MailLearning extends Store<MailState> {
  private readonly hooks: LearningHooks;
  private readonly useCase: string;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private run = 0;
  private said = new Set<string>();

  constructor(useCase: string, hooks: LearningHooks = {}) {
    super({ phase: "intro", rows: [], analyzing: false, glimpse: null });
    this.useCase = useCase;
    this.hooks = hooks;
  }

  private get fetcher() {
    return this.hooks.fetcher ?? plainFetch;
  }

  private say(line: string): Promise<unknown> {
    if (this.said.has(line)) return Promise.resolve();
    this.said.add(line);
    return Promise.resolve(this.hooks.speak?.(line)).catch(() => undefined);
  }

  private fail(): void {
    this.stopPolling();
    this.set({ phase: "error" });
    this.hooks.onOrb?.("listening");
  }

  /** "Conectar Gmail" and "Reintentar". */
  async connect(): Promise<void> {
    this.stopPolling();
    const run = ++this.run;
    this.set({ phase: "connecting", rows: [], analyzing: false });
    this.hooks.onOrb?.("absorbing");
    let id: string;
    try {
      const opened = record(
        await post(this.fetcher, "onboarding/identity/session", { use_case: this.useCase }),
      );
      if (run !== this.run) return;
      if (typeof opened.preauth_id !== "string" || opened.preauth_id === "") return this.fail();
      id = opened.preauth_id;
      this.hooks.onPreauthId?.(id);
      const started = record(
        await post(this.fetcher, "onboarding/identity/oauth/start", { preauth_id: id }),
      );
      if (run !== this.run) return;
      const url = started.authorization_url;
      if (typeof url !== "string" || !(this.hooks.open ?? openConsent)(url)) return this.fail();
    } catch {
      if (run === this.run) this.fail();
      return;
    }
    this.poll(run, id, 0);
  }

  private poll(run: number, id: string, done: number): void {
    this.timer = setTimeout(async () => {
      if (run !== this.run) return;
      let answer: Record<string, unknown> | null = null;
      try {
        answer = await getJson(
          this.fetcher,
          `onboarding/identity/session/${encodeURIComponent(id)}`,
        );
      } catch {
        // A failed poll only uses up one of the tries.
      }
      if (run !== this.run) return;
      if (answer) {
        this.set({ rows: readRows(answer.inbox_preview), analyzing: answer.analyzing === true });
        if (answer.status === "reading" && this.state.phase === "connecting") {
          this.set({ phase: "reading" });
          void this.say(READING_LINE);
        }
        if (answer.status === "ready") {
          this.stopPolling();
          this.set({ phase: "ready", glimpse: readGlimpse(answer.glimpse) });
          this.hooks.onOrb?.("speaking");
          void this.say(READY_LINE).then(() => this.hooks.onOrb?.("listening"));
          return;
        }
        if (answer.status === "error") return this.fail();
      }
      if (done + 1 >= MAIL_POLL_LIMIT) return this.fail();
      this.poll(run, id, done + 1);
    }, MAIL_POLL_MS);
  }

  private stopPolling(): void {
    this.run += 1;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  /** "Ahora no" and "Omitir": the session is forgotten and the step ends. */
  skip(): void {
    this.stopPolling();
    this.hooks.onPreauthId?.(null);
    this.set({ phase: "intro", rows: [], analyzing: false });
  }

  /** Leaving the step: the polling stops, late answers are dropped. */
  dispose(): void {
    // Nothing more: React's development double mount disposes the step's controller once before
    // showing it for good, and it must still answer then.
    this.stopPolling();
  }
}

/** The mail-reading view's header. */
export const readCount = (n: number) =>
  n === 0 ? "Preparando la lectura" : n === 1 ? "1 correo leído" : `${n} correos leídos`;

/** The sender's badge letter: its first letter or digit in upper case, "·" without one. */
export function badgeLetter(sender: string): string {
  const found = /[\p{L}\p{N}]/u.exec(sender);
  return found ? found[0].toUpperCase() : "·";
}

/** The badge's accent opacity in percent, from the sender hashed to 32 bits. */
export function badgeOpacity(sender: string): number {
  let h = 0;
  for (let i = 0; i < sender.length; i += 1) h = (Math.imul(h, 31) + sender.charCodeAt(i)) >>> 0;
  return 14 + (h % 16);
}

export function statusLine(state: MailState): string {
  if (state.phase === "connecting") return "Esperando tu permiso en Google…";
  if (state.analyzing) return "Entendiendo quién eres…";
  if (state.rows.length > 0) return "Leyendo tu bandeja…";
  return "Conectando con tu correo…";
}

// ---- web site -----------------------------------------------------------------------------------

export interface WebsiteProfile {
  products: string[];
  services: string[];
  about: string;
  location: { address: string };
  maps_url: string;
  [field: string]: unknown;
}

export type WebsitePhase = "intro" | "learning" | "ready" | "error";

export interface WebsiteState {
  phase: WebsitePhase;
  profile: WebsiteProfile | null;
}

export const SITE_POLL_MS = 3_000;
export const SITE_POLL_LIMIT = 60;

/** The address read: the trimmed input, with "https://" when it names no http(s) scheme. */
export function siteUrl(input: string): string {
  const trimmed = input.trim();
  return /^https?:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
}

function readProfile(value: unknown): WebsiteProfile {
  const raw = record(value);
  const list = (v: unknown) =>
    Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
  return {
    ...raw,
    products: list(raw.products),
    services: list(raw.services),
    about: text(raw.about),
    location: { ...record(raw.location), address: text(record(raw.location).address) },
    maps_url: text(raw.maps_url),
  };
}

export class WebsiteLearning extends Store<WebsiteState> {
  private readonly hooks: LearningHooks;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private run = 0;
  private readonly waiters = new Set<() => void>();

  constructor(hooks: LearningHooks = {}) {
    super({ phase: "intro", profile: null });
    this.hooks = hooks;
  }

  private get fetcher() {
    return this.hooks.fetcher ?? plainFetch;
  }

  protected override set(change: Partial<WebsiteState>): void {
    super.set(change);
    if (this.state.phase === "ready" || this.state.phase === "error") {
      for (const wake of this.waiters) wake();
      this.waiters.clear();
    }
  }

  private fail(forget: boolean): void {
    this.stop();
    if (forget) this.hooks.onPreauthId?.(null);
    this.set({ phase: "error" });
    this.hooks.onOrb?.("listening");
  }

  /** "Aprender de mi sitio". */
  async learn(input: string): Promise<void> {
    this.stop();
    const run = ++this.run;
    this.set({ phase: "learning", profile: null });
    this.hooks.onOrb?.("absorbing");
    let id: string;
    try {
      const opened = record(await post(this.fetcher, "onboarding/website/session"));
      if (run !== this.run) return;
      if (typeof opened.preauth_id !== "string" || opened.preauth_id === "") return this.fail(true);
      id = opened.preauth_id;
      this.hooks.onPreauthId?.(id);
      await post(this.fetcher, "onboarding/website/ingest", {
        preauth_id: id,
        url: siteUrl(input),
      });
      if (run !== this.run) return;
    } catch {
      if (run === this.run) this.fail(true);
      return;
    }
    this.poll(run, id, 0);
  }

  private poll(run: number, id: string, done: number): void {
    this.timer = setTimeout(async () => {
      if (run !== this.run) return;
      let answer: Record<string, unknown> | null = null;
      try {
        answer = await getJson(
          this.fetcher,
          `onboarding/website/session/${encodeURIComponent(id)}`,
        );
      } catch {
        // A failed poll only uses up one of the tries.
      }
      if (run !== this.run) return;
      if (answer?.status === "ready") {
        this.stop();
        this.set({ phase: "ready", profile: readProfile(answer.profile) });
        return;
      }
      if (answer?.status === "error" || done + 1 >= SITE_POLL_LIMIT) return this.fail(false);
      this.poll(run, id, done + 1);
    }, SITE_POLL_MS);
  }

  private stop(): void {
    this.run += 1;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  /** "Reintentar": back to the input. */
  retry(): void {
    this.stop();
    this.set({ phase: "intro" });
  }

  /** "Ahora no": the session is forgotten and the reading stops. */
  skip(): void {
    this.stop();
    this.hooks.onPreauthId?.(null);
    this.set({ phase: "intro", profile: null });
  }

  /** Resolves once the reading ended (ready or error) or after `ms`, for the ritual's wait. */
  waitForReading(ms = 30_000): Promise<WebsiteState> {
    if (this.state.phase !== "learning") return Promise.resolve(this.state);
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.waiters.delete(done);
        resolve(this.state);
      };
      const timer = setTimeout(done, ms);
      this.waiters.add(done);
    });
  }

  dispose(): void {
    this.stop();
    for (const wake of [...this.waiters]) wake();
    this.disposed = true;
  }
}

/** BIZ_LOCATION's prefill from the site's profile. */
export const locationPrefill = (profile: WebsiteProfile | null) => ({
  address: profile?.location.address ?? "",
  maps_url: profile?.maps_url ?? "",
});

// ---- the registration's curation ----------------------------------------------------------------

/** The facts the user kept: trimmed, empty ones dropped, categories as the box gave them. */
export function curatedFacts(facts: Fact[]): Fact[] {
  return facts
    .map((f) => ({ text: f.text.trim(), category: f.category }))
    .filter((f) => f.text !== "");
}

export function curateIdentity(preauthId: string, facts: Fact[], fetcher: Fetcher = plainFetch) {
  return post(fetcher, `onboarding/identity/session/${encodeURIComponent(preauthId)}/curate`, {
    facts: curatedFacts(facts),
  });
}

/** The profile as the user reviewed it: products are the kept items, services none. */
export const curatedProfile = (profile: WebsiteProfile, kept: string[]): WebsiteProfile => ({
  ...profile,
  products: kept,
  services: [],
});

export function curateWebsite(
  preauthId: string,
  profile: WebsiteProfile,
  kept: string[],
  fetcher: Fetcher = plainFetch,
) {
  return post(fetcher, `onboarding/website/session/${encodeURIComponent(preauthId)}/curate`, {
    profile: curatedProfile(profile, kept),
  });
}
