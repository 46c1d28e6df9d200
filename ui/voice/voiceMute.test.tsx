import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Voice = typeof import("./index");
const KEY = "velmora.voiceMuted";

async function loadWith(stored: string | null): Promise<Voice> {
  vi.resetModules();
  window.localStorage.clear();
  if (stored !== null) window.localStorage.setItem(KEY, stored);
  return import("./index");
}

beforeEach(() => window.localStorage.clear());
afterEach(() => cleanup());

describe("voice mute", () => {
  it.each([
    ["1", true],
    ["0", false],
    [null, false],
    ["true", false],
    ["", false],
  ])("reads a stored %j as muted %s", async (stored, muted) => {
    expect((await loadWith(stored)).isVoiceMuted()).toBe(muted);
  });

  it("stores the mute and tells subscribers only when it changes", async () => {
    const voice = await loadWith(null);
    const heard = vi.fn();
    voice.subscribeVoiceMuted(heard);
    voice.setVoiceMuted(false);
    expect(heard).not.toHaveBeenCalled();
    expect(voice.toggleVoiceMuted()).toBe(true);
    expect(window.localStorage.getItem(KEY)).toBe("1");
    expect(voice.setVoiceMuted((current) => !current)).toBe(false);
    expect(window.localStorage.getItem(KEY)).toBe("0");
    expect(heard.mock.calls).toEqual([[true], [false]]);
  });

  it.each([
    ["sets it", KEY, "1", true],
    ["clears it", KEY, null, false],
    ["clears the whole storage", null, null, false],
  ])("follows another window that %s", async (_, key, newValue, muted) => {
    const voice = await loadWith(key === KEY && newValue === "1" ? "0" : "1");
    const heard = vi.fn();
    voice.subscribeVoiceMuted(heard);
    window.dispatchEvent(new StorageEvent("storage", { key, newValue }));
    expect(voice.isVoiceMuted()).toBe(muted);
    expect(heard).toHaveBeenCalledWith(muted);
  });

  it("ignores another window's change of an unrelated key", async () => {
    const voice = await loadWith("1");
    window.dispatchEvent(new StorageEvent("storage", { key: "ui_v3", newValue: "0" }));
    expect(voice.isVoiceMuted()).toBe(true);
  });
});

describe("VoiceMuteSwitch", () => {
  it("offers to mute, then offers the voice back with the text-only caption", async () => {
    const voice = await loadWith(null);
    render(<voice.VoiceMuteSwitch />);
    const button = screen.getByRole("button", { name: "Silenciar la voz y usar solo texto" });
    expect(button.title).toBe("Silenciar la voz (usar solo texto)");
    expect(screen.queryByText("Sólo texto")).toBeNull();

    fireEvent.click(button);
    expect(button.getAttribute("aria-label")).toBe("Activar la voz");
    expect(button.title).toBe("Voz silenciada · toca para activarla");
    expect(button.textContent).toBe("Sólo texto");
    expect(voice.isVoiceMuted()).toBe(true);

    // Another window turns the voice back on; the switch follows.
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: KEY, newValue: "0" }));
    });
    expect(button.getAttribute("aria-pressed")).toBe("false");
  });
});
