import { describe, expect, it } from "vitest";
import { windowOfPage } from "./windows";

describe("the window a page belongs to", () => {
  it.each([
    ["#island", undefined, "island"],
    ["#stage", undefined, "stage"],
    ["", undefined, "main"],
    // A window whose host label and fragment disagree follows the fragment it was loaded with.
    ["#island", "main", "island"],
    ["", "island", "island"],
    ["", "stage", "stage"],
    ["", "main", "main"],
    ["", "otra", "main"],
    ["#isla", undefined, "main"],
    // Only the start of the fragment names the window.
    ["#island?x=1", "main", "island"],
    ["#stage/visor", undefined, "stage"],
  ])("fragment %j with label %j is %s", (fragment, label, expected) => {
    expect(windowOfPage(fragment, label)).toBe(expected);
  });
});
