import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { updateControls } from "../../tests/fakebox";
import type { UseAuth } from "../shell/client";
import { answerAsk, withAsks } from "../testing/asks";
import { signedInPageBox } from "../testing/signedInPage";
import { untilSettled } from "../testing/untilSettled";
import { UpdatesPanel } from "./classic/UpdatesPanel";
import { V3UpdatesSection } from "./v3/V3UpdatesSection";

const box = signedInPageBox();
const auth = {} as UseAuth;

describe("the update views against the fake box", () => {
  it("shows the ready update in classic megabytes and starts it after the confirm", async () => {
    render(withAsks(<UpdatesPanel auth={auth} dark={false} isAdmin onClose={() => undefined} />));
    await untilSettled(() =>
      expect(
        screen.getByText("2.4.1 → 2.5.0 · 700 MB (ya descargada) · ~4 min sin IA"),
      ).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("button", { name: "Actualizar ahora" }));
    expect(box.current.requests("POST", "system/update/apply")).toHaveLength(0);
    expect(await answerAsk("Actualizar ahora")).toBe(
      "¿Actualizar ahora? Primero se prepara todo sin interrumpir (tu IA sigue disponible); el corte real dura ~4 min.",
    );
    await untilSettled(() => expect(updateControls(box.current).run?.phase).toBe("backup"));
  });

  it("alerts the box's refusal and sends nothing when the confirm is declined", async () => {
    box.current.script("POST", "system/update/apply", {
      status: 403,
      body: { detail: "Solo el administrador" },
    });
    render(
      withAsks(<UpdatesPanel auth={auth} dark={false} isAdmin={false} onClose={() => undefined} />),
    );
    const now = await untilSettled(() => screen.getByRole("button", { name: "Actualizar ahora" }));
    fireEvent.click(now);
    await answerAsk("Cancelar");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(box.current.requests("POST", "system/update/apply")).toHaveLength(0);
    fireEvent.click(screen.getByRole("button", { name: "Esta noche (2:00 a.m.)" }));
    expect(await answerAsk("Entendido")).toBe("Solo el administrador");
  });

  it.each([
    ["Esta noche (2:00 a.m.)", "system/update/apply", { status: 500 }, "Error 500"],
    ["Recordar después", "system/update/postpone", { status: 500 }, "No se pudo posponer."],
    [
      "Recordar después",
      "system/update/postpone",
      { status: 403, body: { detail: "Solo el administrador" } },
      "Solo el administrador",
    ],
    // No answer at all reads in Spanish, never in the browser's own English words.
    [
      "Esta noche (2:00 a.m.)",
      "system/update/apply",
      { abort: true },
      "No se pudo programar la actualización.",
    ],
    ["Recordar después", "system/update/postpone", { abort: true }, "No se pudo posponer."],
  ])("alerts a refused %s (%s, %o) as %s", async (label, path, answer, text) => {
    box.current.script("POST", path, answer);
    render(withAsks(<UpdatesPanel auth={auth} dark={false} isAdmin onClose={() => undefined} />));
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: label })));
    expect(await answerAsk("Entendido")).toBe(text);
  });

  it("shows the v3 line in decimal megabytes and toasts the apply", async () => {
    const avisa = vi.fn();
    render(
      <V3UpdatesSection
        agente="Velmora"
        auth={auth}
        onTab={() => undefined}
        avisa={avisa}
        pide={() => undefined}
      />,
    );
    await untilSettled(() =>
      expect(
        screen.getByText("La 2.5.0 está lista · 734 MB · sin Velmora unos 4 min"),
      ).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("button", { name: "Esta noche · 2:00" }));
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith("Listo: esta noche a las 2:00"));
    await untilSettled(() => expect(screen.getByText("Programada")).toBeTruthy());
  });
});
