// The box's outside channels on the fake box: Telegram bots and the account link by code, Gmail
// accounts with the consent handed out as an https address under ".invalid", the MQTT broker's
// settings and the secrets vault. `integrationsControls` lets a test switch the bot module off
// (404), refuse it (403), take Gmail's set-up away (503), pick the consent's flow, or say on which
// verify the link code is taken.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";

export interface FakeBot {
  id: string;
  name: string;
  username: string;
  token_preview: string;
  is_default: boolean;
  is_active: boolean;
}

export interface FakeGmailAccount {
  id: string;
  email_address: string;
  status: string;
  scopes: string[];
  created_at: string;
}

export interface FakeSecret {
  id: string;
  name: string;
  service: string;
  masked_value: string;
  created_at: string;
  /** Kept only to show that the vault has it; never answered. */
  value: string;
}

export interface FakeMqtt {
  broker: string;
  port: number;
  username: string;
  password: string;
}

interface Channels {
  linked: boolean;
  chatIdMasked: string | null;
  /** The open link code and how many verifies it has seen. */
  code: { code: string; verifies: number } | null;
  gmail: FakeGmailAccount[];
  secrets: FakeSecret[];
  mqtt: FakeMqtt;
}

interface Consent {
  profileId: string;
  level: string;
  flow: string;
  polls: number;
}

export interface IntegrationsControls {
  of(profileId: string): Channels;
  readonly bots: FakeBot[];
  /** "missing": the bot routes answer 404; "forbidden": registering answers 403. */
  botsMode: "on" | "missing" | "forbidden";
  /** GET integrations/gmail/ and oauth/start answer 503 while this is on. */
  gmailMissing: boolean;
  /** The flow oauth/start hands out: "broker" (finish?state) or another one (the list turns). */
  gmailFlow: string;
  /** The verify on which an open code links the account (3 for the demo); 0 never links. */
  linkOnVerify: number;
  /** How many polls a consent takes before the account shows as connected. */
  consentPolls: number;
  seedGmail(profileId: string, account: Partial<FakeGmailAccount>): FakeGmailAccount;
}

const controls = new WeakMap<FakeBox, IntegrationsControls>();

export function integrationsControls(box: FakeBox): IntegrationsControls {
  const found = controls.get(box);
  if (!found) throw new Error("the integration routes are not installed on this box");
  return found;
}

/** The form of a token that BotFather hands out. */
export const BOT_TOKEN_FORM = /^\d{8,10}:[A-Za-z0-9_-]{35,}$/;

const SCOPES: Record<string, string[]> = {
  readonly: ["https://www.googleapis.com/auth/gmail.readonly"],
  send: [
    "https://www.googleapis.com/auth/gmail.readonly",
    "https://www.googleapis.com/auth/gmail.send",
  ],
  modify: [
    "https://www.googleapis.com/auth/gmail.readonly",
    "https://www.googleapis.com/auth/gmail.send",
    "https://www.googleapis.com/auth/gmail.modify",
  ],
};

const bodyOf = (ctx: RequestContext): Record<string, unknown> =>
  ctx.body && typeof ctx.body === "object" ? (ctx.body as Record<string, unknown>) : {};
const str = (v: unknown) => (typeof v === "string" ? v : "");
const mask = (value: string) =>
  value.length <= 8 ? "••••••••" : `${value.slice(0, 3)}••••${value.slice(-4)}`;

export function installIntegrationRoutes(box: FakeBox): void {
  const byProfile = new Map<string, Channels>();
  const consents = new Map<string, Consent>();
  let nextId = 1;
  const now = () => new Date(box.clock.now()).toISOString();
  const fresh = (): Channels => ({
    linked: false,
    chatIdMasked: null,
    code: null,
    gmail: [],
    secrets: [],
    mqtt: { broker: "", port: 1883, username: "", password: "" },
  });
  const of = (profileId: string) => {
    let found = byProfile.get(profileId);
    if (!found) {
      found = fresh();
      byProfile.set(profileId, found);
    }
    return found;
  };
  const mine: IntegrationsControls = {
    of,
    bots: [],
    botsMode: "on",
    gmailMissing: false,
    gmailFlow: "broker",
    linkOnVerify: 3,
    consentPolls: 3,
    seedGmail(profileId, account) {
      const seeded: FakeGmailAccount = {
        id: `g-${nextId++}`,
        email_address: "ana@example.com",
        status: "connected",
        scopes: SCOPES.readonly,
        created_at: now(),
        ...account,
      };
      of(profileId).gmail.push(seeded);
      return seeded;
    },
  };
  controls.set(box, mine);

  type Handler = (ctx: RequestContext, k: Channels, profileId: string) => Answer;
  const route = (method: string, path: string, handler: Handler) =>
    box.route(method, path, (ctx) => {
      const claims = requireUser(ctx);
      if (isAnswer(claims)) return claims;
      return handler(ctx, of(claims.sub), claims.sub);
    });
  const missingBots = (): Answer => ({ status: 404, body: detail.text("Not Found") });

  route("GET", "health", () => ({
    body: {
      status: "ok",
      telegram: mine.botsMode !== "missing" && mine.bots.some((bot) => bot.is_active),
      database: "ok",
    },
  }));

  // ---- Telegram bots ---------------------------------------------------------------------------

  route("GET", "bots/telegram", () =>
    mine.botsMode === "missing" ? missingBots() : { body: { bots: mine.bots } },
  );

  route("POST", "bots/telegram", (ctx) => {
    if (mine.botsMode === "missing") return missingBots();
    if (mine.botsMode === "forbidden") {
      return { status: 403, body: detail.text("Solo administradores") };
    }
    const body = bodyOf(ctx);
    const name = str(body.name).trim();
    const token = str(body.token).trim();
    if (!name) return { status: 422, body: detail.text("El bot necesita un nombre") };
    if (!BOT_TOKEN_FORM.test(token)) {
      return { status: 422, body: detail.text("Telegram no reconoce ese token") };
    }
    const slug =
      name
        .toLowerCase()
        .replace(/[^a-z0-9]+/g, "_")
        .replace(/^_|_$/g, "") || "mi";
    const bot: FakeBot = {
      id: `bot-${nextId++}`,
      name,
      username: `${slug}_bot`,
      token_preview: `${token.slice(0, 4)}…${token.slice(-4)}`,
      is_default: mine.bots.length === 0,
      is_active: true,
    };
    mine.bots.push(bot);
    return { status: 201, body: bot };
  });

  const bot = (ctx: RequestContext): FakeBot | Answer =>
    mine.bots.find((b) => b.id === ctx.params.id) ?? {
      status: 404,
      body: detail.text("Bot no encontrado"),
    };
  const isBot = (v: FakeBot | Answer): v is FakeBot => "token_preview" in v;

  route("PUT", "bots/telegram/:id", (ctx) => {
    const found = bot(ctx);
    if (!isBot(found)) return found;
    const body = bodyOf(ctx);
    if (body.is_default === true) {
      for (const other of mine.bots) other.is_default = other === found;
    }
    if ("name" in body) {
      const name = str(body.name).trim();
      if (!name) return { status: 422, body: detail.text("El bot necesita un nombre") };
      found.name = name;
    }
    return { body: found };
  });

  route("DELETE", "bots/telegram/:id", (ctx) => {
    const found = bot(ctx);
    if (!isBot(found)) return found;
    mine.bots.splice(mine.bots.indexOf(found), 1);
    if (found.is_default && mine.bots[0]) mine.bots[0].is_default = true;
    return { status: 204 };
  });

  route("POST", "bots/telegram/:id/test", (ctx) => {
    const found = bot(ctx);
    if (!isBot(found)) return found;
    if (!found.is_active) return { status: 400, body: detail.text("El bot está inactivo") };
    return { body: { ok: true } };
  });

  // ---- the account's link ------------------------------------------------------------------------

  route("GET", "auth/telegram/status", (_ctx, k) => ({
    body: { linked: k.linked, chat_id_masked: k.chatIdMasked },
  }));

  route("GET", "auth/telegram/bot", () => {
    const chosen = mine.bots.find((b) => b.is_default) ?? mine.bots[0];
    return { body: { bot_username: chosen ? chosen.username : null } };
  });

  route("POST", "auth/telegram/link", (_ctx, k) => {
    if (k.linked) return { status: 409, body: detail.text("Tu cuenta ya está vinculada") };
    const code = String(100000 + ((nextId++ * 7919) % 900000));
    k.code = { code, verifies: 0 };
    return { body: { code, expires_in: 300 } };
  });

  route("DELETE", "auth/telegram/link", (_ctx, k) => {
    k.linked = false;
    k.chatIdMasked = null;
    k.code = null;
    return { status: 204 };
  });

  route("POST", "auth/telegram/verify", (_ctx, k) => {
    if (k.linked) return { body: { status: "linked", chat_id_masked: k.chatIdMasked } };
    if (!k.code) return { body: { status: "not_linked", chat_id_masked: null } };
    k.code.verifies += 1;
    if (mine.linkOnVerify > 0 && k.code.verifies >= mine.linkOnVerify) {
      k.linked = true;
      k.chatIdMasked = "•••••4821";
      k.code = null;
      return { body: { status: "linked", chat_id_masked: k.chatIdMasked } };
    }
    return { body: { status: "pending", chat_id_masked: null } };
  });

  // ---- Gmail ---------------------------------------------------------------------------------

  const notConfigured = (): Answer => ({
    status: 503,
    body: detail.text("Gmail no está configurado"),
  });

  const connect = (consent: Consent): FakeGmailAccount => {
    const k = of(consent.profileId);
    const existing = k.gmail[0];
    if (existing) {
      existing.status = "connected";
      existing.scopes = SCOPES[consent.level] ?? SCOPES.readonly;
      return existing;
    }
    return mine.seedGmail(consent.profileId, {
      scopes: SCOPES[consent.level] ?? SCOPES.readonly,
    });
  };

  route("GET", "integrations/gmail/", (_ctx, k, profileId) => {
    if (mine.gmailMissing) return notConfigured();
    // Outside the broker the consent lands by itself; the list shows it after a few reads.
    for (const [state, consent] of consents) {
      if (consent.profileId !== profileId || consent.flow === "broker") continue;
      consent.polls += 1;
      if (consent.polls >= mine.consentPolls) {
        connect(consent);
        consents.delete(state);
      }
    }
    return { body: k.gmail };
  });

  route("POST", "integrations/gmail/oauth/start", (ctx, _k, profileId) => {
    if (mine.gmailMissing) return notConfigured();
    const level = str(bodyOf(ctx).scope_mode) || "readonly";
    if (!SCOPES[level]) return { status: 422, body: detail.text("Permiso desconocido") };
    const state = `st-${nextId++}`;
    consents.set(state, { profileId, level, flow: mine.gmailFlow, polls: 0 });
    const query = new URLSearchParams({ state, scope: level });
    return {
      body: {
        authorization_url: `https://accounts.google.invalid/o/oauth2/auth?${query}`,
        state,
        flow: mine.gmailFlow,
      },
    };
  });

  route("GET", "integrations/gmail/oauth/finish", (ctx) => {
    const state = ctx.query.get("state") ?? "";
    const consent = consents.get(state);
    if (!consent) return { status: 404, body: detail.text("Estado desconocido") };
    consent.polls += 1;
    if (consent.polls < mine.consentPolls) return { body: { status: "pending", email: null } };
    consents.delete(state);
    const account = connect(consent);
    return { body: { status: "connected", email: account.email_address } };
  });

  const account = (ctx: RequestContext, k: Channels): FakeGmailAccount | Answer =>
    k.gmail.find((a) => a.id === ctx.params.id) ?? {
      status: 404,
      body: detail.text("Cuenta no encontrada"),
    };
  const isAccount = (v: FakeGmailAccount | Answer): v is FakeGmailAccount => "email_address" in v;

  route("POST", "integrations/gmail/:id/test", (ctx, k) => {
    const found = account(ctx, k);
    if (!isAccount(found)) return found;
    if (found.status !== "connected") {
      return { body: { ok: false, sample_subjects: [], error: "El token expiró" } };
    }
    return {
      body: {
        ok: true,
        sample_subjects: ["Factura de luz de diciembre", "Reunión del jueves"],
        error: null,
      },
    };
  });

  route("DELETE", "integrations/gmail/:id", (ctx, k) => {
    const found = account(ctx, k);
    if (!isAccount(found)) return found;
    k.gmail.splice(k.gmail.indexOf(found), 1);
    return { status: 204 };
  });

  // ---- MQTT ----------------------------------------------------------------------------------

  route("GET", "integrations/mqtt", (_ctx, k) => {
    const { broker, port, username } = k.mqtt;
    return { body: { broker, port, username, connected: broker !== "" } };
  });

  route("PUT", "integrations/mqtt", (ctx, k) => {
    const body = bodyOf(ctx);
    const port = body.port;
    if (typeof port !== "number" || !Number.isInteger(port) || port < 1 || port > 65535) {
      return { status: 422, body: detail.list("port must be an integer") };
    }
    const broker = str(body.broker).trim();
    if (!broker) return { status: 422, body: detail.list("broker is required") };
    // A save without the key keeps the stored password; only a typed one replaces it.
    k.mqtt = {
      broker,
      port,
      username: str(body.username),
      password: "password" in body ? str(body.password) : k.mqtt.password,
    };
    return { body: { ok: true, connected: true } };
  });

  // ---- the vault -------------------------------------------------------------------------------

  const shown = (secret: FakeSecret) => ({
    id: secret.id,
    name: secret.name,
    service: secret.service,
    masked_value: secret.masked_value,
    created_at: secret.created_at,
  });

  route("GET", "integrations/secrets", (_ctx, k) => ({ body: { secrets: k.secrets.map(shown) } }));

  route("POST", "integrations/secrets", (ctx, k) => {
    const body = bodyOf(ctx);
    const name = str(body.name).trim();
    const value = str(body.value);
    if (!name || !value) return { status: 422, body: detail.list("name and value are required") };
    const secret: FakeSecret = {
      id: `s-${nextId++}`,
      name,
      service: str(body.service),
      masked_value: mask(value),
      created_at: now(),
      value,
    };
    k.secrets.unshift(secret);
    return { status: 201, body: shown(secret) };
  });

  route("DELETE", "integrations/secrets/:id", (ctx, k) => {
    const at = k.secrets.findIndex((s) => s.id === ctx.params.id);
    if (at < 0) return { status: 404, body: detail.text("Clave no encontrada") };
    k.secrets.splice(at, 1);
    return { status: 204 };
  });
}
