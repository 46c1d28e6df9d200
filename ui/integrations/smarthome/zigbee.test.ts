import { describe, expect, it } from "vitest";
import { applyPageMessage, panelFigures, roomsOf, type SmartHomeState } from "./smartHome";
import {
  applyControl,
  devicePictureUrl,
  knownType,
  parseIotMessage,
  readDevice,
  shownColor,
  type Device,
} from "./zigbee";

const device = (id: string, extra: Partial<Device> = {}): Device => ({
  ...(readDevice({ device_id: id, name: id, room: "Sala", type: "light" }) as Device),
  ...extra,
});

describe("controlDevice's local copy", () => {
  it.each([
    ["on at brightness 0 gives 100", { state: "off", brightness: 0 }, "on", {}, "on", 100],
    ["on keeps a set brightness", { state: "off", brightness: 40 }, "on", {}, "on", 40],
    ["toggle on from 0 gives 100", { state: "off", brightness: 0 }, "toggle", {}, "on", 100],
    ["toggle off keeps the brightness", { state: "on", brightness: 30 }, "toggle", {}, "off", 30],
    ["off", { state: "on", brightness: 30 }, "off", {}, "off", 30],
    [
      "set_brightness without a value keeps it and turns on",
      { state: "off", brightness: 35 },
      "set_brightness",
      {},
      "on",
      35,
    ],
    [
      "set_brightness 0 turns off",
      { state: "on", brightness: 50 },
      "set_brightness",
      { brightness: 0 },
      "off",
      0,
    ],
    [
      "set_brightness 60",
      { state: "off", brightness: 10 },
      "set_brightness",
      { brightness: 60 },
      "on",
      60,
    ],
    [
      "set_color turns on",
      { state: "off", brightness: 10 },
      "set_color",
      { color: "#ff0000" },
      "on",
      10,
    ],
    [
      "set_color_temp turns on",
      { state: "off", brightness: 10 },
      "set_color_temp",
      { color_temp: 300 },
      "on",
      10,
    ],
  ] as const)("%s", (_, before, action, parameters, state, brightness) => {
    const after = applyControl(device("a", before), action, parameters);
    expect([after.state, after.brightness]).toEqual([state, brightness]);
  });

  it("keeps the colour and temperature it was given", () => {
    expect(applyControl(device("a"), "set_color", { color: "#00ff00" }).color).toBe("#00ff00");
    expect(applyControl(device("a"), "set_color_temp", { color_temp: 250 }).color_temp).toBe(250);
  });
});

describe("device fields", () => {
  it("shows white for a colour without '#' and a light for an unknown type", () => {
    expect([shownColor("red"), shownColor(""), shownColor("#123456")]).toEqual([
      "#ffffff",
      "#ffffff",
      "#123456",
    ]);
    expect(["lamp", "", "fan", "sensor", "switch"].map(knownType)).toEqual([
      "light",
      "light",
      "fan",
      "sensor",
      "switch",
    ]);
  });

  it("asks the picture on the box's host, port 8083, with the model name made a file name", () => {
    expect(devicePictureUrl("TRADFRI bulb  E27/x", "https://caja.local:8443/")).toBe(
      "http://caja.local:8083/images/devices/tradfri_bulb_e27%2Fx.png",
    );
    expect(devicePictureUrl("x", "not a url")).toBeNull();
  });
});

describe("socket messages", () => {
  it.each([
    ["not json", "{"],
    ["another type", JSON.stringify({ type: "ping" })],
    ["an update without a device", JSON.stringify({ type: "device_update" })],
    ["a binary frame", new ArrayBuffer(2)],
  ])("ignores %s", (_, data) => {
    expect(parseIotMessage(data)).toBeNull();
  });

  const base: SmartHomeState = {
    devices: [device("a"), device("b")],
    loading: false,
    socketLive: true,
    scanState: "scanning",
    secondsLeft: 100,
    found: [],
  };
  const read = (message: unknown) => {
    const parsed = parseIotMessage(JSON.stringify(message));
    if (!parsed) throw new Error("unparsed");
    return parsed;
  };

  it("lists a device added twice once, at the end, and finds it once", () => {
    const added = read({ type: "device_added", device: { device_id: "a", name: "Nuevo" } });
    const once = applyPageMessage(base, added);
    const twice = applyPageMessage(once, added);
    expect(twice.devices.map((d) => [d.device_id, d.name])).toEqual([
      ["b", "b"],
      ["a", "Nuevo"],
    ]);
    expect(twice.found.map((d) => d.device_id)).toEqual(["a"]);
  });

  it("does not count a virtual device as found", () => {
    const added = read({ type: "device_added", device: { device_id: "v", is_virtual: true } });
    const next = applyPageMessage(base, added);
    expect(next.devices).toHaveLength(3);
    expect(next.found).toEqual([]);
  });

  it("merges an update, removes a device and takes the initial list", () => {
    const updated = applyPageMessage(
      base,
      read({ type: "device_update", device: { device_id: "b", state: "on", brightness: 20 } }),
    );
    expect(updated.devices[1]).toMatchObject({
      name: "b",
      room: "Sala",
      state: "on",
      brightness: 20,
    });
    const removed = applyPageMessage(updated, read({ type: "device_removed", device_id: "a" }));
    expect(removed.devices.map((d) => d.device_id)).toEqual(["b"]);
    const initial = applyPageMessage(
      { ...base, loading: true },
      read({ type: "initial_state", devices: [{ device_id: "z" }] }),
    );
    expect([initial.loading, initial.devices.map((d) => d.device_id)]).toEqual([false, ["z"]]);
  });
});

describe("the panel", () => {
  it("counts and groups only real devices, rooms in order of first appearance", () => {
    const devices = [
      device("a", { room: "Cocina", state: "on", brightness: 50 }),
      device("v", { room: "Garaje", state: "on", brightness: 100, is_virtual: true }),
      device("b", { room: "Sala", state: "on", brightness: 25 }),
      device("c", { room: "Cocina" }),
    ];
    expect(panelFigures(devices)).toEqual({ on: 2, total: 3, brightness: 38 });
    expect(roomsOf(devices).map((r) => [r.room, r.devices.length])).toEqual([
      ["Cocina", 2],
      ["Sala", 1],
    ]);
  });
});
