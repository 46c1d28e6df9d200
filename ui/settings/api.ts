// The classic security settings' calls to the box, under the API root, with every id in a path and
// the current hash in a query encoded. Expected failures come back as values with the box's text.
import { apiFetch, boxExchange, deviceHeaders, detailText, type Fetcher } from "../shell/client";
import {
  readAccessDevices,
  readAccessSessions,
  readAnomalies,
  readAuditRows,
  type AccessDevice,
  type AccessSession,
  type AnomalyEntry,
  type AuditRow,
} from "./security";

export interface CallFailure {
  /** 0 when the box could not be reached. */
  status: number;
  /** The box's own `detail` text, when it gave one. */
  detail: string | null;
}

export type CallResult<T> = { ok: true; value: T } | { ok: false; failure: CallFailure };

export interface TwoFactorStatus {
  enabled: boolean;
  lastUsedAt: string | null;
}

/** The set-up answer; it lives only in the state of the screen that asked for it. */
export interface TwoFactorSetup {
  qr: string;
  secret: string;
  backupCodes: string[];
}

export interface SecurityApi {
  twoFactorStatus(): Promise<CallResult<TwoFactorStatus>>;
  setUpTwoFactor(body?: Record<string, never>): Promise<CallResult<TwoFactorSetup>>;
  verifyTwoFactor(code: string): Promise<CallResult<null>>;
  disableTwoFactor(code: string): Promise<CallResult<null>>;
  regenerateBackupCodes(code: string): Promise<CallResult<string[]>>;
  devices(currentHash: string | null): Promise<CallResult<AccessDevice[]>>;
  sessions(currentHash: string | null): Promise<CallResult<AccessSession[]>>;
  blockDevice(id: string): Promise<CallResult<null>>;
  unblockDevice(id: string): Promise<CallResult<null>>;
  removeDevice(id: string): Promise<CallResult<null>>;
  closeSession(id: string): Promise<CallResult<null>>;
  closeOtherSessions(currentHash: string | null): Promise<CallResult<null>>;
  audit(): Promise<CallResult<AuditRow[]>>;
  anomalies(limit: number): Promise<CallResult<AnomalyEntry[]>>;
  whitelist(identifier: string): Promise<CallResult<null>>;
}

const UNREADABLE = (status: number): CallResult<never> => ({
  ok: false,
  failure: { status, detail: null },
});

const withHash = (path: string, hash: string | null) =>
  hash ? `${path}?${new URLSearchParams({ current_hash: hash }).toString()}` : path;

const devicePath = (id: string, rest = "") => `devices/${encodeURIComponent(id)}${rest}`;

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;

/** The QR as an image address: a data URL as it comes, else Base64 PNG made into one. */
export function qrImageSource(qr: string): string {
  return qr.startsWith("data:") ? qr : `data:image/png;base64,${qr}`;
}

function readSetup(value: unknown): TwoFactorSetup | null {
  const qr = field(value, "qr_base64");
  const secret = field(value, "secret");
  const codes = field(value, "backup_codes");
  if (typeof qr !== "string" || typeof secret !== "string") return null;
  return {
    qr,
    secret,
    backupCodes: Array.isArray(codes)
      ? codes.filter((c): c is string => typeof c === "string")
      : [],
  };
}

export function createSecurityApi(request: Fetcher = apiFetch): SecurityApi {
  async function call(
    method: string,
    path: string,
    options: { body?: unknown; headers?: Record<string, string> } = {},
  ): Promise<CallResult<unknown>> {
    const reply = await boxExchange(path, { method, ...options, request });
    if (reply.ok) return { ok: true, value: reply.value };
    // An answer that is not JSON fails even an action that reads nothing of it: a portal's page
    // with 200 is no proof the box did anything.
    return {
      ok: false,
      failure: {
        status: reply.status,
        detail: reply.kind === "refused" ? detailText(reply.body) : null,
      },
    };
  }

  const read = async <T>(
    result: Promise<CallResult<unknown>>,
    parse: (value: unknown) => T | null,
  ): Promise<CallResult<T>> => {
    const r = await result;
    if (!r.ok) return r;
    const parsed = parse(r.value);
    return parsed === null ? UNREADABLE(200) : { ok: true, value: parsed };
  };
  const nothing = async (result: Promise<CallResult<unknown>>): Promise<CallResult<null>> => {
    const r = await result;
    return r.ok ? { ok: true, value: null } : r;
  };

  return {
    twoFactorStatus: () =>
      read(call("GET", "auth/2fa/status"), (value) => {
        const enabled = field(value, "enabled");
        if (typeof enabled !== "boolean") return null;
        const last = field(value, "last_used_at");
        return { enabled, lastUsedAt: typeof last === "string" ? last : null };
      }),
    setUpTwoFactor: (body) => read(call("POST", "auth/2fa/setup", { body }), readSetup),
    verifyTwoFactor: (code) => nothing(call("POST", "auth/2fa/verify", { body: { code } })),
    disableTwoFactor: (code) => nothing(call("POST", "auth/2fa/disable", { body: { code } })),
    regenerateBackupCodes: (code) =>
      read(call("POST", "auth/2fa/regenerate-backup", { body: { code } }), (value) => {
        const codes = field(value, "backup_codes");
        return Array.isArray(codes)
          ? codes.filter((c): c is string => typeof c === "string")
          : null;
      }),
    devices: async (hash) =>
      read(
        call("GET", withHash("devices", hash), { headers: await deviceHeaders() }),
        readAccessDevices,
      ),
    sessions: (hash) => read(call("GET", withHash("devices/sessions", hash)), readAccessSessions),
    blockDevice: (id) => nothing(call("POST", devicePath(id, "/block"))),
    unblockDevice: (id) => nothing(call("POST", devicePath(id, "/unblock"))),
    removeDevice: (id) => nothing(call("DELETE", devicePath(id))),
    closeSession: (id) => nothing(call("DELETE", `devices/sessions/${encodeURIComponent(id)}`)),
    closeOtherSessions: (hash) =>
      nothing(call("POST", "devices/sessions/revoke-others", { body: { current_hash: hash } })),
    audit: () => read(call("GET", "devices/audit?limit=30"), readAuditRows),
    anomalies: (limit) =>
      read(
        call(
          "GET",
          `security/anomalies?${new URLSearchParams({ limit: String(limit) }).toString()}`,
        ),
        readAnomalies,
      ),
    whitelist: (identifier) =>
      nothing(call("POST", "security/anomalies/whitelist", { body: { identifier, hours: 24 } })),
  };
}
