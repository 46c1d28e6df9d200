import { describe, expect, it } from "vitest";
import { windowOfPage } from "./windows";

describe("the window a page belongs to", () => {
  it.each([
    // A plain browser has no label: the fragment names the page, only by its start.
    ["#island", undefined, "island"],
    ["#stage", undefined, "stage"],
    ["", undefined, "main"],
    ["#isla", undefined, "main"],
    ["#island?x=1", undefined, "island"],
    ["#stage/visor", undefined, "stage"],
    // In the host the label decides; another window's fragment in the address changes nothing.
    ["", "island", "island"],
    ["", "stage", "stage"],
    ["", "main", "main"],
    ["#island", "main", "main"],
    ["#stage", "main", "main"],
    ["#stage", "island", "island"],
    ["#island", "stage", "stage"],
    ["#x", "stage", "stage"],
    // A label that names no window of the program draws the main window, never the fragment's.
    ["", "otra", "main"],
    ["#stage", "otra", "main"],
    ["#island", "", "main"],
  ])("fragment %j with label %j is %s", (fragment, label, expected) => {
    expect(windowOfPage(fragment, label)).toBe(expected);
  });
});
