import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readStorage } from "../../platform";
import { fakeHostForTest } from "../../testing/fakeHost";

type Device = typeof import("./device");
let device: Device;

beforeEach(async () => {
  vi.resetModules();
  window.localStorage.clear();
  device = await import("./device");
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("device identity", () => {
  it("keeps one browser id per page and across loads", async () => {
    const first = await device.getDeviceId();
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(readStorage("velmora_device_id_v1")).toBe(first);
    vi.resetModules();
    const again = await import("./device");
    await expect(again.getDeviceId()).resolves.toBe(first);
    await expect(again.deviceHeaders()).resolves.toEqual({
      "X-Device-Id": first,
      "X-Device-Platform": "web",
    });
  });

  it("serves a fresh id for the page's life when storage refuses it", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    const id = await device.getDeviceId();
    await expect(device.getDeviceId()).resolves.toBe(id);
  });

  it.each([
    ["linux", "Velmora Desktop (linux)"],
    ["windows", "Velmora Desktop (windows)"],
    ["plan9", "Velmora Desktop (unknown)"],
  ])("inside the host uses the desktop identity on %s", async (platform, name) => {
    fakeHostForTest();
    device.setDesktopIdentityProvider(async () => ({ id: "desk-1", platform }));
    await expect(device.deviceHeaders()).resolves.toEqual({
      "X-Device-Id": "desk-1",
      "X-Device-Platform": "desktop",
      "X-Device-Name": name,
    });
  });

  it("falls back to the browser id when the desktop identity cannot be read", async () => {
    fakeHostForTest();
    device.setDesktopIdentityProvider(() => Promise.reject(new Error("sin identidad")));
    const headers = await device.deviceHeaders();
    expect(headers["X-Device-Id"]).toBe(readStorage("velmora_device_id_v1"));
    expect(headers["X-Device-Name"]).toBe("Velmora Desktop (unknown)");
  });
});
