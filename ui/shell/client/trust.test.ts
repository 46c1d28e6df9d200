import "fake-indexeddb/auto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { readStorage, writeStorage } from "../../platform";

type Trust = typeof import("./trust");
let trust: Trust;

beforeEach(async () => {
  vi.resetModules();
  window.localStorage.clear();
  trust = await import("./trust");
});

describe("trusted-device token", () => {
  it("is kept only as ciphertext and read back", async () => {
    await trust.setTrustToken("dt_secret_value", "2999-01-01T00:00:00Z");
    const stored = `${readStorage("_dt")}${readStorage("_dte")}`;
    expect(stored).not.toContain("dt_secret_value");
    expect(stored).not.toContain("2999");
    await expect(trust.getTrustToken()).resolves.toBe("dt_secret_value");
  });

  it.each([
    ["a past date text", "2020-01-01T00:00:00Z", null],
    ["past epoch milliseconds", "1000", null],
    ["future epoch milliseconds", String(Date.now() + 60_000), "tok"],
    ["a text that is no time", "nunca", "tok"],
  ])("with %s gives %s", async (_, expiry, expected) => {
    await trust.setTrustToken("tok", expiry);
    await expect(trust.getTrustToken()).resolves.toBe(expected);
    expect(readStorage("_dt") === null).toBe(expected === null);
  });

  it("drops a pair that does not decrypt", async () => {
    writeStorage("_dt", btoa("plain token"));
    writeStorage("_dte", btoa("2999"));
    await expect(trust.getTrustToken()).resolves.toBeNull();
    expect(readStorage("_dt")).toBeNull();
  });
});
