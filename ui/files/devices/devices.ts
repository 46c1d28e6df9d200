// The devices page's records and words: linked devices, sessions, the sign-in log's own labels, the
// tunnel, the link's countdown, and this page's own reading of a browser identification.

export type LinkedDeviceType = "desktop" | "mobile" | "tablet" | "browser" | "unknown";

export interface LinkedDevice {
  id: string;
  name: string;
  type: LinkedDeviceType;
  browser: string;
  os: string;
  isCurrent: boolean;
  isActive: boolean;
  lastSeenAt: string | null;
  linkedAt: string | null;
  ipAddress: string | null;
  location: string | null;
}

export interface DeviceSession {
  id: string;
  deviceInfo: string;
  isCurrent: boolean;
  createdAt: string | null;
}

export interface DeviceAuditEvent {
  eventType: string;
  ipAddress: string | null;
  createdAt: string | null;
}

export interface TunnelStatus {
  enabled: boolean;
  status: string;
  domain: string | null;
}

export const NO_TUNNEL: TunnelStatus = { enabled: false, status: "unknown", domain: null };

export interface DeviceLink {
  url: string;
  code: string;
  expiresIn: number;
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null;
const text = (value: unknown) => (typeof value === "string" ? value : "");
const optional = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);
const TYPES: readonly LinkedDeviceType[] = ["desktop", "mobile", "tablet", "browser", "unknown"];

export function readLinkedDevices(answer: unknown): LinkedDevice[] | null {
  if (!Array.isArray(answer)) return null;
  return answer.filter(isObject).map((item) => ({
    id: text(item.id),
    name: text(item.name),
    type: TYPES.find((t) => t === item.type) ?? "unknown",
    browser: text(item.browser),
    os: text(item.os),
    isCurrent: item.is_current === true,
    isActive: item.is_active === true,
    lastSeenAt: optional(item.last_seen_at),
    linkedAt: optional(item.linked_at),
    ipAddress: optional(item.ip_address),
    location: optional(item.location),
  }));
}

export function readDeviceSessions(answer: unknown): DeviceSession[] | null {
  if (!Array.isArray(answer)) return null;
  return answer.filter(isObject).map((item) => ({
    id: text(item.id),
    deviceInfo: text(item.device_info),
    isCurrent: item.is_current === true,
    createdAt: optional(item.created_at),
  }));
}

export function readDeviceAudit(answer: unknown): DeviceAuditEvent[] | null {
  if (!Array.isArray(answer)) return null;
  return answer.filter(isObject).map((item) => ({
    eventType: text(item.event_type),
    ipAddress: optional(item.ip_address),
    createdAt: optional(item.created_at),
  }));
}

export function readTunnel(answer: unknown): TunnelStatus | null {
  if (!isObject(answer)) return null;
  return {
    enabled: answer.enabled === true,
    status: text(answer.status) || "unknown",
    domain: optional(answer.domain),
  };
}

export const LINK_SECONDS = 300;

export function readDeviceLink(answer: unknown): DeviceLink | null {
  if (!isObject(answer)) return null;
  const expires = answer.expires_in;
  return {
    url: text(answer.url),
    code: text(answer.code),
    expiresIn:
      typeof expires === "number" && Number.isFinite(expires) && expires > 0
        ? expires
        : LINK_SECONDS,
  };
}

/** What the QR and the text show: the link, or an address made from the code when it has none. */
export function linkAddress(link: DeviceLink): string {
  return link.url !== "" ? link.url : `https://velmora.local/link/${link.code.slice(0, 12)}`;
}

/** "4:59" for the seconds left. */
export function countdownText(seconds: number): string {
  const left = Math.max(0, Math.floor(seconds));
  return `${Math.floor(left / 60)}:${String(left % 60).padStart(2, "0")}`;
}

const ONLINE_MS = 5 * 60_000;

/** Online: this device, or one seen less than 5 minutes ago. */
export function isOnline(device: LinkedDevice, now: number): boolean {
  if (device.isCurrent) return true;
  if (!device.lastSeenAt) return false;
  const seen = new Date(device.lastSeenAt).getTime();
  return !Number.isNaN(seen) && now - seen < ONLINE_MS;
}

/** Bulk revocation is offered only when more than one other active device exists. */
export const othersToRevoke = (devices: LinkedDevice[]) =>
  devices.filter((d) => d.isActive && !d.isCurrent);

export const DEVICE_AUDIT_LABELS: Readonly<Record<string, string>> = {
  "auth.login": "Inicio de sesion",
  "auth.login_admin": "Login admin",
  "auth.login_pin": "Login PIN",
  "auth.failed_pin": "PIN incorrecto",
  "auth.failed_password": "Password incorrecto",
  "auth.logout": "Cierre de sesion",
  "auth.refresh": "Token renovado",
  "admin.create_profile": "Perfil creado",
  "admin.delete_profile": "Perfil eliminado",
  "device.linked": "Dispositivo vinculado",
  "device.revoked": "Dispositivo revocado",
};

/** The event's label, or its type as it came (shown in grey) when the table lacks it. */
export function deviceAuditLabel(type: string): { label: string; known: boolean } {
  return Object.hasOwn(DEVICE_AUDIT_LABELS, type)
    ? { label: DEVICE_AUDIT_LABELS[type], known: true }
    : { label: type, known: false };
}

export interface BrowserReading {
  type: LinkedDeviceType;
  browser: string;
  os: string;
}

/**
 * This page's reading of a browser identification (sessions and the fallback device). Opera and
 * the Apple mobiles also name Chrome or "Mac OS", so they are told apart before those.
 */
export function readBrowser(userAgent: string | null | undefined): BrowserReading {
  const lower = (userAgent ?? "").toLowerCase();
  if (lower === "") return { type: "unknown", browser: "Desconocido", os: "Desconocido" };
  let type: LinkedDeviceType = "browser";
  if (/iphone|android.*mobile/.test(lower)) type = "mobile";
  else if (/ipad|android/.test(lower)) type = "tablet";
  else if (/macintosh|windows|linux/.test(lower)) type = "desktop";

  const browser = lower.includes("edg/")
    ? "Edge"
    : /opera|opr/.test(lower)
      ? "Opera"
      : lower.includes("chrome")
        ? "Chrome"
        : lower.includes("firefox")
          ? "Firefox"
          : lower.includes("safari")
            ? "Safari"
            : "Navegador";

  const systems: [RegExp, string][] = [
    [/windows/, "Windows"],
    [/iphone/, "iOS"],
    [/ipad/, "iPadOS"],
    [/macintosh|mac os/, "macOS"],
    [/android/, "Android"],
    [/linux/, "Linux"],
  ];
  const os = systems.find(([pattern]) => pattern.test(lower))?.[1] ?? "Desconocido";
  return { type, browser, os };
}

/** The device this page stands in for when the box's list cannot be read. */
export function fallbackDevice(userAgent: string, now: number): LinkedDevice {
  const read = readBrowser(userAgent);
  const at = new Date(now).toISOString();
  return {
    id: "current",
    name: `${read.browser} en ${read.os}`,
    type: read.type,
    browser: read.browser,
    os: read.os,
    isCurrent: true,
    isActive: true,
    lastSeenAt: at,
    linkedAt: at,
    ipAddress: null,
    location: null,
  };
}

/** The age of a device's last visit or of an event, as the device lists write it. */
export { seenAgo as ageText } from "../../shell/kit";

/** A full date: day, short month, year, hour and minute; "-" without a time. */
export function fullDate(time: string | null): string {
  if (!time) return "-";
  const at = new Date(time);
  if (Number.isNaN(at.getTime())) return "-";
  return at.toLocaleString("es-MX", {
    day: "numeric",
    month: "short",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}
