import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";

beforeEach(() => {
  vi.resetModules();
  window.localStorage.clear();
});

afterEach(() => vi.restoreAllMocks());

const freshInit = async () => (await import("./init")).initDesktopAgent;

describe("initDesktopAgent", () => {
  it("arms once in the host: identity, its line, the policy, the bridges, then dictation", async () => {
    const host = fakeHostForTest("main");
    window.localStorage.setItem(
      "desktop_allowlist_v1",
      JSON.stringify({ verbs: ["open_url"], apps: ["Excel", "Notas"], strictApps: true }),
    );
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    const dictation = vi.fn(() => host.callsTo("desktop_take_pending_file").length);
    const initDesktopAgent = await freshInit();
    initDesktopAgent({ armDictationToggle: dictation });
    initDesktopAgent({ armDictationToggle: dictation });
    const { id } = JSON.parse(window.localStorage.getItem("desktop_identity_v1") ?? "{}");
    expect(info.mock.calls).toEqual([
      [`[desktop-agent] armado · device=${id} · allowlist=1 verbos, 2 apps`],
    ]);
    expect(host.callsTo("desktop_set_policy").map((c) => c.args)).toEqual([
      { verbs: ["open_url"], strictApps: true, allowedApps: ["Excel", "Notas"] },
    ]);
    // Dictation comes after the bridges, the file hand-over's among them.
    expect(dictation.mock.results.map((r) => r.value)).toEqual([1]);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "F11" }));
    expect(host.callsTo("desktop_toggle_fullscreen")).toHaveLength(1);
  });

  it("arms even when the host refuses the policy", async () => {
    const host = fakeHostForTest("main").fail("desktop_set_policy", "invalid args");
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    (await freshInit())();
    await vi.waitFor(() =>
      expect(host.calls.some((c) => c.name === "desktop_set_policy")).toBe(true),
    );
    expect(host.callsTo("desktop_take_pending_file")).toHaveLength(1);
  });

  it("does nothing in a plain browser", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    const dictation = vi.fn();
    (await freshInit())({ armDictationToggle: dictation });
    expect(info).not.toHaveBeenCalled();
    expect(dictation).not.toHaveBeenCalled();
    expect(window.localStorage.getItem("desktop_identity_v1")).toBeNull();
  });
});
