// The device id and the headers that go with requests that open or renew a session. Inside the
// desktop host the id is the desktop identity's; the host side provides it through
// `setDesktopIdentityProvider`, so this module needs no knowledge of how the identity is kept.
import { isDesktopHost, readStorage, writeStorage } from "../../platform";

export interface DesktopIdentityInfo {
  id: string;
  /** "windows", "macos", "linux" or "unknown". */
  platform: string;
}

const DEVICE_KEY = "velmora_device_id_v1";

let identityProvider: (() => Promise<DesktopIdentityInfo>) | null = null;
let identity: Promise<DesktopIdentityInfo | null> | null = null;
let deviceId: Promise<string> | null = null;

/** Connects the desktop identity; until then (and in a browser) the browser id is used. */
export function setDesktopIdentityProvider(provider: () => Promise<DesktopIdentityInfo>): void {
  identityProvider = provider;
  identity = null;
  deviceId = null;
}

function randomUuid(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") {
    return crypto.randomUUID();
  }
  return "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, (c) => {
    const r = Math.floor(Math.random() * 16);
    return (c === "x" ? r : (r & 0x3) | 0x8).toString(16);
  });
}

function browserDeviceId(): string {
  const stored = readStorage(DEVICE_KEY);
  if (stored) return stored;
  const fresh = randomUuid();
  // When storage refuses the write, the fresh id still serves for this page's life (it is cached).
  writeStorage(DEVICE_KEY, fresh);
  return fresh;
}

function desktopIdentity(): Promise<DesktopIdentityInfo | null> {
  if (!identity) {
    identity =
      isDesktopHost() && identityProvider
        ? identityProvider().catch(() => null)
        : Promise.resolve(null);
  }
  return identity;
}

/** This device's id, computed once per page. */
export function getDeviceId(): Promise<string> {
  if (!deviceId) {
    deviceId = desktopIdentity().then((found) => found?.id || browserDeviceId());
  }
  return deviceId;
}

/** The device headers of session requests. */
export async function deviceHeaders(): Promise<Record<string, string>> {
  const headers: Record<string, string> = {
    "X-Device-Id": await getDeviceId(),
    "X-Device-Platform": isDesktopHost() ? "desktop" : "web",
  };
  if (isDesktopHost()) {
    const platform = (await desktopIdentity())?.platform;
    const known = ["windows", "macos", "linux"].includes(platform ?? "") ? platform : "unknown";
    headers["X-Device-Name"] = `Velmora Desktop (${known})`;
  }
  return headers;
}
