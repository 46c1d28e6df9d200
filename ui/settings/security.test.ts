import { describe, expect, it } from "vitest";
import {
  alertWording,
  auditEvent,
  currentAlert,
  deviceDisplayName,
  otherSessionsCount,
  parseUserAgent,
  readAnomalies,
  relativeSeen,
  type AccessDevice,
  type AccessSession,
} from "./security";

// Real identifications, as browsers send them.
const UA = {
  edge: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36 Edg/124.0.2478.51",
  chromeMac:
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36",
  ipad: "Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
  iphone:
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
  androidPhone:
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile Safari/537.36",
  androidTablet:
    "Mozilla/5.0 (Linux; Android 14; SM-X710) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36",
  opera:
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 OPR/106.0.0.0",
  firefoxLinux: "Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0",
  curl: "curl/8.5.0",
};

describe("reading a browser identification", () => {
  it.each([
    [UA.edge, "desktop", "Edge", "Windows"],
    [UA.chromeMac, "desktop", "Chrome", "macOS"],
    [UA.ipad, "tablet", "Safari", "iPadOS"],
    [UA.iphone, "mobile", "Safari", "iOS"],
    [UA.androidPhone, "mobile", "Chrome", "Android"],
    [UA.androidTablet, "tablet", "Chrome", "Android"],
    [UA.opera, "desktop", "Opera", "Windows"],
    [UA.firefoxLinux, "desktop", "Firefox", "Linux"],
    [UA.curl, "browser", "Navegador", "Desconocido"],
    ["", "unknown", "Desconocido", "Desconocido"],
  ])("%s", (ua, type, browser, os) => {
    expect(parseUserAgent(ua)).toEqual({ type, browser, os });
  });
});

describe("a device's shown name", () => {
  it.each([
    [{ name: "📱 Teléfono de casa" }, "Teléfono de casa"],
    [{ name: "  ★ ★ Σοφία  " }, "Σοφία"],
    [{ name: "🔒", browser: "Chrome", os: "Windows" }, "Chrome / Windows"],
    [{ name: "", os: "Linux" }, "Linux"],
    [{ browser: "Firefox" }, "Firefox"],
    [{}, "Dispositivo"],
  ])("%j shows %j", (device, shown) => {
    expect(deviceDisplayName(device)).toBe(shown);
  });
});

describe("how long ago", () => {
  const now = Date.parse("2026-03-20T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each([
    [null, "Nunca"],
    ["no es fecha", "Nunca"],
    [ago(-5_000), "Ahora"],
    [ago(0), "Hace un momento"],
    [ago(59_999), "Hace un momento"],
    [ago(60_000), "Hace 1m"],
    [ago(3_599_999), "Hace 59m"],
    [ago(3_600_000), "Hace 1h"],
    [ago(86_399_999), "Hace 23h"],
    [ago(86_400_000), "Hace 1d"],
    [ago(30 * 86_400_000 - 1), "Hace 29d"],
  ])("%s reads %j", (time, text) => {
    expect(relativeSeen(time, now)).toBe(text);
  });

  it("gives the day and short month from 30 days on", () => {
    const text = relativeSeen(ago(30 * 86_400_000), now);
    expect(text).toMatch(/^18 feb/);
  });
});

describe("the sign-in log's labels", () => {
  it.each([
    ["auth.login", "Inicio de sesión", "good"],
    ["auth.failed_password", "Password incorrecto", "bad"],
    ["auth.logout", "Cierre de sesión", "warn"],
    ["silent_mode.engaged", "Modo silencio ON", "info"],
    ["device.unblocked", "Dispositivo desbloqueado", "good"],
    ["algo.nuevo", "algo.nuevo", null],
    ["toString", "toString", null],
  ])("%s", (type, label, tone) => {
    expect(auditEvent(type)).toEqual({ label, tone });
  });
});

const device = (over: Partial<AccessDevice>): AccessDevice => ({
  id: "d",
  name: "",
  deviceType: "desktop",
  browser: "",
  os: "",
  isCurrent: false,
  isBlocked: false,
  blockedAt: null,
  hasSession: true,
  lastSeenAt: null,
  ...over,
});
const legacy = (isCurrent: boolean): AccessSession => ({
  id: `s-${String(isCurrent)}`,
  deviceId: "",
  deviceInfo: "",
  isCurrent,
  createdAt: null,
});

describe("closing the other sessions", () => {
  it("counts neither this device nor this browser's legacy session", () => {
    const devices = [
      device({ id: "este", isCurrent: true }),
      device({ id: "movil" }),
      device({ id: "sin-sesion", hasSession: false }),
    ];
    expect(otherSessionsCount(devices, [legacy(true), legacy(false)])).toBe(2);
    expect(otherSessionsCount([devices[0]], [legacy(true)])).toBe(0);
  });
});

const entry = (seq: number, action: string, identifier: string, extra = {}) => ({
  seq,
  action,
  resource: "/api/v1/files/raw",
  created_at: "2026-03-20T11:00:00Z",
  metadata: {
    identifier,
    rule: "/api/v1/files/raw",
    count: 40,
    limit: 30,
    bucket: "minute",
    ...extra,
  },
});

describe("the v3 anomaly alert", () => {
  const read = (entries: unknown[]) => readAnomalies({ entries }) ?? [];
  it.each([
    [
      "a later whitelisting hides it",
      [entry(5, "anomaly_detected", "ip:1.2.3.4"), entry(6, "anomaly_whitelisted", "ip:1.2.3.4")],
      null,
    ],
    [
      "an older whitelisting does not",
      [entry(7, "anomaly_detected", "ip:1.2.3.4"), entry(6, "anomaly_whitelisted", "ip:1.2.3.4")],
      7,
    ],
    [
      "another identifier's does not",
      [entry(5, "anomaly_detected", "ip:1.2.3.4"), entry(6, "anomaly_whitelisted", "sess:abc")],
      5,
    ],
    [
      "the first detection not covered wins",
      [
        entry(9, "anomaly_detected", "ip:1.2.3.4"),
        entry(8, "anomaly_detected", "sess:abc"),
        entry(10, "anomaly_whitelisted", "ip:1.2.3.4"),
      ],
      8,
    ],
  ])("%s", (_, entries, seq) => {
    expect(currentAlert(read(entries))?.seq ?? null).toBe(seq);
  });

  it("uses the resource when the entry has no identifier", () => {
    const [found] = read([{ seq: 1, action: "anomaly_detected", resource: "ip:9.9.9.9" }]);
    expect(found.identifier).toBe("ip:9.9.9.9");
  });

  it.each([
    [
      entry(1, "anomaly_detected", "ip:1.2.3.4"),
      "Muchas descargas de archivos seguidas",
      "hoy · 40 en un minuto (el tope es 30) · desde la dirección 1.2.3.4",
    ],
    [
      entry(1, "anomaly_detected", "sess:abc", {
        rule: "/api/v1/otra",
        bucket: "week",
        count: undefined,
        limit: "30",
      }),
      "Muchas solicitudes seguidas",
      "hoy · ? en poco tiempo (el tope es ?) · desde una sesión abierta",
    ],
  ])("words %j", (raw, title, detail) => {
    const [found] = read([raw]);
    expect(alertWording(found, () => "hoy")).toEqual({ title, detail });
  });

  it("refuses an answer that is not {entries}", () => {
    expect(readAnomalies([entry(1, "anomaly_detected", "x")])).toBeNull();
    expect(readAnomalies({ entries: "no" })).toBeNull();
  });
});
