import { describe, expect, it } from "vitest";
import { readDevices, readScenes, sceneRunText } from "./quickTools";

describe("the kiosk's device list", () => {
  it.each<[string, unknown, ReturnType<typeof readDevices>]>([
    [
      "a device with its room",
      [{ device_id: "d-1", name: "Luz", room: "Cocina", state: "on" }],
      [{ id: "d-1", name: "Luz", room: "Cocina", on: true }],
    ],
    [
      "no room, or the box's unassigned room",
      [
        { device_id: "d-1", name: "A", room: "Sin asignar", state: "on" },
        { device_id: "d-2", name: "B", state: "on" },
      ],
      [
        { id: "d-1", name: "A", room: "", on: true },
        { id: "d-2", name: "B", room: "", on: true },
      ],
    ],
    [
      "a state other than on",
      [
        { device_id: "d-1", name: "A", state: "ON" },
        { device_id: "d-2", name: "B", state: true },
        { device_id: "d-3", name: "C" },
      ],
      [
        { id: "d-1", name: "A", room: "", on: false },
        { id: "d-2", name: "B", room: "", on: false },
        { id: "d-3", name: "C", room: "", on: false },
      ],
    ],
    [
      "a device without its id, or with the old id key only",
      [{ name: "Sin id" }, { id: "d-9", name: "Viejo" }],
      [
        { id: null, name: "Sin id", room: "", on: false },
        { id: null, name: "Viejo", room: "", on: false },
      ],
    ],
    ["entries that are not records", [null, "luz", 3, ["x"]], []],
    ["a reply that is not a list", { devices: [] }, []],
  ])("%s", (_case, list, devices) => {
    expect(readDevices(list)).toEqual(devices);
  });
});

describe("the kiosk's scenes", () => {
  it.each<[string, unknown, ReturnType<typeof readScenes>]>([
    ["a scene", [{ id: "sc-1", name: "Noche" }], [{ id: "sc-1", name: "Noche" }]],
    ["a scene without a name", [{ id: "sc-1" }], [{ id: "sc-1", name: "sc-1" }]],
    ["a scene without an id", [{ name: "Cine" }], [{ id: null, name: "Cine" }]],
    ["not a list", "Noche", []],
  ])("%s", (_case, list, scenes) => {
    expect(readScenes(list)).toEqual(scenes);
  });

  it.each([
    ["the box's summary", { summary: "Luces apagadas" }, "Luces apagadas"],
    ["an empty summary", { summary: "  " }, "Noche"],
    ["no reply body", null, "Noche"],
  ])("a run shows %s", (_case, reply, text) => {
    expect(sceneRunText(reply, { id: "sc-1", name: "Noche" })).toBe(text);
  });
});
