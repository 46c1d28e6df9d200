import { afterEach, describe, expect, it, vi } from "vitest";
import { DESKTOP_IDENTITY_KEY, ensureIdentity, platformFromUserAgent } from "./identity";

const CAPABILITIES = {
  verbs: ["open_url", "open_app", "screenshot"],
  canScreenshot: true,
  canExecute: true,
};

afterEach(() => {
  window.localStorage.clear();
  vi.unstubAllGlobals();
});

describe("ensureIdentity", () => {
  it("keeps a stored identity's id and fields, gives it today's capabilities and leaves the text alone", () => {
    const text = JSON.stringify({
      id: "dev-abc",
      name: "Mi PC",
      platform: "windows",
      capabilities: { verbs: ["format_disk"], canScreenshot: false, canExecute: false },
    });
    window.localStorage.setItem(DESKTOP_IDENTITY_KEY, text);
    expect(ensureIdentity()).toEqual({
      id: "dev-abc",
      name: "Mi PC",
      platform: "windows",
      capabilities: CAPABILITIES,
    });
    expect(window.localStorage.getItem(DESKTOP_IDENTITY_KEY)).toBe(text);
  });

  it.each([
    ["text that does not parse", "{no es json"],
    ["an object without id", JSON.stringify({ name: "x" })],
    ["an empty id", JSON.stringify({ id: "" })],
    ["a list", JSON.stringify([{ id: "dev-abc" }])],
    ["null", "null"],
  ])("replaces %s with a new stored identity", (_case, text) => {
    window.localStorage.setItem(DESKTOP_IDENTITY_KEY, text);
    const identity = ensureIdentity();
    expect(identity.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(identity).toMatchObject({ name: "Velmora Desktop", capabilities: CAPABILITIES });
    expect(JSON.parse(window.localStorage.getItem(DESKTOP_IDENTITY_KEY) ?? "null")).toEqual(
      identity,
    );
    expect(ensureIdentity().id).toBe(identity.id);
  });

  it("makes a dev- id from time and chance when the platform has no UUID generator", () => {
    vi.stubGlobal("crypto", {});
    expect(ensureIdentity().id).toMatch(/^dev-[0-9a-z]+$/);
  });
});

describe("platformFromUserAgent", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15", "macos"],
    ["mozilla/5.0 (macintosh) safari", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "linux"],
    ["Mozilla/5.0 (Linux; Android 14) Chrome/120.0", "linux"],
    ["WINDOWS-ish Linux hybrid", "windows"],
    ["curl/8.0", "unknown"],
    ["", "unknown"],
  ])("%s → %s", (userAgent, platform) => {
    expect(platformFromUserAgent(userAgent)).toBe(platform);
  });
});
