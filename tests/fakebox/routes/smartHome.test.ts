// The smart-home and onboarding routes must keep what the screens lean on: the onboarding doors
// refuse a token, the log never prints a session id, and the IoT sockets greet, push and refuse.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { WebSocket } from "ws";
import { startFakeBox, type FakeBox } from "../index";
import { smartHomeControls } from "./smartHome";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox();
});
afterEach(async () => {
  await box.stop();
});

const call = (path: string, init: RequestInit = {}) =>
  fetch(`${box.url}/api/v1/${path}`, {
    ...init,
    headers: { "Content-Type": "application/json", ...init.headers },
  });

async function session(): Promise<string> {
  const opened = await call("onboarding/identity/session", { method: "POST", body: "{}" });
  return String(((await opened.json()) as { preauth_id: string }).preauth_id);
}

function listen(url: string): Promise<{ first: unknown; socket: WebSocket; code?: number }> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url);
    socket.once("message", (data) => resolve({ first: JSON.parse(String(data)), socket }));
    socket.once("close", (code) => resolve({ first: null, socket, code }));
    socket.once("error", reject);
  });
}

describe("fake box smart home", () => {
  it("refuses a token on the onboarding doors and never prints the session id", async () => {
    const id = await session();
    const token = box.state.issueAccess("p-ana", null);
    const withToken = await call("onboarding/iot/devices", {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(withToken.status).toBe(400);
    expect((await call("onboarding/iot/devices")).status).toBe(200);
    expect((await call(`onboarding/identity/session/${id}`)).status).toBe(200);
    const socket = await listen(
      `${box.url.replace("http", "ws")}/api/v1/onboarding/iot/ws?preauth_id=${id}`,
    );
    socket.socket.close();
    expect(box.printedLog()).not.toContain(id);
    expect(box.printedLog()).toContain("onboarding/identity/session/[redacted]");
  });

  it("greets an IoT socket with the devices, pushes changes, and refuses one without a token", async () => {
    const token = box.state.issueAccess("p-ana", null);
    const ws = `${box.url.replace("http", "ws")}/api/v1/iot/ws?token=`;
    const open = await listen(ws + encodeURIComponent(token));
    expect(open.first).toMatchObject({ type: "initial_state", devices: expect.any(Array) });
    const next = new Promise((resolve) =>
      open.socket.once("message", (d) => resolve(JSON.parse(String(d)))),
    );
    await call("iot/devices/luz-cuarto/control", {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: JSON.stringify({ action: "set_brightness", brightness: 0 }),
    });
    expect(await next).toMatchObject({
      type: "device_update",
      device: { device_id: "luz-cuarto", state: "off" },
    });
    open.socket.close();
    expect((await listen(ws)).code).toBe(4001);
    expect(box.printedLog()).not.toContain(token);
  });

  it("brings a late bridge up on the third status check after a start", async () => {
    const token = box.state.issueAccess("p-ana", null);
    const auth = { headers: { Authorization: `Bearer ${token}` } };
    smartHomeControls(box).zigbee = "late";
    const running = async () =>
      ((await (await call("iot/zigbee/status", auth)).json()) as { z2m_running: boolean })
        .z2m_running;
    expect(await running()).toBe(false);
    await call("iot/zigbee/start", { method: "POST", ...auth });
    expect([await running(), await running(), await running()]).toEqual([false, false, true]);
  });
});
