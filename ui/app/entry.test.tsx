// The entry's table: which page each window renders and which start-up hooks run, once each, in a
// load. The hooks are spies in the slot table, so the table itself is what is checked.
import { act, screen } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../testing/fakeHost";

let root: Root | null = null;
let container: HTMLElement;

beforeEach(() => {
  vi.resetModules();
  window.localStorage.clear();
  container = document.createElement("div");
  document.body.append(container);
  // The main app's boot asks the hosted default address, which no test may reach.
  vi.spyOn(globalThis, "fetch").mockRejectedValue(new TypeError("Failed to fetch"));
});

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  container.remove();
  window.location.hash = "";
  vi.restoreAllMocks();
});

async function start(hash: string, label: string | null, designSetting?: string) {
  window.location.hash = hash;
  if (label !== null) fakeHostForTest(label);
  const started: string[] = [];
  const hook = (name: string) => () => void started.push(name);
  const { APP_SLOTS } = await import("./slots");
  const { startPage } = await import("./start");
  act(() => {
    root = startPage(container, {
      designSetting,
      initRemNotice: hook("remNotice"),
      slots: {
        ...APP_SLOTS,
        installCloudRequestCounter: () => {
          // The counter is in place before anything else of the page runs.
          started.push(`counter (la_users ${window.localStorage.getItem("la_users") ?? "gone"})`);
        },
        initDesktopAgent: hook("desktopAgent"),
        initMainVisibilitySync: hook("mainVisibility"),
        initStageHost: hook("stageHost"),
        IslandRoute: () => <p>isla</p>,
        StageRoute: () => <p>escenario</p>,
      },
    });
  });
  return started;
}

const HOOKS_IN_HOST = ["desktopAgent", "mainVisibility", "stageHost", "remNotice"];

describe("the page's entry", () => {
  it.each([
    ["#island", null, "isla", []],
    ["#stage", null, "escenario", []],
    ["#island", "main", "main", HOOKS_IN_HOST],
    ["#stage", "island", "isla", []],
    ["", "island", "isla", []],
    ["", "stage", "escenario", []],
    ["", "main", "main", HOOKS_IN_HOST],
    ["", "otra", "main", HOOKS_IN_HOST],
    ["", null, "main", ["desktopAgent"]],
  ])("fragment %j with label %j renders %s and starts %j", async (hash, label, page, hooks) => {
    window.localStorage.setItem("la_users", "[]");
    const started = await start(hash, label);
    expect(started).toEqual(["counter (la_users [])", ...hooks]);
    expect(window.localStorage.getItem("la_users")).toBeNull();
    if (page === "main") {
      expect(screen.getByRole("status", { name: "Cargando" })).toBeTruthy();
    } else {
      expect(container.textContent).toBe(page);
    }
  });

  it("stores the v3 design from the build's setting only while no choice is stored", async () => {
    await start("", null, "1");
    expect(window.localStorage.getItem("ui_v3")).toBe("1");
    act(() => root?.unmount());
    vi.resetModules();
    window.localStorage.setItem("ui_v3", "0");
    await start("", null, "1");
    expect(window.localStorage.getItem("ui_v3")).toBe("0");
  });
});
