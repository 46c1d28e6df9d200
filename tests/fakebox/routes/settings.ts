// Account and security: two-factor sign-in with real TOTP secrets and single-use backup codes, the
// account's deletion, the devices and sessions that hold access (blocking, removal, closing the
// others), the sign-in log, the tunnel, device links and the rate limiter's anomaly log. A test
// steers them through `settingsControls(box)`; every box starts with the demo devices, sessions and
// one anomaly, so `make run` shows them too.
import { createHash, randomBytes } from "node:crypto";
import { authenticator } from "otplib";
import QRCode from "qrcode";
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import type { BoxState, FakeProfile } from "../state";
import { bodyOf } from "./shell";

export interface SecondFactor {
  secret: string;
  /** Codes not used yet; each works once. */
  backupCodes: Set<string>;
  /** False between the set-up and its first verified code. */
  enabled: boolean;
  lastUsedAt: string | null;
}

export interface FakeDevice {
  id: string;
  name: string;
  type: "desktop" | "mobile" | "tablet" | "browser" | "unknown";
  browser: string;
  os: string;
  ipAddress: string;
  location: string | null;
  userAgent: string;
  lastSeenAt: number;
  linkedAt: number;
  blockedAt: number | null;
}

export interface FakeSession {
  id: string;
  deviceId: string;
  deviceInfo: string;
  createdAt: number;
  /** The refresh token behind the session, when the session is one this box issued. */
  refreshToken?: string;
}

export interface AuditEntry {
  event_type: string;
  ip_address: string | null;
  created_at: string;
}

export interface AnomalyEntry {
  seq: number;
  action: string;
  resource: string;
  created_at: string;
  metadata: Record<string, unknown>;
}

export interface SettingsControls {
  /** Each profile's second factor, once set up. */
  readonly secondFactors: Map<string, SecondFactor>;
  readonly devices: FakeDevice[];
  /** Sessions that no refresh token of this box stands behind (the demo ones). */
  readonly demoSessions: FakeSession[];
  readonly audit: AuditEntry[];
  readonly anomalies: AnomalyEntry[];
  tunnel: { enabled: boolean; status: string; domain: string | null };
  /** What the next device link answers; by default a url, a code and 300 s. */
  link: { url?: string; expires_in?: number } | null;
  /** The profiles whose account was deleted, in order. */
  readonly deletedAccounts: string[];
  /** The current code of a profile's second factor on the box's clock. */
  currentCode(profileId: string): string;
}

const controls = new WeakMap<FakeBox, SettingsControls>();

const MINUTE = 60_000;
const DAY = 86_400_000;
const ISSUER = "Velmora";

function totpAt(box: FakeBox) {
  // One step either side, as authenticator apps drift by a few seconds.
  return authenticator.clone({ epoch: box.clock.now(), window: 1 });
}

function newBackupCodes(): Set<string> {
  const codes = new Set<string>();
  while (codes.size < 8) {
    const raw = randomBytes(4).toString("hex").toUpperCase();
    codes.add(`${raw.slice(0, 4)}-${raw.slice(4)}`);
  }
  return codes;
}

const compact = (code: string) => code.replace(/[\s-]/g, "").toUpperCase();

/**
 * True when the code is the profile's current TOTP code or one of its unused backup codes (which
 * is then spent). A profile without a secret of its own keeps the demo's fixed code.
 */
export function checkSecondFactor(box: FakeBox, profileId: string, code: unknown): boolean {
  if (typeof code !== "string" || code.trim() === "") return false;
  const factor = controls.get(box)?.secondFactors.get(profileId);
  if (!factor) return code === "123456";
  const typed = compact(code);
  let ok = /^\d{6}$/.test(typed) && totpAt(box).check(typed, factor.secret);
  if (!ok) {
    const backup = [...factor.backupCodes].find((c) => compact(c) === typed);
    if (backup) {
      factor.backupCodes.delete(backup);
      ok = true;
    }
  }
  if (ok) factor.lastUsedAt = new Date(box.clock.now()).toISOString();
  return ok;
}

export function profileOf(box: FakeBox, id: string): FakeProfile | undefined {
  return box.state.profiles.find((p) => p.id === id);
}

const sha256 = (text: string) => createHash("sha256").update(text).digest("hex");

function demoDevices(now: number): FakeDevice[] {
  return [
    {
      id: "dev-telefono",
      name: "📱 Teléfono de Luis",
      type: "mobile",
      browser: "Safari",
      os: "iOS",
      ipAddress: "192.168.1.23",
      location: "Casa",
      userAgent:
        "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
      lastSeenAt: now - 3 * MINUTE,
      linkedAt: now - 20 * DAY,
      blockedAt: null,
    },
    {
      id: "dev-tablet",
      name: "Tablet de la cocina",
      type: "tablet",
      browser: "Chrome",
      os: "Android",
      ipAddress: "192.168.1.40",
      location: null,
      userAgent:
        "Mozilla/5.0 (Linux; Android 14; SM-X710) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36",
      lastSeenAt: now - 2 * 60 * MINUTE,
      linkedAt: now - 45 * DAY,
      blockedAt: null,
    },
    {
      id: "dev-laptop",
      name: "Laptop del estudio",
      type: "desktop",
      browser: "Firefox",
      os: "Linux",
      ipAddress: "192.168.1.57",
      location: null,
      userAgent: "Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0",
      lastSeenAt: now - 12 * DAY,
      linkedAt: now - 90 * DAY,
      blockedAt: null,
    },
  ];
}

function demoSessions(now: number): FakeSession[] {
  return [
    {
      id: "ses-telefono",
      deviceId: "dev-telefono",
      deviceInfo: demoDevices(now)[0].userAgent,
      createdAt: now - 2 * DAY,
    },
    {
      id: "ses-tablet",
      deviceId: "dev-tablet",
      deviceInfo: demoDevices(now)[1].userAgent,
      createdAt: now - 6 * DAY,
    },
    {
      id: "ses-antigua",
      deviceId: "",
      deviceInfo:
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0",
      createdAt: now - 9 * DAY,
    },
  ];
}

function demoAudit(now: number): AuditEntry[] {
  const at = (ms: number) => new Date(now - ms).toISOString();
  return [
    { event_type: "auth.login_admin", ip_address: "127.0.0.1", created_at: at(5 * MINUTE) },
    { event_type: "auth.failed_pin", ip_address: "192.168.1.40", created_at: at(3 * 60 * MINUTE) },
    { event_type: "device.linked", ip_address: "192.168.1.23", created_at: at(20 * DAY) },
  ];
}

function demoAnomalies(now: number): AnomalyEntry[] {
  return [
    {
      seq: 41,
      action: "anomaly_detected",
      resource: "/api/v1/files/raw",
      created_at: new Date(now - 40 * MINUTE).toISOString(),
      metadata: {
        rule: "/api/v1/files/raw",
        count: 64,
        limit: 30,
        bucket: "minute",
        identifier: "ip:192.168.1.40",
      },
    },
  ];
}

export function settingsControls(box: FakeBox): SettingsControls {
  let found = controls.get(box);
  if (!found) {
    const now = box.clock.now();
    found = {
      secondFactors: new Map(),
      devices: demoDevices(now),
      demoSessions: demoSessions(now),
      audit: demoAudit(now),
      anomalies: demoAnomalies(now),
      tunnel: { enabled: true, status: "connected", domain: "casa.velmora.test" },
      link: null,
      deletedAccounts: [],
      currentCode(profileId) {
        const factor = found?.secondFactors.get(profileId);
        if (!factor) throw new Error(`${profileId} has no second factor set up`);
        return authenticator.clone({ epoch: box.clock.now() }).generate(factor.secret);
      },
    };
    controls.set(box, found);
  }
  return found;
}

export function adminOnly(ctx: RequestContext): Answer | FakeProfile {
  const claims = requireUser(ctx);
  if (isAnswer(claims)) return claims;
  const me = profileOf(ctx.box, claims.sub);
  if (!me) return { status: 401, body: detail.text("Not authenticated") };
  return me.role === "admin" ? me : { status: 403, body: detail.text("Solo el administrador") };
}

function signedIn(ctx: RequestContext): Answer | FakeProfile {
  const claims = requireUser(ctx);
  if (isAnswer(claims)) return claims;
  return profileOf(ctx.box, claims.sub) ?? { status: 401, body: detail.text("Not authenticated") };
}

export const isProfile = (value: Answer | FakeProfile): value is FakeProfile => "role" in value;

function header(ctx: RequestContext, name: string): string | null {
  const value = ctx.headers[name];
  return typeof value === "string" && value.length > 0 ? value : null;
}

/** The refresh tokens that still open a session of this profile. */
function liveTokens(state: BoxState, profileId: string): [string, string | null][] {
  return [...state.refreshTokens]
    .filter(([, record]) => record.valid && record.profileId === profileId)
    .map(([token, record]) => [token, record.deviceId]);
}

function sessionsOf(box: FakeBox, profileId: string): FakeSession[] {
  const own = liveTokens(box.state, profileId).map(([token, deviceId]) => ({
    id: `ses-${sha256(token).slice(0, 12)}`,
    deviceId: deviceId ?? "",
    deviceInfo: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Velmora",
    createdAt: box.clock.now(),
    refreshToken: token,
  }));
  const profile = profileOf(box, profileId);
  // The demo's other sessions belong to the owner's household view.
  const demo = profile?.role === "admin" ? settingsControls(box).demoSessions : [];
  return [...own, ...demo];
}

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString());

export function installSettingsRoutes(box: FakeBox): void {
  const { state } = box;
  const area = settingsControls(box);
  const record = (event: string) =>
    area.audit.unshift({
      event_type: event,
      ip_address: "127.0.0.1",
      created_at: new Date(box.clock.now()).toISOString(),
    });

  // ---- two-factor sign-in ------------------------------------------------------------------

  box.route("GET", "auth/2fa/status", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const factor = area.secondFactors.get(me.id);
    return {
      body: {
        enabled: Boolean(factor?.enabled ?? me.twoFactor),
        last_used_at: factor?.lastUsedAt ?? null,
      },
    };
  });

  box.route("POST", "auth/2fa/setup", async (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    if (area.secondFactors.get(me.id)?.enabled) {
      return { status: 400, body: detail.text("2FA ya está activo") };
    }
    const secret = authenticator.generateSecret();
    const backupCodes = newBackupCodes();
    area.secondFactors.set(me.id, { secret, backupCodes, enabled: false, lastUsedAt: null });
    const uri = authenticator.keyuri(me.name, ISSUER, secret);
    const png = await QRCode.toDataURL(uri, { margin: 1, width: 240 });
    return {
      body: {
        qr_base64: png.replace(/^data:image\/png;base64,/, ""),
        secret,
        backup_codes: [...backupCodes],
      },
    };
  });

  box.route("POST", "auth/2fa/verify", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const factor = area.secondFactors.get(me.id);
    if (!factor) return { status: 400, body: detail.text("Primero inicia la configuración") };
    const code = String(bodyOf(ctx).code ?? "");
    if (!/^\d{6}$/.test(code) || !totpAt(box).check(code, factor.secret)) {
      return { status: 400, body: detail.text("Código incorrecto") };
    }
    factor.enabled = true;
    factor.lastUsedAt = new Date(box.clock.now()).toISOString();
    me.twoFactor = true;
    record("auth.2fa_enabled");
    return { body: { ok: true } };
  });

  box.route("POST", "auth/2fa/disable", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    if (!me.twoFactor) return { status: 400, body: detail.text("2FA no está activo") };
    if (!checkSecondFactor(box, me.id, bodyOf(ctx).code)) {
      return { status: 400, body: detail.text("Código incorrecto") };
    }
    area.secondFactors.delete(me.id);
    me.twoFactor = false;
    record("auth.2fa_disabled");
    return { body: { ok: true } };
  });

  box.route("POST", "auth/2fa/regenerate-backup", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const factor = area.secondFactors.get(me.id);
    if (!factor?.enabled) return { status: 400, body: detail.text("2FA no está activo") };
    const code = String(bodyOf(ctx).code ?? "");
    if (!/^\d{6}$/.test(code) || !totpAt(box).check(code, factor.secret)) {
      return { status: 400, body: detail.text("Código incorrecto") };
    }
    factor.backupCodes = newBackupCodes();
    return { body: { backup_codes: [...factor.backupCodes] } };
  });

  // ---- the account -----------------------------------------------------------------------

  box.route("GET", "auth/me", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    return {
      body: {
        id: me.id,
        name: me.name,
        role: me.role,
        account_name: state.workspace.name,
        gender: me.gender,
      },
    };
  });

  box.route("POST", "auth/account/delete", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const body = bodyOf(ctx);
    const name = typeof body.confirm_name === "string" ? body.confirm_name.trim() : "";
    if (name.toLocaleLowerCase("es") !== me.name.toLocaleLowerCase("es")) {
      return { status: 400, body: detail.text("El nombre no coincide") };
    }
    const credential = String(body.credential ?? "");
    const expected = me.role === "admin" ? me.password : me.pin;
    if (!expected || credential !== expected) {
      const what = me.role === "admin" ? "Contraseña incorrecta" : "PIN incorrecto";
      return { status: 401, body: detail.text(what) };
    }
    if (me.twoFactor) {
      if (body.totp_code === undefined || body.totp_code === "") {
        return { status: 400, body: detail.text("Código 2FA requerido") };
      }
      if (!checkSecondFactor(box, me.id, body.totp_code)) {
        return { status: 401, body: detail.text("Código 2FA incorrecto") };
      }
    }
    state.profiles.splice(state.profiles.indexOf(me), 1);
    for (const token of state.refreshTokens.values()) {
      if (token.profileId === me.id) token.valid = false;
    }
    area.secondFactors.delete(me.id);
    area.deletedAccounts.push(me.id);
    return { body: { ok: true } };
  });

  // ---- devices and sessions --------------------------------------------------------------

  const hashedToken = (ctx: RequestContext): string | null => {
    const given = ctx.query.get("current_hash") ?? bodyOf(ctx).current_hash;
    return typeof given === "string" && given !== "" ? given : null;
  };

  box.route("GET", "devices", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const now = box.clock.now();
    const thisId = header(ctx, "x-device-id") ?? ctx.auth?.dev ?? null;
    const sessions = sessionsOf(box, me.id);
    const list = me.role === "admin" ? [...area.devices] : [];
    if (thisId && !list.some((d) => d.id === thisId)) {
      list.unshift({
        id: thisId,
        name: header(ctx, "x-device-name") ?? "Este equipo",
        type: "desktop",
        browser: "Velmora",
        os: header(ctx, "x-device-platform") ?? "Linux",
        ipAddress: "127.0.0.1",
        location: null,
        userAgent: String(ctx.headers["user-agent"] ?? ""),
        lastSeenAt: now,
        linkedAt: now,
        blockedAt: null,
      });
    }
    return {
      body: list.map((device) => {
        const session = sessions.find((s) => s.deviceId === device.id);
        const blocked = state.blockedDevices.has(device.id);
        return {
          id: device.id,
          name: device.name,
          type: device.type,
          device_type: device.type,
          browser: device.browser,
          os: device.os,
          is_current: device.id === thisId,
          is_active: true,
          is_blocked: blocked,
          blocked_at: blocked ? iso(device.blockedAt ?? now) : null,
          active_session:
            session && !blocked ? { id: session.id, created_at: iso(session.createdAt) } : null,
          last_seen_at: iso(device.lastSeenAt),
          linked_at: iso(device.linkedAt),
          ip_address: device.ipAddress,
          location: device.location,
          user_agent: device.userAgent,
        };
      }),
    };
  });

  box.route("GET", "devices/sessions", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const current = hashedToken(ctx);
    return {
      body: sessionsOf(box, me.id).map((session) => ({
        id: session.id,
        device_id: session.deviceId,
        device_info: session.deviceInfo,
        is_current: Boolean(
          current && session.refreshToken && sha256(session.refreshToken) === current,
        ),
        created_at: iso(session.createdAt),
      })),
    };
  });

  const deviceAction = (ctx: RequestContext): Answer | FakeDevice => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    const device = area.devices.find((d) => d.id === ctx.params.id);
    return device ?? { status: 404, body: detail.text("Dispositivo no encontrado") };
  };
  const isDevice = (value: Answer | FakeDevice): value is FakeDevice => "linkedAt" in value;

  box.route("POST", "devices/:id/block", (ctx) => {
    const device = deviceAction(ctx);
    if (!isDevice(device)) return device;
    if (device.id === ctx.auth?.dev) {
      return { status: 400, body: detail.text("No puedes bloquear este dispositivo") };
    }
    state.blockedDevices.add(device.id);
    device.blockedAt = box.clock.now();
    record("device.blocked");
    return { body: { ok: true } };
  });

  box.route("POST", "devices/:id/unblock", (ctx) => {
    const device = deviceAction(ctx);
    if (!isDevice(device)) return device;
    state.blockedDevices.delete(device.id);
    device.blockedAt = null;
    record("device.unblocked");
    return { body: { ok: true } };
  });

  box.route("DELETE", "devices/:id", (ctx) => {
    const device = deviceAction(ctx);
    if (!isDevice(device)) return device;
    area.devices.splice(area.devices.indexOf(device), 1);
    for (const session of [...area.demoSessions]) {
      if (session.deviceId === device.id)
        area.demoSessions.splice(area.demoSessions.indexOf(session), 1);
    }
    for (const token of state.refreshTokens.values()) {
      if (token.deviceId === device.id) token.valid = false;
    }
    record("device.revoked");
    return { body: { ok: true } };
  });

  box.route("DELETE", "devices/sessions/:id", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const session = sessionsOf(box, me.id).find((s) => s.id === ctx.params.id);
    if (!session) return { status: 404, body: detail.text("Sesión no encontrada") };
    if (session.refreshToken) {
      const token = state.refreshTokens.get(session.refreshToken);
      if (token) token.valid = false;
    } else area.demoSessions.splice(area.demoSessions.indexOf(session), 1);
    return { body: { ok: true } };
  });

  box.route("POST", "devices/sessions/revoke-others", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const current = hashedToken(ctx);
    if (!current) return { status: 422, body: detail.list("current_hash es obligatorio") };
    for (const [token, tokenRecord] of state.refreshTokens) {
      if (tokenRecord.profileId === me.id && sha256(token) !== current) tokenRecord.valid = false;
    }
    if (me.role === "admin") area.demoSessions.length = 0;
    return { body: { ok: true } };
  });

  box.route("GET", "devices/audit", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    const limit = Number(ctx.query.get("limit") ?? 30);
    return { body: area.audit.slice(0, Number.isFinite(limit) ? limit : 30) };
  });

  box.route("GET", "devices/tunnel/status", (ctx) => {
    const me = signedIn(ctx);
    if (!isProfile(me)) return me;
    return { body: area.tunnel };
  });

  box.route("POST", "devices/link/generate", (ctx) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    const code = randomBytes(24).toString("base64url");
    const shape = area.link ?? {
      url: `${box.url}/vincular?token=${encodeURIComponent(code)}`,
      expires_in: 300,
    };
    return { body: { code, ...shape } };
  });

  // ---- the rate limiter's anomalies ------------------------------------------------------

  box.route("GET", "security/anomalies", (ctx) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    const limit = Number(ctx.query.get("limit") ?? 50);
    const newest = [...area.anomalies].sort((a, b) => b.seq - a.seq);
    return { body: { entries: newest.slice(0, Number.isFinite(limit) ? limit : 50) } };
  });

  box.route("POST", "security/anomalies/whitelist", (ctx) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    const body = bodyOf(ctx);
    if (typeof body.identifier !== "string" || body.identifier === "") {
      return { status: 422, body: detail.list("identifier es obligatorio") };
    }
    const seq = Math.max(0, ...area.anomalies.map((a) => a.seq)) + 1;
    area.anomalies.push({
      seq,
      action: "anomaly_whitelisted",
      resource: body.identifier,
      created_at: new Date(box.clock.now()).toISOString(),
      metadata: { identifier: body.identifier, hours: Number(body.hours ?? 24) },
    });
    return { body: { ok: true } };
  });
}
