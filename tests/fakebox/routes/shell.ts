// The shell's routes, answered as the box does (`detail` on every failure): sign-in and profiles,
// the kiosk session, and what the signed-in pages read besides.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { stopNightlyRun } from "../nightlyRun";
import { randomToken } from "../tokens";
import { checkSecondFactor } from "./settings";
import { makeWavBase64 } from "./voice";

type Body = Record<string, unknown>;

const WORKSPACE_ROLES = ["owner", "admin", "operator", "viewer"] as const;

// A new profile takes the role it was created with when the box knows it, else the least one.
function workspaceRoleOf(value: unknown): (typeof WORKSPACE_ROLES)[number] {
  return WORKSPACE_ROLES.find((role) => role === value) ?? "viewer";
}

/** The request's JSON object, or an empty one for any other body. */
export function bodyOf(ctx: RequestContext): Body {
  return ctx.body && typeof ctx.body === "object" ? (ctx.body as Body) : {};
}

function header(ctx: RequestContext, name: string): string | null {
  const value = ctx.headers[name];
  return typeof value === "string" && value.length > 0 ? value : null;
}

function signIn(ctx: RequestContext, profileId: string): Answer {
  const box = ctx.box;
  const profile = box.state.profiles.find((p) => p.id === profileId);
  if (!profile) return { status: 404, body: detail.text("Perfil no encontrado") };
  const device = header(ctx, "x-device-id");
  if (device && box.state.blockedDevices.has(device)) {
    return { status: 403, body: detail.coded("device_blocked", "Este dispositivo fue bloqueado") };
  }
  const trust = header(ctx, "x-device-trust");
  const trusted = trust !== null && box.state.trustTokens.get(trust) === profile.id;
  if (profile.twoFactor && !trusted) {
    const totp = randomToken("totp");
    box.state.totpTokens.set(totp, profile.id);
    return {
      body: { requires_2fa: true, totp_token: totp, profile_name: profile.name },
    };
  }
  return { body: box.state.sessionReply(profile.id, device) };
}

// Sign-in, refresh, profiles and switching: session replies with a JWT-shaped access token and a
// refresh token, 404 when not set up.
export function installAuthRoutes(box: FakeBox): void {
  const { state } = box;
  const notSetUp = (): Answer => ({ status: 404, body: detail.text("Sistema no inicializado") });

  box.route("GET", "auth/status", () => ({
    body: {
      initialized: state.initialized,
      refresh_rotation: state.refreshRotation,
      use_case: state.useCase,
      iot_setup_complete: state.iotSetupComplete,
      business_setup_complete: state.businessSetupComplete,
      agent_name: state.agentName,
      voice_id: state.voiceId,
      onboarding_use_case_mode: state.onboardingUseCaseMode,
    },
  }));

  box.route("GET", "auth/profiles/public", () => ({
    body: state.profiles.map((p) => state.publicProfile(p)),
  }));

  box.route("POST", "auth/login/admin", (ctx) => {
    if (!state.initialized) return notSetUp();
    const admin = state.profiles.find((p) => p.role === "admin" && p.password);
    if (!admin || bodyOf(ctx).password !== admin.password) {
      return { status: 401, body: detail.text("Contraseña incorrecta") };
    }
    return signIn(ctx, admin.id);
  });

  box.route("POST", "auth/login/pin", (ctx) => {
    if (!state.initialized) return notSetUp();
    const body = bodyOf(ctx);
    const profile = state.profiles.find((p) => p.id === body.profile_id);
    if (!profile || !profile.pin || body.pin !== profile.pin) {
      return { status: 401, body: detail.text("PIN incorrecto") };
    }
    return signIn(ctx, profile.id);
  });

  // Opening a session here needs no device headers: the client sends none on this request.
  box.route("POST", "auth/login/2fa-verify", (ctx) => {
    const body = bodyOf(ctx);
    const profileId = state.totpTokens.get(String(body.totp_token));
    if (!profileId || !checkSecondFactor(box, profileId, body.code)) {
      return { status: 401, body: detail.text("Código 2FA incorrecto") };
    }
    state.totpTokens.delete(String(body.totp_token));
    return { body: state.sessionReply(profileId, header(ctx, "x-device-id")) };
  });

  box.route("POST", "auth/2fa/trust-device", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const token = randomToken("dt");
    state.trustTokens.set(token, claims.sub);
    const expires = new Date(box.clock.now() + 30 * 86_400_000).toISOString();
    return { body: { trust_token: token, expires_at: expires } };
  });

  box.route("POST", "auth/refresh", (ctx) => {
    const token = String(bodyOf(ctx).refresh_token ?? "");
    const record = state.refreshTokens.get(token);
    if (!record || !record.valid) {
      return { status: 401, body: detail.text("Refresh token inválido") };
    }
    if (record.deviceId && state.blockedDevices.has(record.deviceId)) {
      return {
        status: 403,
        body: detail.coded("device_blocked", "Este dispositivo fue bloqueado"),
      };
    }
    const rotate = state.refreshRotation && header(ctx, "x-refresh-rotation") === "1";
    const reply = state.sessionReply(record.profileId, record.deviceId);
    if (rotate) record.valid = false;
    else {
      state.refreshTokens.delete(String(reply.refresh_token));
      delete reply.refresh_token;
    }
    return { body: reply };
  });

  box.route("POST", "auth/logout", (ctx) => {
    const record = state.refreshTokens.get(String(bodyOf(ctx).refresh_token ?? ""));
    if (record) record.valid = false;
    return { body: { ok: true } };
  });

  box.route("POST", "auth/register", (ctx) => {
    if (state.initialized)
      return { status: 409, body: detail.text("El sistema ya está configurado") };
    const body = bodyOf(ctx);
    const name = typeof body.name === "string" && body.name ? body.name : "Admin";
    const profile = {
      id: randomToken("p"),
      name,
      role: "admin" as const,
      workspace_role: "owner" as const,
      gender: "n",
      password: String(body.password ?? ""),
    };
    state.profiles.push(profile);
    state.initialized = true;
    if (typeof body.use_case === "string") state.useCase = body.use_case as typeof state.useCase;
    state.iotSetupComplete = false;
    return {
      body: {
        ...state.sessionReply(profile.id, header(ctx, "x-device-id")),
        iot_setup_complete: false,
      },
    };
  });

  box.route("GET", "auth/switch-rules", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return {
      body: {
        targets: state.profiles
          .filter((p) => p.id !== claims.sub)
          .map((p) => ({
            profile_id: p.id,
            name: p.name,
            role: p.role,
            workspace_role: p.workspace_role,
            auth_required: p.role === "admin" ? "password" : p.pin ? "pin" : "none",
          })),
      },
    };
  });

  box.route("POST", "auth/profiles/:id/switch", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return signIn(ctx, ctx.params.id);
  });

  box.route("GET", "auth/profiles", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { profiles: state.profiles.map((p) => state.publicProfile(p)) } };
  });

  const adminOnly = (ctx: RequestContext): Answer | null => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const me = state.profiles.find((p) => p.id === claims.sub);
    return me?.role === "admin"
      ? null
      : { status: 403, body: detail.text("Solo el administrador") };
  };

  box.route("POST", "auth/profiles", (ctx) => {
    const refused = adminOnly(ctx);
    if (refused) return refused;
    const body = bodyOf(ctx);
    if (typeof body.name !== "string" || body.name.trim() === "") {
      return { status: 422, body: detail.list("El nombre es obligatorio") };
    }
    const profile = {
      id: randomToken("p"),
      name: body.name,
      role: "user" as const,
      workspace_role: workspaceRoleOf(body.workspace_role),
      gender: String(body.gender ?? "n"),
      pin: typeof body.pin === "string" ? body.pin : undefined,
      permissions: Array.isArray(body.permissions) ? (body.permissions as string[]) : [],
    };
    state.profiles.push(profile);
    return { body: state.publicProfile(profile) };
  });

  box.route("DELETE", "auth/profiles/:id", (ctx) => {
    const refused = adminOnly(ctx);
    if (refused) return refused;
    const at = state.profiles.findIndex((p) => p.id === ctx.params.id);
    if (at < 0) return { status: 404, body: detail.text("Perfil no encontrado") };
    state.profiles.splice(at, 1);
    return { body: { ok: true } };
  });

  box.route("PATCH", "auth/profiles/:id/permissions", (ctx) => {
    const refused = adminOnly(ctx);
    if (refused) return refused;
    const profile = state.profiles.find((p) => p.id === ctx.params.id);
    if (!profile) return { status: 404, body: detail.text("Perfil no encontrado") };
    const permissions = bodyOf(ctx).permissions;
    profile.permissions = Array.isArray(permissions) ? (permissions as string[]) : [];
    return { body: { ok: true } };
  });

  box.route("PATCH", "auth/me/gender", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const profile = state.profiles.find((p) => p.id === claims.sub);
    if (profile) profile.gender = String(bodyOf(ctx).gender ?? "n");
    return { body: { ok: true } };
  });
}

// The kiosk session and the `quick/` requests made with its token, plus a demo chat stream.
function requireKiosk(ctx: RequestContext): Answer | null {
  if (!ctx.auth) return { status: 401, body: detail.text("Kiosk token required") };
  return null;
}

/** One rendered page: a small white PNG, as the box gives each page of a PDF. */
export const RENDERED_PAGE_PNG =
  "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAD0lEQVR4nGP4jwQYiOMAANuQL9FuRbCyAAAAAElFTkSuQmCC";

const QUICK_SCENES = [{ id: "sc-noche", name: "Noche" }];

export function installQuickRoutes(box: FakeBox): void {
  const { state } = box;

  box.route("POST", "quick/session", () => {
    const { token, kioskId } = state.issueKiosk();
    return {
      body: {
        access_token: token,
        expires_in: state.kioskTtlSeconds,
        kiosk_id: kioskId,
        workspace: { name: state.workspace.name, agent_name: state.agentName },
      },
    };
  });

  box.route("GET", "quick/context", (ctx) => requireKiosk(ctx) ?? { body: { greeting: "Hola" } });

  box.route(
    "GET",
    "quick/scenes",
    (ctx) =>
      requireKiosk(ctx) ?? {
        body: { scenes: QUICK_SCENES },
      },
  );

  box.route("POST", "quick/scene/:id/run", (ctx) => {
    const scene = QUICK_SCENES.find((s) => s.id === ctx.params.id);
    if (!scene)
      return requireKiosk(ctx) ?? { status: 404, body: detail.text("Escena no encontrada") };
    return requireKiosk(ctx) ?? { body: { summary: `Escena ${scene.name} lista` } };
  });
  // The kiosk's devices are the smart home's own (routes/smartHome.ts), so one home has one name
  // for each light.

  box.route("POST", "quick/chat/stream", (ctx) => {
    const refused = requireKiosk(ctx);
    if (refused) return refused;
    // The question is answered as the signed-in chat's demo answers it, so a kiosk user sees
    // their own words come back rather than a greeting that looks like the page's own.
    const { voice, message } = bodyOf(ctx);
    const asked = typeof message === "string" ? message.trim() : "";
    const lines = [
      { type: "thinking", content: "…" },
      ...(asked === ""
        ? [{ type: "text", content: `Hola, soy ${state.agentName}.` }]
        : [
            { type: "text", content: "Me preguntaste: " },
            { type: "text", content: asked },
          ]),
      { type: "done" },
    ];
    // A voice in the request asks for the answer's speech too, as the signed-in stream gives it.
    if (typeof voice === "string" && voice !== "") {
      lines.splice(lines.length - 1, 0, { type: "audio", content: makeWavBase64(700) });
    }
    return { chunks: lines.map((line) => `${JSON.stringify(line)}\n`), chunkDelayMs: 20 };
  });

  box.route("POST", "quick/extract-pdf", (ctx) => requireKiosk(ctx) ?? { body: { text: "PDF" } });
  box.route(
    "POST",
    "quick/vision-file",
    (ctx) => requireKiosk(ctx) ?? { body: { text: "Imagen" } },
  );
  box.route(
    "POST",
    "quick/render-pdf",
    (ctx) => requireKiosk(ctx) ?? { body: { pages: [RENDERED_PAGE_PNG] } },
  );
}

// Reachability, the assistant's personality, the nightly processing status and signal actions.
export function installMiscRoutes(box: FakeBox): void {
  const { state } = box;

  box.route("GET", "health/live", () => ({ body: { status: "ok" } }));

  box.route("GET", "settings/personality", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { ...state.personality, voice_id: state.voiceId } };
  });

  box.route("PUT", "settings/personality", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = ctx.body;
    if (!body || typeof body !== "object") {
      return { status: 422, body: detail.list("Cuerpo inválido") };
    }
    // The voice is the account's, chosen elsewhere: the personality record only shows it.
    const changes: Record<string, unknown> = { ...(body as Record<string, unknown>) };
    delete changes.voice_id;
    state.personality = { ...state.personality, ...changes };
    return { body: { ...state.personality, voice_id: state.voiceId } };
  });

  box.route("GET", "nce/status", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: state.nce };
  });

  box.route("POST", "nce/stop", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    stopNightlyRun(box);
    return { body: { ok: true } };
  });
}

/** One system metrics answer as the host agent gives it, with `overrides` merged per block. */
export function metricsAnswer(
  overrides: Record<string, unknown> = {},
  turn = 0,
): Record<string, unknown> {
  const wave = (base: number, swing: number, period: number) =>
    Math.round((base + swing * Math.sin((turn * 2 * Math.PI) / period)) * 10) / 10;
  const usedGb = wave(9.6, 1.2, 11);
  const vramMb = Math.round(wave(3100, 600, 9));
  const answer: Record<string, Record<string, unknown> | unknown> = {
    cpu: { usage_percent: wave(28, 14, 7), cores: 16 },
    ram: { usage_percent: Math.round((usedGb / 32) * 1000) / 10, used_gb: usedGb, total_gb: 32 },
    gpu: {
      name: "NVIDIA GeForce RTX 4060",
      usage_percent: wave(35, 25, 5),
      vram_used_mb: vramMb,
      vram_total_mb: 8192,
      vram_percent: Math.round((vramMb / 8192) * 1000) / 10,
      temperature_c: wave(58, 8, 13),
    },
    source: "host-agent",
    platform: "linux",
  };
  for (const [key, value] of Object.entries(overrides)) {
    const before = answer[key];
    answer[key] =
      value && typeof value === "object" && before && typeof before === "object"
        ? { ...(before as Record<string, unknown>), ...(value as Record<string, unknown>) }
        : value;
  }
  return answer;
}

/** How long the demo's identity learning reads after the first ask, and how fast it counts. */
export const LEARNING_DEMO = { runMs: 30_000, firstMemories: 3, perAsk: 4, askMs: 4000 } as const;

// The home screens' reads: the box's live system metrics (figures that move on every ask) and the
// identity learning's progress (a short reading run from the first ask, then done). A test steers
// either route with `box.script`.
export function installHomeRoutes(box: FakeBox): void {
  let metricsTurn = 0;
  let learningFrom: number | null = null;

  box.route("GET", "system/metrics", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    metricsTurn += 1;
    return { body: metricsAnswer({}, metricsTurn) };
  });

  box.route("GET", "onboarding/identity/deep-progress", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const now = box.clock.now();
    learningFrom ??= now;
    const elapsed = now - learningFrom;
    const memories =
      LEARNING_DEMO.firstMemories +
      LEARNING_DEMO.perAsk *
        Math.floor(Math.min(elapsed, LEARNING_DEMO.runMs) / LEARNING_DEMO.askMs);
    const done = elapsed >= LEARNING_DEMO.runMs;
    return { body: { status: done ? "done" : "reading", done, memories } };
  });
}
