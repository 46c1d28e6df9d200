// The classic silent-mode switch against the fake box: its texts as the shell gives them, the
// time left in each unit, and one silent mode with every other reader of the page.
import {
  act,
  cleanup,
  fireEvent,
  render,
  renderHook,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { voiceControls } from "../../../tests/fakebox/routes/voice";
import { useSilentMode } from "../../voice";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { SilentModeButton } from "./SilentModeButton";

let box: FakeBox;

beforeEach(async () => {
  box = await signedInBox();
});

afterEach(async () => {
  cleanup();
  await closeBox(box);
});

describe("SilentModeButton", () => {
  it("offers the four durations under its heading and explanation, and engages the one chosen", async () => {
    render(<SilentModeButton />);
    fireEvent.click(await screen.findByRole("button", { name: "Activar modo silencio" }));
    const choices = screen.getByRole("dialog", { name: "Modo silencio total" });
    expect(within(choices).getByRole("heading").textContent).toBe("Modo silencio total");
    expect(
      within(choices).getByText(
        "Apaga micrófono, voz del asistente, notificaciones push, y bloquea envíos del agente. NCE sigue corriendo a las 3 AM.",
      ),
    ).toBeTruthy();
    expect(
      within(choices)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual([
      "5 minutosUna llamada corta",
      "30 minutosUna reunión",
      "1 horaUna junta larga",
      "IndefinidoHasta que lo apague yo",
    ]);
    fireEvent.click(within(choices).getByRole("button", { name: /^1 hora/ }));
    expect(
      await screen.findByRole("button", { name: "Modo silencio · termina en 1h" }),
    ).toBeTruthy();
    expect(box.requests("POST", "silent-mode")[0].body).toEqual({ duration: "1h" });
  });

  it.each([
    [3_700, "1h 1m"],
    [45, "45s"],
    [90_000, "1d"],
  ])("with %i s left shows %s, also in its title", async (seconds, left) => {
    voiceControls(box).silence = box.clock.now() + seconds * 1000;
    render(<SilentModeButton />);
    const button = await screen.findByRole("button", {
      name: `Modo silencio · termina en ${left}`,
    });
    expect(button.textContent).toBe(left);
  });

  it("shows a silence lifted through another reader of the page at once, and lifts its own", async () => {
    voiceControls(box).silence = "until_off";
    render(<SilentModeButton />);
    const other = renderHook(() => useSilentMode());
    await screen.findByRole("button", { name: /^Modo silencio · termina en/ });
    await act(() => other.result.current.disengage());
    const button = screen.getByRole("button", { name: "Activar modo silencio" });

    await act(() => other.result.current.engage("5min"));
    expect(button.getAttribute("aria-label")).toBe("Modo silencio · termina en 5m");
    fireEvent.click(button);
    await screen.findByRole("button", { name: "Activar modo silencio" });
    expect(other.result.current.engaged).toBe(false);
    expect(box.requests("DELETE", "silent-mode")).toHaveLength(2);
  });
});
