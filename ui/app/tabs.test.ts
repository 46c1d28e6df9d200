import { describe, expect, it } from "vitest";
import { guardTab, tabOfIslandPath } from "./tabs";

describe("the role guard", () => {
  it.each([
    ["owner", "agents", "agents"],
    ["admin", "settings", "settings"],
    ["owner", "no-existe", "no-existe"],
    ["operator", "myfiles", "myfiles"],
    ["operator", "agents", "chat"],
    ["operator", "pendings", "chat"],
    ["operator", "no-existe", "chat"],
    ["viewer", "landing", "landing"],
    ["viewer", "calendar", "chat"],
  ] as const)("a %s asking for %s stays on %s", (role, tab, shown) => {
    expect(guardTab(tab, role)).toBe(shown);
  });
});

describe("the tab an island:open selects", () => {
  it.each([
    ["/pendings", "pendings"],
    ["/pendings?x=1", "pendings"],
    ["/whatsapp-signals?id=7&y=2", "whatsapp-signals"],
    ["/landing", "landing"],
    ["/settings", null],
    ["/pendings/3", null],
    ["pendings", null],
    ["", null],
    ["/toString", null],
    [null, null],
    [{ path: "/pendings" }, null],
    [7, null],
  ])("%j selects %j", (payload, tab) => {
    expect(tabOfIslandPath(payload)).toBe(tab);
  });
});
