import { describe, expect, it } from "vitest";
import {
  ageText,
  countdownText,
  deviceAuditLabel,
  fallbackDevice,
  isOnline,
  linkAddress,
  othersToRevoke,
  readBrowser,
  readDeviceLink,
  type LinkedDevice,
} from "./devices";

const UA = {
  edge: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36 Edg/124.0.2478.51",
  ipad: "Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
  androidPhone:
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile Safari/537.36",
  androidTablet:
    "Mozilla/5.0 (Linux; Android 14; SM-X710) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36",
  // "Mobile" before "Android" is not a phone by this page's reading.
  mobileFirst: "Mobile Something (Linux; Android 14)",
  opera:
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 OPR/106.0.0.0",
  safariMac:
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15",
};

describe("this page's reading of a browser identification", () => {
  it.each([
    [UA.edge, "desktop", "Edge", "Windows"],
    [UA.ipad, "tablet", "Safari", "iPadOS"],
    [UA.androidPhone, "mobile", "Chrome", "Android"],
    [UA.androidTablet, "tablet", "Chrome", "Android"],
    [UA.mobileFirst, "tablet", "Navegador", "Android"],
    [UA.opera, "desktop", "Opera", "macOS"],
    [UA.safariMac, "desktop", "Safari", "macOS"],
    ["", "unknown", "Desconocido", "Desconocido"],
  ])("%s", (ua, type, browser, os) => {
    expect(readBrowser(ua)).toEqual({ type, browser, os });
  });

  it("names the fallback device after this browser", () => {
    expect(fallbackDevice(UA.edge, 0)).toMatchObject({
      id: "current",
      name: "Edge en Windows",
      isCurrent: true,
      isActive: true,
    });
  });
});

describe("this page's sign-in log labels", () => {
  it.each([
    ["auth.login", "Inicio de sesion", true],
    ["auth.logout", "Cierre de sesion", true],
    ["device.revoked", "Dispositivo revocado", true],
    // The settings' table knows these; this page shows them as they come.
    ["device.blocked", "device.blocked", false],
    ["auth.2fa_enabled", "auth.2fa_enabled", false],
  ])("%s", (type, label, known) => {
    expect(deviceAuditLabel(type)).toEqual({ label, known });
  });
});

const now = Date.parse("2026-03-20T12:00:00Z");
const device = (over: Partial<LinkedDevice>): LinkedDevice => ({
  ...fallbackDevice("", now),
  id: "x",
  isCurrent: false,
  ...over,
});

describe("devices online and to revoke", () => {
  it.each([
    [4, true],
    [6, false],
  ])("seen %i minutes ago is online: %s", (minutes, online) => {
    const seen = new Date(now - minutes * 60_000).toISOString();
    expect(isOnline(device({ lastSeenAt: seen }), now)).toBe(online);
  });

  it("counts this device online and never among those to revoke", () => {
    const current = device({ id: "me", isCurrent: true, lastSeenAt: null });
    expect(isOnline(current, now)).toBe(true);
    const others = othersToRevoke([
      current,
      device({ id: "a" }),
      device({ id: "b", isActive: false }),
    ]);
    expect(others.map((d) => d.id)).toEqual(["a"]);
  });
});

describe("time texts", () => {
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each([
    [null, "Nunca"],
    [ago(-1000), "Ahora"],
    [ago(59_000), "Hace un momento"],
    [ago(60_000), "Hace 1m"],
    [ago(3_600_000), "Hace 1h"],
    [ago(86_400_000 * 29), "Hace 29d"],
  ])("%s reads %j", (time, text) => {
    expect(ageText(time, now)).toBe(text);
  });
});

describe("the link", () => {
  it.each([
    [{ url: "https://x/y", code: "c", expires_in: 120 }, "https://x/y", 120],
    [{ url: "https://x/y", code: "c" }, "https://x/y", 300],
    [
      { code: "abcdefghijklmnopq", expires_in: "60" },
      "https://velmora.local/link/abcdefghijkl",
      300,
    ],
  ])("%j encodes %s for %i s", (answer, address, seconds) => {
    const link = readDeviceLink(answer);
    if (!link) throw new Error("unread");
    expect(linkAddress(link)).toBe(address);
    expect(link.expiresIn).toBe(seconds);
  });

  it.each([
    [300, "5:00"],
    [61, "1:01"],
    [9, "0:09"],
    [-3, "0:00"],
  ])("%i s left reads %s", (seconds, text) => {
    expect(countdownText(seconds)).toBe(text);
  });
});
