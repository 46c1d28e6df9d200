// What the security settings read from the box and how they word it: devices with access, sessions,
// the sign-in log's labels, browser identifications, ages, and the rate limiter's anomaly alerts.

export type DeviceType = "desktop" | "mobile" | "tablet" | "browser" | "unknown";

export interface AccessDevice {
  id: string;
  name: string;
  deviceType: DeviceType;
  browser: string;
  os: string;
  isCurrent: boolean;
  isBlocked: boolean;
  blockedAt: string | null;
  hasSession: boolean;
  lastSeenAt: string | null;
}

export interface AccessSession {
  id: string;
  /** Empty for a session from before devices were tracked (a legacy session). */
  deviceId: string;
  deviceInfo: string;
  isCurrent: boolean;
  createdAt: string | null;
}

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null;
const text = (value: unknown) => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

const DEVICE_TYPES: readonly DeviceType[] = ["desktop", "mobile", "tablet", "browser", "unknown"];

function deviceTypeOf(value: unknown): DeviceType {
  return DEVICE_TYPES.find((type) => type === value) ?? "unknown";
}

/** The list of a reply given as a list or as an object holding it under `key`. */
export function listOf(answer: unknown, key: string): unknown[] | null {
  if (Array.isArray(answer)) return answer;
  if (isObject(answer) && Array.isArray(answer[key])) return answer[key] as unknown[];
  return null;
}

/** The devices of GET devices; entries without an id are left out. */
export function readAccessDevices(answer: unknown): AccessDevice[] | null {
  const list = listOf(answer, "devices");
  if (!list) return null;
  return list.filter(isObject).flatMap((item) => {
    const id = text(item.id);
    if (id === "") return [];
    return [
      {
        id,
        name: text(item.name),
        deviceType: deviceTypeOf(item.device_type),
        browser: text(item.browser),
        os: text(item.os),
        isCurrent: item.is_current === true,
        isBlocked: item.is_blocked === true,
        blockedAt: textOrNull(item.blocked_at),
        hasSession: item.active_session !== null && item.active_session !== undefined,
        lastSeenAt: textOrNull(item.last_seen_at),
      },
    ];
  });
}

/** The sessions of GET devices/sessions; entries without an id are left out. */
export function readAccessSessions(answer: unknown): AccessSession[] | null {
  const list = listOf(answer, "sessions");
  if (!list) return null;
  return list.filter(isObject).flatMap((item) => {
    const id = text(item.id);
    if (id === "") return [];
    return [
      {
        id,
        deviceId: text(item.device_id),
        deviceInfo: text(item.device_info),
        isCurrent: item.is_current === true,
        createdAt: textOrNull(item.created_at),
      },
    ];
  });
}

/**
 * The sessions "Cerrar las otras sesiones" would end: the other devices that hold a session and the
 * legacy sessions of other browsers. This device and this browser's own legacy session stay.
 */
export function otherSessionsCount(devices: AccessDevice[], legacy: AccessSession[]): number {
  const devicesWithSession = devices.filter((d) => !d.isCurrent && d.hasSession && !d.isBlocked);
  return devicesWithSession.length + legacy.filter((s) => !s.isCurrent).length;
}

/** A device's name without leading marks (emoji, symbols), else what is known of it. */
export function deviceDisplayName(device: {
  name?: string;
  browser?: string;
  os?: string;
}): string {
  const name = (device.name ?? "").replace(/^[^\p{L}\p{N}]+/u, "").trim();
  if (name !== "") return name;
  const browser = (device.browser ?? "").trim();
  const os = (device.os ?? "").trim();
  if (browser !== "" && os !== "") return `${browser} / ${os}`;
  return os || browser || "Dispositivo";
}

/** How long ago a session or device was seen, as the device lists write it. */
export { seenAgo as relativeSeen } from "../shell/kit";

export interface UserAgentReading {
  type: DeviceType;
  browser: string;
  os: string;
}

/**
 * Reads a browser identification. Opera's and the Apple mobiles' texts also name Chrome and
 * "Mac OS", so those are told apart first.
 */
export function parseUserAgent(userAgent: string | null | undefined): UserAgentReading {
  const ua = (userAgent ?? "").toLowerCase();
  if (ua.trim() === "") return { type: "unknown", browser: "Desconocido", os: "Desconocido" };
  const android = ua.includes("android");
  const mobile = ua.includes("mobile");
  let type: DeviceType = "browser";
  if (ua.includes("iphone") || (android && mobile)) type = "mobile";
  else if (ua.includes("ipad") || android) type = "tablet";
  else if (/macintosh|windows|linux/.test(ua)) type = "desktop";

  let browser = "Navegador";
  if (ua.includes("edg/")) browser = "Edge";
  else if (ua.includes("opera") || ua.includes("opr")) browser = "Opera";
  else if (ua.includes("chrome")) browser = "Chrome";
  else if (ua.includes("firefox")) browser = "Firefox";
  else if (ua.includes("safari")) browser = "Safari";

  let os = "Desconocido";
  if (ua.includes("windows")) os = "Windows";
  else if (ua.includes("iphone")) os = "iOS";
  else if (ua.includes("ipad")) os = "iPadOS";
  else if (ua.includes("macintosh") || ua.includes("mac os")) os = "macOS";
  else if (android) os = "Android";
  else if (ua.includes("linux")) os = "Linux";
  return { type, browser, os };
}

export type AuditTone = "good" | "bad" | "warn" | "info";

export const AUDIT_EVENT_LABELS: Readonly<Record<string, { label: string; tone: AuditTone }>> = {
  "auth.login": { label: "Inicio de sesión", tone: "good" },
  "auth.login_admin": { label: "Login admin", tone: "good" },
  "auth.login_pin": { label: "Login PIN", tone: "good" },
  "auth.failed_pin": { label: "PIN incorrecto", tone: "bad" },
  "auth.failed_password": { label: "Password incorrecto", tone: "bad" },
  "auth.logout": { label: "Cierre de sesión", tone: "warn" },
  "auth.refresh": { label: "Token renovado", tone: "info" },
  "auth.2fa_enabled": { label: "2FA activado", tone: "good" },
  "auth.2fa_disabled": { label: "2FA desactivado", tone: "warn" },
  "auth.2fa_bruteforce": { label: "2FA fuerza bruta", tone: "bad" },
  "admin.create_profile": { label: "Perfil creado", tone: "good" },
  "admin.delete_profile": { label: "Perfil eliminado", tone: "bad" },
  "device.linked": { label: "Dispositivo vinculado", tone: "good" },
  "device.revoked": { label: "Dispositivo revocado", tone: "bad" },
  "device.blocked": { label: "Dispositivo bloqueado", tone: "bad" },
  "device.unblocked": { label: "Dispositivo desbloqueado", tone: "good" },
  "silent_mode.engaged": { label: "Modo silencio ON", tone: "info" },
  "silent_mode.disengaged": { label: "Modo silencio OFF", tone: "info" },
};

/** An event's label and tone; a type the table does not know shows as itself. */
export function auditEvent(type: string): { label: string; tone: AuditTone | null } {
  return Object.hasOwn(AUDIT_EVENT_LABELS, type)
    ? AUDIT_EVENT_LABELS[type]
    : { label: type, tone: null };
}

export interface AuditRow {
  eventType: string;
  ipAddress: string | null;
  createdAt: string | null;
}

export function readAuditRows(answer: unknown): AuditRow[] | null {
  const list = listOf(answer, "events");
  if (!list) return null;
  return list.filter(isObject).map((item) => ({
    eventType: text(item.event_type),
    ipAddress: textOrNull(item.ip_address),
    createdAt: textOrNull(item.created_at),
  }));
}

// ---- the rate limiter's anomalies ------------------------------------------------------------

export interface AnomalyEntry {
  seq: number;
  action: string;
  resource: string;
  createdAt: string | null;
  rule: string;
  count: number | null;
  limit: number | null;
  bucket: string;
  identifier: string;
}

const numberOrNull = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

/** The entries of GET security/anomalies ({entries}); null for an answer of another shape. */
export function readAnomalies(answer: unknown): AnomalyEntry[] | null {
  if (!isObject(answer) || !Array.isArray(answer.entries)) return null;
  return (answer.entries as unknown[]).filter(isObject).map((item) => {
    const metadata = isObject(item.metadata) ? item.metadata : {};
    const resource = text(item.resource);
    return {
      seq: numberOrNull(item.seq) ?? 0,
      action: text(item.action),
      resource,
      createdAt: textOrNull(item.created_at),
      rule: text(metadata.rule),
      count: numberOrNull(metadata.count),
      limit: numberOrNull(metadata.limit),
      bucket: text(metadata.bucket),
      identifier: text(metadata.identifier) || resource,
    };
  });
}

export const ANOMALY_PATH_KINDS: Readonly<Record<string, string>> = {
  "/api/v1/files/raw": "descargas de archivos",
  "/api/v1/cloud/file/preview": "vistas previas de archivos",
  "/api/v1/user-files/download": "descargas de archivos",
  "/api/v1/cloud/destinations/test": "pruebas de destinos",
};

export const anomalyKind = (rule: string) =>
  Object.hasOwn(ANOMALY_PATH_KINDS, rule) ? ANOMALY_PATH_KINDS[rule] : "solicitudes";

const BUCKETS: Readonly<Record<string, string>> = {
  minute: "un minuto",
  hour: "una hora",
  day: "un día",
};

export const bucketText = (bucket: string) =>
  Object.hasOwn(BUCKETS, bucket) ? BUCKETS[bucket] : "poco tiempo";

/**
 * The alert the v3 section shows: the first detection whose identifier no later whitelisting
 * (a higher seq) covers. An older whitelisting does not hide a newer detection.
 */
export function currentAlert(entries: AnomalyEntry[]): AnomalyEntry | null {
  return (
    entries.find(
      (entry) =>
        entry.action === "anomaly_detected" &&
        !entries.some(
          (other) =>
            other.action === "anomaly_whitelisted" &&
            other.identifier === entry.identifier &&
            other.seq > entry.seq,
        ),
    ) ?? null
  );
}

/** The alert's title and detail line in the v3 section's words. */
export function alertWording(
  entry: AnomalyEntry,
  dateLabel: (time: string | null) => string,
): { title: string; detail: string } {
  const amount = (value: number | null) => (value === null ? "?" : String(value));
  const from = entry.identifier.startsWith("ip:")
    ? `desde la dirección ${entry.identifier.slice("ip:".length)}`
    : "desde una sesión abierta";
  return {
    title: `Muchas ${anomalyKind(entry.rule)} seguidas`,
    detail: `${dateLabel(entry.createdAt)} · ${amount(entry.count)} en ${bucketText(entry.bucket)} (el tope es ${amount(entry.limit)}) · ${from}`,
  };
}
