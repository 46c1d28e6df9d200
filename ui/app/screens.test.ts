// The rules every entry of the table keeps, so a screen added later cannot shadow another.
import { describe, expect, it } from "vitest";
import { SCREENS } from "./screens";

describe("the screens table", () => {
  it("names each screen once and gives a tab at most one screen", () => {
    const ids = SCREENS.map((screen) => screen.id);
    expect(new Set(ids).size).toBe(ids.length);
    const tabs = SCREENS.flatMap((screen) => (screen.tab === null ? [] : [screen.tab]));
    expect(new Set(tabs).size).toBe(tabs.length);
  });

  it("has a page in at least one design for every screen, and someone who may see it", () => {
    for (const screen of SCREENS) {
      expect(screen.classic ?? screen.v3, screen.id).not.toBeNull();
      expect(screen.roles === "signed-out" || screen.roles.length > 0, screen.id).toBe(true);
    }
  });
});
