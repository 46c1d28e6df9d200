import { describe, expect, it } from "vitest";
import {
  EMPTY_ROSTER,
  isAnchorVisible,
  propsChangeLook,
  registerAnchor,
  unregisterAnchor,
  type AnchorRoster,
} from "./anchors";

const VIEW = { width: 1000, height: 800 };
const box = (left: number, top: number, width: number, height = width) => ({
  left,
  top,
  width,
  height,
  right: left + width,
  bottom: top + height,
});

describe("isAnchorVisible", () => {
  it.each([
    ["inside the window", box(10, 10, 40), true],
    ["partly off the left edge", box(-30, 10, 40), true],
    ["partly below the bottom", box(10, 780, 40), true],
    ["scrolled out above", box(10, -200, 40), false],
    ["scrolled out below", box(10, 800, 40), false],
    ["right of the window", box(1000, 10, 40), false],
    ["touching the top edge from above", box(10, -40, 40), false],
    ["no width", box(10, 10, 0, 40), false],
    ["no height", box(10, 10, 40, 0), false],
  ])("%s", (_, rect, visible) => {
    expect(isAnchorVisible(rect, VIEW)).toBe(visible);
  });
});

type Step =
  | { register: string; visible: boolean }
  | { unregister: string }
  | { hide: string }
  | { show: string };

/** Replays register, unregister and visibility changes and gives the active id after each. */
function replay(steps: Step[]): (string | null)[] {
  const visible = new Set<string>();
  let roster: AnchorRoster = EMPTY_ROSTER;
  return steps.map((step) => {
    if ("register" in step) {
      if (step.visible) visible.add(step.register);
      roster = registerAnchor(roster, step.register, step.visible);
    } else if ("unregister" in step) {
      visible.delete(step.unregister);
      roster = unregisterAnchor(roster, step.unregister, (id) => visible.has(id));
    } else if ("hide" in step) visible.delete(step.hide);
    else visible.add(step.show);
    return roster.active;
  });
}

describe("which anchor holds the orb", () => {
  it.each<[string, Step[], (string | null)[]]>([
    [
      "one of two scrolled out: the visible one keeps it, whichever came first",
      [
        { register: "a", visible: true },
        { register: "b", visible: false },
      ],
      ["a", "a"],
    ],
    [
      "the scrolled-out one first: the visible newcomer takes it",
      [
        { register: "b", visible: false },
        { register: "a", visible: true },
      ],
      ["b", "a"],
    ],
    [
      "unmounting the holder moves it to the other, even scrolled out",
      [{ register: "a", visible: true }, { register: "b", visible: false }, { unregister: "a" }],
      ["a", "a", "b"],
    ],
    [
      "the holder leaves: the first visible in registration order gets it",
      [
        { register: "a", visible: false },
        { register: "b", visible: true },
        { register: "c", visible: true },
        { register: "d", visible: true },
        { hide: "b" },
        { unregister: "d" },
      ],
      ["a", "b", "c", "d", "d", "c"],
    ],
    [
      "the holder leaves with none visible: the last registered gets it",
      [
        { register: "a", visible: true },
        { register: "b", visible: false },
        { register: "c", visible: false },
        { hide: "a" },
        { register: "d", visible: true },
        { hide: "d" },
        { unregister: "d" },
      ],
      ["a", "a", "a", "a", "d", "d", "c"],
    ],
    [
      "another anchor leaving does not move the orb",
      [
        { register: "a", visible: true },
        { register: "b", visible: true },
        { unregister: "a" },
        { register: "c", visible: false },
        { unregister: "c" },
      ],
      ["a", "b", "b", "b", "b"],
    ],
    [
      "none left: nobody holds it, and the next anchor takes it even unseen",
      [{ register: "a", visible: true }, { unregister: "a" }, { register: "b", visible: false }],
      ["a", null, "b"],
    ],
    [
      "a remount under the same id counts as registered last",
      [
        { register: "a", visible: false },
        { register: "b", visible: false },
        { register: "a", visible: false },
        { register: "c", visible: true },
        { unregister: "c" },
      ],
      ["a", "a", "a", "c", "a"],
    ],
    [
      "an unknown id leaving changes nothing",
      [{ register: "a", visible: true }, { unregister: "zz" }],
      ["a", "a"],
    ],
  ])("%s", (_, steps, actives) => {
    expect(replay(steps)).toEqual(actives);
  });
});

describe("propsChangeLook", () => {
  const click = () => {};
  it.each([
    ["a new click handler", { size: 40, state: "idle" as const, onClick: click }, false],
    ["a new level source", { size: 40, state: "idle" as const, getAmplitude: () => 1 }, false],
    ["a new size", { size: 41, state: "idle" as const }, true],
    ["a new state", { size: 40, state: "listening" as const }, true],
  ])("%s: %s", (_, after, changes) => {
    expect(propsChangeLook({ size: 40, state: "idle" }, after)).toBe(changes);
  });
});
