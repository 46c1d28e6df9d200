// "Mi Hogar"'s controller against the fake box: changes and their debounce, presets, refused
// changes, the pairing machine for each scripted bridge, and the socket's lifecycle.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { smartHomeControls, type ZigbeeScene } from "../../../tests/fakebox/routes/smartHome";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { untilSettled } from "../../testing/untilSettled";
import { SmartHome, PRESETS, type ScanState } from "./smartHome";
import type { SocketFactory } from "./zigbee";

/** A socket that never connects anywhere; the test opens and drops it. */
class FakeSocket {
  static made: FakeSocket[] = [];
  onopen: (() => void) | null = null;
  onclose: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onmessage: ((e: { data: unknown }) => void) | null = null;
  closed = false;
  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }
  close() {
    this.closed = true;
  }
  drop() {
    this.closed = true;
    this.onclose?.();
  }
}
const createSocket = ((url: string) => new FakeSocket(url)) as unknown as SocketFactory;

let box: FakeBox;
let home: SmartHome;

beforeEach(async () => {
  FakeSocket.made = [];
  box = await signedInBox();
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
  });
  home = new SmartHome({ createSocket, visible: () => true });
  home.start();
  await untilSettled(() => expect(home.getState().loading).toBe(false));
});

afterEach(async () => {
  home.stop();
  vi.useRealTimers();
  await closeBox(box);
});

const sent = (path: string) => box.requests("POST", path).map((r) => r.body);

describe("changing devices", () => {
  it("sends one request with the last value for five quick moves, and one per device", async () => {
    for (const value of [10, 20, 30, 40, 50]) {
      home.controlDevice("luz-sala", "set_brightness", { brightness: value }, 200);
      await vi.advanceTimersByTimeAsync(30);
    }
    home.controlDevice("luz-cuarto", "set_brightness", { brightness: 5 }, 200);
    expect(home.getState().devices.find((d) => d.device_id === "luz-sala")?.brightness).toBe(50);
    expect(sent("iot/devices/luz-sala/control")).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    await untilSettled(() => {
      expect(sent("iot/devices/luz-sala/control")).toEqual([
        { action: "set_brightness", brightness: 50 },
      ]);
      expect(sent("iot/devices/luz-cuarto/control")).toEqual([
        { action: "set_brightness", brightness: 5 },
      ]);
    });
  });

  it.each([
    ["Apagar", [{ action: "off" }]],
    ["Noche", [{ action: "set_brightness", brightness: 15 }]],
  ])("%s sends one request per real device, switches and sensors included", async (label, body) => {
    const preset = PRESETS.find((p) => p.label === label);
    if (preset) home.applyPreset(preset);
    const real = ["luz-sala", "luz-cuarto", "enchufe-cafe", "sensor-puerta"];
    await untilSettled(() => {
      for (const id of real) expect(sent(`iot/devices/${id}/control`)).toEqual(body);
    });
    expect(sent("iot/devices/virtual-1/control")).toEqual([]);
  });

  it.each([
    ["an error answer", { status: 500, body: { detail: "x" } }],
    ["no answer at all", { abort: true }],
  ])("reloads the list after %s, which puts the box's state back", async (_, step) => {
    box.script("POST", "iot/devices/:id/control", step);
    const before = box.requests("GET", "iot/devices").length;
    home.controlDevice("luz-cuarto", "on");
    expect(home.getState().devices.find((d) => d.device_id === "luz-cuarto")?.state).toBe("on");
    await untilSettled(() => {
      expect(box.requests("GET", "iot/devices").length).toBe(before + 1);
      expect(home.getState().devices.find((d) => d.device_id === "luz-cuarto")?.state).toBe("off");
    });
  });

  it("renames with the device's icon and type, and deletes", async () => {
    home.assignDevice("enchufe-cafe", "Cafetera de Ana", "Cocina");
    home.deleteDevice("luz-cuarto");
    expect(home.getState().devices.map((d) => d.device_id)).not.toContain("luz-cuarto");
    await untilSettled(() => {
      expect(box.requests("PUT", "iot/devices/enchufe-cafe/assign")[0]?.body).toEqual({
        name: "Cafetera de Ana",
        room: "Cocina",
        icon: "🔌",
        type: "switch",
      });
      expect(box.requests("DELETE", "iot/devices/luz-cuarto")).toHaveLength(1);
    });
  });
});

describe("pairing", () => {
  const settle = (state: ScanState) =>
    untilSettled(() => expect(home.getState().scanState).toBe(state));

  it.each<[ZigbeeScene, ScanState]>([
    ["not_json", "err_mqtt"],
    ["mqtt_down", "err_mqtt"],
    ["not_found", "err_not_found"],
    ["unavailable", "err_docker"],
  ])("a bridge %s reads %s", async (scene, state) => {
    smartHomeControls(box).zigbee = scene;
    void home.startPairing();
    await settle(state);
    expect(box.requests("POST", "iot/zigbee/start")).toHaveLength(0);
  });

  it.each<[unknown, ScanState]>([
    [{ ok: false, reason: "container_not_found" }, "err_not_found"],
    [{ ok: false }, "err_docker"],
    ["<html>", "err_docker"],
  ])("a refused start %j reads %s", async (body, state) => {
    const home2 = smartHomeControls(box);
    home2.zigbee = "never";
    home2.startAnswer =
      typeof body === "string"
        ? { headers: { "Content-Type": "text/html" }, chunks: [body] }
        : { body };
    void home.startPairing();
    await settle(state);
  });

  it("opens pairing for 120 s once a late bridge runs on the third check, and counts down", async () => {
    smartHomeControls(box).zigbee = "late";
    await home.startPairing();
    expect(home.getState().scanState).toBe("starting_z2m");
    for (let i = 0; i < 3; i += 1) {
      await vi.advanceTimersByTimeAsync(3_000);
      await untilSettled(() =>
        expect(box.requests("GET", "iot/zigbee/status").length).toBeGreaterThanOrEqual(i + 2),
      );
    }
    await settle("scanning");
    expect(home.getState().secondsLeft).toBe(120);
    await untilSettled(() =>
      expect(box.requests("POST", "iot/zigbee/permit-join")[0]?.query).toEqual({
        enabled: "true",
        duration: "120",
      }),
    );
    await vi.advanceTimersByTimeAsync(30_500);
    expect(home.getState().secondsLeft).toBe(90);
    await vi.advanceTimersByTimeAsync(90_000);
    expect(home.getState().scanState).toBe("idle");
  });

  it("gives the USB state when the started bridge never runs within 45 s", async () => {
    smartHomeControls(box).zigbee = "never";
    // The watch starts once the start has been answered.
    await home.startPairing();
    expect(home.getState().scanState).toBe("starting_z2m");
    await vi.advanceTimersByTimeAsync(42_000);
    expect(home.getState().scanState).toBe("starting_z2m");
    await vi.advanceTimersByTimeAsync(3_000);
    expect(home.getState().scanState).toBe("err_usb");
  });

  it("closes pairing on Detener búsqueda", async () => {
    void home.startPairing();
    await settle("scanning");
    home.stopPairing();
    expect(home.getState().scanState).toBe("idle");
    await untilSettled(() =>
      expect(box.requests("POST", "iot/zigbee/permit-join").map((r) => r.query)).toEqual([
        { enabled: "true", duration: "120" },
        { enabled: "false" },
      ]),
    );
  });
});

describe("the socket", () => {
  it("opens with the encoded token, reopens 3 s after a drop and never after leaving", async () => {
    const [first] = FakeSocket.made;
    expect(first?.url).toMatch(/^ws:\/\/127\.0\.0\.1:\d+\/api\/v1\/iot\/ws\?token=[\w.%-]+$/);
    if (!first) throw new Error("no socket");
    first.onopen?.();
    expect(home.getState().socketLive).toBe(true);
    first.drop();
    expect(home.getState().socketLive).toBe(false);
    await vi.advanceTimersByTimeAsync(2_900);
    expect(FakeSocket.made).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(100);
    expect(FakeSocket.made).toHaveLength(2);
    home.stop();
    expect(FakeSocket.made[1]?.closed).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.made).toHaveLength(2);
  });

  it("reloads every 12 s while the page is open, and stops when it is left", async () => {
    const before = box.requests("GET", "iot/devices").length;
    await vi.advanceTimersByTimeAsync(12_000);
    await untilSettled(() => expect(box.requests("GET", "iot/devices").length).toBe(before + 1));
    home.stop();
    await vi.advanceTimersByTimeAsync(36_000);
    expect(box.requests("GET", "iot/devices").length).toBe(before + 1);
  });
});
