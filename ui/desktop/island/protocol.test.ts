import { describe, expect, it } from "vitest";
import {
  readAccent,
  readAction,
  readCaptions,
  readIslandState,
  readLevel,
  readMainVisible,
  readNotice,
  readOpenPath,
  readShowing,
} from "./protocol";

describe("the payload guards give each wrong payload its fallback", () => {
  it.each([
    ["listening", "listening"],
    ["dictating", "dictating"],
    ["processing", "idle"],
    [{ state: "speaking" }, "idle"],
    [3, "idle"],
    [null, "idle"],
    ["__proto__", "idle"],
  ])("state %j reads %j", (payload, state) => {
    expect(readIslandState(payload)).toBe(state);
  });

  it.each([
    [0.5, 0.5],
    [1.7, 1],
    [-1, 0],
    ["0.5", 0],
    [Number.NaN, 0],
    [null, 0],
  ])("level %j reads %j", (payload, level) => {
    expect(readLevel(payload)).toBe(level);
  });

  it.each([
    [
      "a full notice with its two actions",
      {
        title: "WhatsApp",
        body: "Hola",
        deeplink: "/pendings",
        actions: ["schedule", "dismiss"],
        signalId: "s1",
      },
      {
        title: "WhatsApp",
        body: "Hola",
        deeplink: "/pendings",
        actions: ["schedule", "dismiss"],
        signalId: "s1",
      },
    ],
    [
      "actions without a signal",
      { title: "Aviso", actions: ["schedule"] },
      { title: "Aviso", body: "", deeplink: null, actions: [], signalId: null },
    ],
    [
      "actions the islands do not know",
      { title: "Aviso", actions: ["delete", "schedule", 7], signalId: "s1" },
      { title: "Aviso", body: "", deeplink: null, actions: ["schedule"], signalId: "s1" },
    ],
    [
      "a deeplink and a body that are not texts",
      { title: "Aviso", body: 5, deeplink: { path: "/x" }, actions: "schedule", signalId: 9 },
      { title: "Aviso", body: "", deeplink: null, actions: [], signalId: null },
    ],
    ["no title", { body: "Hola" }, null],
    ["an empty title", { title: "", body: "Hola" }, null],
    ["a number", 42, null],
    ["a list", [{ title: "x" }], null],
    ["none", null, null],
  ])("notice: %s", (_, payload, notice) => {
    expect(readNotice(payload)).toEqual(notice);
  });

  it.each([
    [
      { name: "foto.jpg", kind: "image", thumb: "blob:x" },
      { name: "foto.jpg", kind: "image", thumb: "blob:x" },
    ],
    [
      { name: "a.pdf", kind: 3, thumb: 4 },
      { name: "a.pdf", kind: "", thumb: null },
    ],
    [{ kind: "image" }, null],
    ["foto.jpg", null],
    [null, null],
  ])("showing %j reads %j", (payload, showing) => {
    expect(readShowing(payload)).toEqual(showing);
  });

  it.each([
    [true, true],
    [false, false],
    ["false", null],
    [0, null],
    [null, null],
  ])("main visible %j reads %j", (payload, visible) => {
    expect(readMainVisible(payload)).toBe(visible);
  });

  it.each([
    ["  #ff0000 ", "#ff0000"],
    ["   ", null],
    [12, null],
  ])("accent %j reads %j", (payload, accent) => {
    expect(readAccent(payload)).toBe(accent);
  });

  it("captions keep only their texts", () => {
    expect(readCaptions({ oye: "hola", dice: 3 })).toEqual({ oye: "hola", dice: "", hace: "" });
    expect(readCaptions("hola")).toEqual({ oye: "", dice: "", hace: "" });
  });

  it.each([
    [
      { signalId: "s1", action: "schedule" },
      { signalId: "s1", action: "schedule" },
    ],
    [{ signalId: "", action: "schedule" }, null],
    [{ action: "schedule" }, null],
    ["schedule", null],
  ])("action %j reads %j", (payload, action) => {
    expect(readAction(payload)).toEqual(action);
  });

  it.each([
    ["/pendings", "/pendings"],
    ["", null],
    [{ path: "/pendings" }, null],
  ])("open %j reads %j", (payload, path) => {
    expect(readOpenPath(payload)).toBe(path);
  });
});
