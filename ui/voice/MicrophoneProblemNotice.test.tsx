import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../testing/fakeHost";
import { MICROPHONE_NOTICE_MS, MicrophoneProblemNotice } from "./MicrophoneProblemNotice";
import { microphoneProblemOf, tellMicrophoneProblem } from "./microphoneProblem";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the word that the microphone could not be opened", () => {
  it("shows in main and on the island, in Spanish, for its full time after each attempt", () => {
    const notify = vi.fn();
    render(<MicrophoneProblemNotice />);
    act(() => tellMicrophoneProblem("ninguno", { notify }));
    expect(screen.getByText("No hay micrófono conectado")).toBeTruthy();
    expect(notify).toHaveBeenCalledWith({ title: "Velmora", body: "No hay micrófono conectado" });

    act(() => vi.advanceTimersByTime(MICROPHONE_NOTICE_MS - 1_000));
    act(() => tellMicrophoneProblem("denegado", { notify }));
    act(() => vi.advanceTimersByTime(MICROPHONE_NOTICE_MS - 1_000));
    expect(screen.getByText("No tengo permiso del micrófono")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1_000));
    expect(screen.queryByText("No tengo permiso del micrófono")).toBeNull();
  });

  it("goes to the island only for the wake word's own attempt", () => {
    const notify = vi.fn();
    render(<MicrophoneProblemNotice />);
    act(() => tellMicrophoneProblem("ninguno", { inMain: false, notify }));
    expect(notify).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("No hay micrófono conectado")).toBeNull();
  });

  it("reaches the island at once when main has just gone away, not after the capsule's hide delay", async () => {
    const host = fakeHostForTest();
    // jsdom's page never has the focus: main counts as away, as a hidden main window does.
    tellMicrophoneProblem("ninguno");
    await vi.advanceTimersByTimeAsync(50);
    const sent = host.callsTo("shell.event.emit").map((c) => [c.args.event, c.args.payload]);
    expect(sent).toEqual([
      ["island:notify", expect.objectContaining({ body: "No hay micrófono conectado" })],
      ["island:main-visible", false],
    ]);
  });

  it.each([
    [new DOMException("", "NotAllowedError"), "denegado"],
    [new DOMException("", "SecurityError"), "denegado"],
    [new DOMException("", "NotFoundError"), "ninguno"],
    [new Error("sin micrófono"), "ninguno"],
    [undefined, "ninguno"],
  ])("reads %s as %s", (error, problem) => {
    expect(microphoneProblemOf(error)).toBe(problem);
  });
});
