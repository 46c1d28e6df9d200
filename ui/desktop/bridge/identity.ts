import { readStorage, writeStorage } from "../../platform";

export const DESKTOP_IDENTITY_KEY = "desktop_identity_v1";

export type DesktopPlatform = "windows" | "macos" | "linux" | "unknown";

export interface DesktopCapabilities {
  verbs: string[];
  canScreenshot: boolean;
  canExecute: boolean;
}

/** The stored identity of this desktop; `id` is the device id the box knows it by. */
export interface DesktopIdentity {
  id: string;
  name: string;
  /** A `DesktopPlatform` when this program made it; a stored identity keeps its own text. */
  platform: string;
  capabilities: DesktopCapabilities;
}

export const DESKTOP_NAME = "Velmora Desktop";

function desktopCapabilities(): DesktopCapabilities {
  return { verbs: ["open_url", "open_app", "screenshot"], canScreenshot: true, canExecute: true };
}

/** The platform named by a user-agent text, tested in this order and ignoring case. */
export function platformFromUserAgent(userAgent: string): DesktopPlatform {
  const ua = userAgent.toLowerCase();
  if (ua.includes("windows")) return "windows";
  if (ua.includes("mac os x") || ua.includes("macintosh")) return "macos";
  if (ua.includes("linux")) return "linux";
  return "unknown";
}

function newDeviceId(): string {
  try {
    if (typeof crypto?.randomUUID === "function") return crypto.randomUUID();
  } catch {
    // Outside a secure context the generator is missing or refuses; the fallback below is enough.
  }
  return `dev-${Math.random().toString(36).slice(2, 12)}${Date.now().toString(36)}`;
}

function readStoredIdentity(): DesktopIdentity | null {
  const text = readStorage(DESKTOP_IDENTITY_KEY);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
    const stored = value as Partial<DesktopIdentity>;
    if (typeof stored.id !== "string" || stored.id === "") return null;
    return {
      ...stored,
      id: stored.id,
      name: typeof stored.name === "string" ? stored.name : DESKTOP_NAME,
      platform: typeof stored.platform === "string" ? stored.platform : "unknown",
      capabilities: desktopCapabilities(),
    };
  } catch {
    return null;
  }
}

/**
 * This desktop's identity: the stored one (its capabilities always the current constant, the
 * stored text left as it is), or a new one, stored, when none parses.
 */
export function ensureIdentity(): DesktopIdentity {
  const stored = readStoredIdentity();
  if (stored) return stored;
  const identity: DesktopIdentity = {
    id: newDeviceId(),
    name: DESKTOP_NAME,
    platform: platformFromUserAgent(typeof navigator === "undefined" ? "" : navigator.userAgent),
    capabilities: desktopCapabilities(),
  };
  writeStorage(DESKTOP_IDENTITY_KEY, JSON.stringify(identity));
  return identity;
}
