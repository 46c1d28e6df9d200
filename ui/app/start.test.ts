import { beforeEach, describe, expect, it, vi } from "vitest";
import { readStorage } from "../platform";
import { fakeHostForTest } from "../testing/fakeHost";

beforeEach(() => {
  vi.resetModules();
  window.localStorage.clear();
});

// Starts the page's real entry, then reads what the service client sends as this device.
async function startPage() {
  await import("../main");
  const client = await import("../shell/client");
  return client.deviceHeaders();
}

// The first import of the entry transforms its style sheets, which takes a few seconds on a busy
// machine; the limit only catches a start that never ends.
describe("the page's start", { timeout: 30_000 }, () => {
  it("inside the host sends the stored desktop identity as the device", async () => {
    window.localStorage.setItem(
      "desktop_identity_v1",
      JSON.stringify({ id: "desk-7", name: "Mi PC", platform: "linux" }),
    );
    fakeHostForTest();
    await expect(startPage()).resolves.toEqual({
      "X-Device-Id": "desk-7",
      "X-Device-Platform": "desktop",
      "X-Device-Name": "Velmora Desktop (linux)",
    });
    expect(readStorage("velmora_device_id_v1")).toBeNull();
  });

  it("inside the host makes the desktop identity on first start and keeps its id", async () => {
    fakeHostForTest();
    const headers = await startPage();
    const stored = JSON.parse(readStorage("desktop_identity_v1") ?? "null") as { id: string };
    expect(headers["X-Device-Id"]).toBe(stored.id);
  });

  it("in a plain browser keeps the browser id and writes no desktop identity", async () => {
    const headers = await startPage();
    expect(headers).toEqual({
      "X-Device-Id": readStorage("velmora_device_id_v1"),
      "X-Device-Platform": "web",
    });
    expect(readStorage("desktop_identity_v1")).toBeNull();
  });
});
