import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isV3Design, seedDesignFromBuild } from "./design";

beforeEach(() => window.localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("the design switch", () => {
  it.each([
    ["1", true],
    ["0", false],
    ["true", false],
    [" 1", false],
    [null, false],
  ])("stored %j is v3: %s", (stored, v3) => {
    if (stored !== null) window.localStorage.setItem("ui_v3", stored);
    expect(isV3Design()).toBe(v3);
  });

  it("is read each time it is asked, and unreadable storage is classic", () => {
    expect(isV3Design()).toBe(false);
    window.localStorage.setItem("ui_v3", "1");
    expect(isV3Design()).toBe(true);
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    expect(isV3Design()).toBe(false);
  });
});

describe("the build's design setting", () => {
  it.each([
    ["1", null, "1"],
    // A choice already stored stays, whatever the build says.
    ["1", "0", "0"],
    [undefined, null, null],
    ["", null, null],
    ["true", null, null],
  ])("setting %j over stored %j leaves %j", (setting, stored, after) => {
    if (stored !== null) window.localStorage.setItem("ui_v3", stored);
    seedDesignFromBuild(setting);
    expect(window.localStorage.getItem("ui_v3")).toBe(after);
  });
});
