import { describe, expect, it } from "vitest";
import {
  barStyles,
  capsuleVisible,
  INITIAL_VIEW,
  islandMode,
  islandReducer,
  noticeLifetimeMs,
  stepLevel,
  type IslandInput,
  type IslandView,
} from "./islandView";
import { readNotice } from "./protocol";

const event = (name: string, payload: unknown): IslandInput => ({ type: "event", name, payload });
const fold = (inputs: IslandInput[], from: IslandView = INITIAL_VIEW) =>
  inputs.reduce(islandReducer, from);

const NOTICE = { title: "WhatsApp", body: "Luis", signalId: "s1", actions: ["schedule"] };

describe("the level bars", () => {
  it.each([
    // level, frame, heights, opacity
    [0, 10, [4, 4, 4, 4, 4], 0.55],
    // At 0.04 the bars do not wobble yet.
    [0.04, 10, [4.3, 4.48, 4.6, 4.48, 4.3], 0.568],
    [0.5, 0, [7.75, 11.5596, 12.9149, 9.7239, 6.0847], 0.775],
    [1, 10, [14.9085, 16.8374, 16.3512, 12.7596, 11.2092], 1],
  ])("at level %d, frame %d, stand %j with opacity %d", (level, frame, heights, opacity) => {
    const bars = barStyles(level, frame);
    expect(bars.map((b) => b.height)).toEqual(heights.map((h) => expect.closeTo(h, 3)));
    expect(bars.map((b) => b.opacity)).toEqual(bars.map(() => expect.closeTo(opacity, 6)));
  });

  it("never draws a bar under 4 px, even where the wobble swings down", () => {
    for (let frame = 0; frame < 60; frame += 1)
      for (const bar of barStyles(0.1, frame)) expect(bar.height).toBeGreaterThanOrEqual(4);
  });

  it("moves 0.28 of the way to the target each frame", () => {
    expect(stepLevel(0, 1)).toBeCloseTo(0.28);
    expect(stepLevel(0.28, 1)).toBeCloseTo(0.4816);
    expect(stepLevel(1, 0)).toBeCloseTo(0.72);
  });
});

describe("the classic island's state", () => {
  it.each([
    ["nothing", [], "idle"],
    [
      "a notice over the voice and the stage",
      [
        event("island:state", "speaking"),
        event("island:showing", { name: "a.pdf", kind: "pdf" }),
        event("island:notify", NOTICE),
      ],
      "notify",
    ],
    [
      "the voice over the stage",
      [event("island:showing", { name: "a.pdf", kind: "pdf" }), event("island:state", "dictating")],
      "dictating",
    ],
    ["the stage alone", [event("island:showing", { name: "a.pdf", kind: "pdf" })], "showing"],
    [
      "the stage closed",
      [event("island:showing", { name: "a.pdf" }), event("island:showing", null)],
      "idle",
    ],
    ["a direct processing", [event("island:state", "processing")], "idle"],
    ["a state that is an object", [event("island:state", { state: "listening" })], "idle"],
    ["a notice that is a number", [event("island:notify", 5)], "idle"],
    ["a notice without a title", [event("island:notify", { body: "Hola" })], "idle"],
  ])("is in this mode for %s", (_, inputs, mode) => {
    expect(islandMode(fold(inputs))).toBe(mode);
  });

  it.each([
    ["main in front", [event("island:state", "listening")], false],
    ["main away", [event("island:main-visible", false), event("island:state", "listening")], true],
    ["main away with nothing to say", [event("island:main-visible", false)], false],
    [
      "main back",
      [
        event("island:main-visible", false),
        event("island:state", "listening"),
        event("island:main-visible", true),
      ],
      false,
    ],
    [
      "a visibility that is a string",
      [
        event("island:main-visible", false),
        event("island:state", "listening"),
        event("island:main-visible", "true"),
      ],
      true,
    ],
  ])("shows the capsule with %s: %j", (_, inputs, visible) => {
    expect(capsuleVisible(fold(inputs))).toBe(visible);
  });

  it.each([
    ["a signal and a shown action", NOTICE, 14000],
    ["actions but no signal", { title: "Aviso", actions: ["schedule", "dismiss"] }, 5500],
    [
      "a signal with only unknown actions",
      { title: "Aviso", signalId: "s1", actions: ["delete"] },
      5500,
    ],
    ["neither", { title: "Aviso" }, 5500],
  ])("keeps a notice with %s for %d ms", (_, payload, ms) => {
    const notice = readNotice(payload);
    if (!notice) throw new Error("the notice was not read");
    expect(noticeLifetimeMs(notice)).toBe(ms);
  });

  it("drops the level when the voice goes idle, and takes a level that is no number as 0", () => {
    const listening = fold([event("island:state", "listening"), event("island:amplitude", 0.7)]);
    expect(listening.amplitude).toBe(0.7);
    expect(fold([event("island:state", "idle")], listening).amplitude).toBe(0);
    expect(fold([event("island:amplitude", "alto")], listening).amplitude).toBe(0);
  });

  it("ends only the notice a timer was set for", () => {
    const first = fold([event("island:notify", NOTICE)]);
    const second = fold([event("island:notify", { title: "Otro" })], first);
    const stale = islandReducer(second, { type: "notice-ended", seq: first.noticeSeq });
    expect(stale.notice?.title).toBe("Otro");
    expect(
      islandReducer(second, { type: "notice-ended", seq: second.noticeSeq }).notice,
    ).toBeNull();
  });

  it("counts main visible at once when the capsule opens it, dropping the notice", () => {
    const away = fold([event("island:main-visible", false), event("island:notify", NOTICE)]);
    const opened = islandReducer(away, { type: "opened" });
    expect(opened).toMatchObject({ notice: null, mainVisible: true });
  });

  it("keeps its accent for an accent that is blank or no text", () => {
    const red = fold([event("island:accent", " #ff0000 ")]);
    expect(red.accent).toBe("#ff0000");
    expect(fold([event("island:accent", ""), event("island:accent", 3)], red).accent).toBe(
      "#ff0000",
    );
    expect(INITIAL_VIEW.accent).toBe("#7aa2ff");
  });
});
