// The set-up's controller against the fake box, in both forms: the account's (bearer, `iot`) and
// the ritual's (an onboarding session, `onboarding/iot`, no token).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { light, smartHomeControls } from "../../../tests/fakebox/routes/smartHome";
import { clearSession, setMeshBase } from "../../shell/client";
import type { SocketFactory } from "../../integrations";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { untilSettled } from "../../testing/untilSettled";
import { applyWizardMessage, assignedDevices, IotSetup } from "./iotSetup";

const realTimeout = globalThis.setTimeout.bind(globalThis);
const made: string[] = [];
const createSocket = ((url: string) => {
  made.push(url);
  return { close() {}, onopen: null, onclose: null, onmessage: null, onerror: null };
}) as unknown as SocketFactory;

let box: FakeBox;
let setup: IotSetup | null = null;

beforeEach(async () => {
  made.length = 0;
  box = await signedInBox();
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
  });
});
afterEach(async () => {
  setup?.dispose();
  setup = null;
  vi.useRealTimers();
  await closeBox(box);
});

async function preauth(): Promise<string> {
  const response = await fetch(`${box.url}/api/v1/onboarding/identity/session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ use_case: "home" }),
  });
  return String(((await response.json()) as { preauth_id: string }).preauth_id);
}

/** A home with two unassigned bulbs, one already in the kitchen, and a virtual one. */
function seedFound() {
  smartHomeControls(box).devices = [
    light("b1", "", "Sin asignar"),
    light("b2", "Foco", "Cocina"),
    { ...light("v1", "Virtual", "Sala"), is_virtual: true },
  ];
}

const scanning = async (s: IotSetup) => {
  void s.startScanning();
  await untilSettled(() => expect(s.getState().pairingSecondsLeft).toBe(120));
};

describe("the two base paths", () => {
  it("with a session: onboarding routes without a token, assign under the session, no setup/complete", async () => {
    seedFound();
    const id = await preauth();
    setup = new IotSetup({ preauthId: id, createSocket });
    await setup.chooseWhisper("large-v3");
    await scanning(setup);
    expect(made).toEqual([
      `ws://127.0.0.1:${box.port}/api/v1/onboarding/iot/ws?preauth_id=${encodeURIComponent(id)}`,
    ]);
    setup.moveToAssign();
    await setup.assignCurrent({ name: "Foco sala", room: "Sala", icon: "💡", type: "light" });
    await setup.completeSetup();
    const onboarding = box.log.filter((e) => e.path.startsWith("/api/v1/onboarding/iot/"));
    expect(onboarding.length).toBeGreaterThan(4);
    expect(onboarding.every((e) => !e.headers.authorization && e.status === 200)).toBe(true);
    expect(box.requests("PUT", `onboarding/iot/session/${id}/devices/b1/assign`)).toHaveLength(1);
    expect(smartHomeControls(box).whisperModels).toEqual([
      { door: "onboarding", model: "large-v3" },
    ]);
    expect(box.requests("POST", "iot/setup/complete")).toHaveLength(0);
    expect(box.printedLog()).not.toContain(id);
  });

  it("without one: the bearer under iot, setup/complete and the account's speech setting", async () => {
    seedFound();
    setup = new IotSetup({ createSocket });
    await setup.chooseWhisper("small");
    await scanning(setup);
    expect(made[0]).toMatch(/\/api\/v1\/iot\/ws\?token=/);
    await setup.skipSetup();
    const iot = box.log.filter((e) => e.path.startsWith("/api/v1/iot/"));
    expect(iot.every((e) => e.headers.authorization?.startsWith("Bearer "))).toBe(true);
    expect(box.requests("POST", "iot/setup/complete")).toHaveLength(1);
    expect(box.state.iotSetupComplete).toBe(true);
    expect(smartHomeControls(box).whisperModels).toEqual([{ door: "settings", model: "small" }]);
  });

  it("without a token opens no socket and still lists by polling", async () => {
    await clearSession();
    setMeshBase(box.url);
    smartHomeControls(box).zigbee = "mqtt_down";
    setup = new IotSetup({ createSocket, client: undefined });
    // The account's calls are refused without a token; the list comes once the box answers it.
    box.route("GET", "iot/devices", () => ({ body: { devices: [light("p1", "Nuevo", "Sala")] } }));
    void setup.startScanning();
    await untilSettled(() => expect(setup?.getState().statusChecked).toBe(true));
    expect(setup.getState().mqttConnected).toBe(false);
    await untilSettled(() =>
      expect(setup?.getState().discoveredDevices.map((d) => d.device_id)).toEqual(["p1"]),
    );
    expect(made).toEqual([]);
  });
});

describe("finding devices", () => {
  it("starts a late bridge, and gives usb when it never comes up within 45 s", async () => {
    smartHomeControls(box).zigbee = "never";
    setup = new IotSetup({ createSocket });
    // The watch starts once the start has been answered.
    await setup.startScanning();
    expect(setup.getState().z2mStarting).toBe(true);
    await vi.advanceTimersByTimeAsync(45_000);
    expect(setup.getState()).toMatchObject({ z2mStarting: false, startError: "usb" });
  });

  it.each([
    [{ ok: false, reason: "docker_down" }, "docker_down"],
    [{ ok: false }, "unavailable"],
  ])("a start answered %j stops with %s", async (body, error) => {
    const home = smartHomeControls(box);
    home.zigbee = "never";
    home.startAnswer = { body };
    setup = new IotSetup({ createSocket });
    void setup.startScanning();
    await untilSettled(() => expect(setup?.getState().startError).toBe(error));
  });

  it("extends from 30 s left twice to 150 s and asks the box for the whole time left", async () => {
    setup = new IotSetup({ createSocket });
    await scanning(setup);
    await vi.advanceTimersByTimeAsync(90_000);
    expect(setup.getState().pairingSecondsLeft).toBe(30);
    setup.extendPairing();
    setup.extendPairing();
    expect(setup.getState().pairingSecondsLeft).toBe(150);
    await untilSettled(() =>
      expect(box.requests("POST", "iot/zigbee/permit-join").at(-1)?.query).toEqual({
        enabled: "true",
        duration: "150",
      }),
    );
  });

  it("lists a device from the socket and the poll once, with the later fields", () => {
    const added = {
      type: "device_added" as const,
      device: { ...light("d", "A", "Sala"), is_virtual: false },
    };
    const once = applyWizardMessage([], added);
    const twice = applyWizardMessage(once.list, added);
    expect([once.added, twice.added, twice.list.length]).toEqual([["d"], [], 1]);
    const virtual = applyWizardMessage([], {
      type: "device_added",
      device: { ...light("v", "V", "Sala"), is_virtual: true },
    });
    expect(virtual.list).toEqual([]);
  });
});

describe("naming devices", () => {
  it("blinks off, on, off, on 420 ms apart and ignores a second call meanwhile", async () => {
    seedFound();
    setup = new IotSetup({ createSocket });
    let finished = false;
    const done = setup.flashDevice("b1").then(() => (finished = true));
    void setup.flashDevice("b2");
    // The gaps start once the box answered, so the clock moves in small steps with real time
    // between them.
    while (!finished) {
      await vi.advanceTimersByTimeAsync(10);
      await new Promise((resolve) => realTimeout(resolve, 2));
    }
    const at = box.requests("POST", "iot/devices/b1/control").map((r) => r.at);
    const gaps = at.slice(1).map((t, i) => t - (at[i] ?? 0));
    expect(gaps.every((g) => g >= 420 && g < 480)).toBe(true);
    await done;
    expect(box.requests("POST", "iot/devices/b1/control").map((r) => r.body)).toEqual([
      { action: "off" },
      { action: "on", brightness: 100 },
      { action: "off" },
      { action: "on", brightness: 100 },
    ]);
    expect(box.requests("POST", "iot/devices/b2/control")).toHaveLength(0);
    expect(setup.getState().flashingId).toBeNull();
  });

  it("counts a device whose assignment failed as not ready", async () => {
    seedFound();
    setup = new IotSetup({ createSocket });
    await scanning(setup);
    await untilSettled(() => expect(setup?.getState().discoveredDevices).toHaveLength(2));
    setup.moveToAssign();
    box.script("PUT", "iot/devices/b1/assign", { status: 500, body: { detail: "x" } });
    await setup.assignCurrent({ name: "Foco", room: "Sala", icon: "💡", type: "light" });
    await setup.assignCurrent({ name: "Foco", room: "Cocina", icon: "💡", type: "light" });
    expect(setup.getState().phase).toBe("summary");
    expect(assignedDevices(setup.getState()).map((d) => d.device_id)).toEqual(["b2"]);
  });
});
