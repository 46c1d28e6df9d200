import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { nightlyReportControls } from "../../tests/fakebox";
import type { UseAuth } from "../shell/client";
import { signedInPageBox } from "../testing/signedInPage";
import { untilSettled } from "../testing/untilSettled";
import { LearnedPanel } from "./classic/LearnedPanel";
import { V3LearnedSection } from "./v3/V3LearnedSection";

const box = signedInPageBox();
const auth = {} as UseAuth;

describe("the classic learned panel", () => {
  it("counts each tab, queues a run and blocks a backfill that ends before it starts", async () => {
    render(<LearnedPanel auth={auth} dark={false} isAdmin onClose={() => undefined} />);
    await untilSettled(() => expect(screen.getByRole("tab", { name: "Patrones 2" })).toBeTruthy());
    expect(screen.getByRole("tab", { name: "Consolidaciones 1" })).toBeTruthy();
    expect(screen.getByText("5× · ayer")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ejecutar ahora" }));
    await untilSettled(() => expect(screen.getByText(/task: nce-1-7f/)).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Backfill" }));
    const [from, to] = [screen.getByLabelText("Desde"), screen.getByLabelText("Hasta")];
    fireEvent.change(from, { target: { value: "2020-01-09" } });
    fireEvent.change(to, { target: { value: "2020-01-02" } });
    const send = screen.getByRole("button", { name: "Encolar backfill" }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    fireEvent.change(from, { target: { value: "2020-01-01" } });
    fireEvent.click(send);
    await untilSettled(() =>
      expect(screen.getByText(/Backfill encolado: 2 día\(s\)/)).toBeTruthy(),
    );
    expect(nightlyReportControls(box.current).backfills).toEqual([
      { from_date: "2020-01-01", to_date: "2020-01-02", force: true },
    ]);
  });

  it("applies the tone suggestion with its report date and reads again", async () => {
    const { suggestion } = nightlyReportControls(box.current);
    render(<LearnedPanel auth={auth} dark={false} isAdmin={false} onClose={() => undefined} />);
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Aplicar" })));
    await untilSettled(() =>
      expect(screen.queryByText("Tengo una sugerencia para ajustar mi tono")).toBeNull(),
    );
    expect(nightlyReportControls(box.current).applied).toEqual([suggestion?.report_date]);
    expect(screen.queryByRole("button", { name: "Ejecutar ahora" })).toBeNull();
  });

  it("says when there are no nightly runs in the window", async () => {
    nightlyReportControls(box.current).reports = [];
    render(<LearnedPanel auth={auth} dark={false} isAdmin onClose={() => undefined} />);
    await untilSettled(() =>
      expect(
        screen.getByText(/^Aún no hay análisis nocturnos en los últimos 30 días/),
      ).toBeTruthy(),
    );
  });
});

describe("the v3 learned section", () => {
  it("writes the rows' dates, opens the memory and says who may run the REM phase", async () => {
    const avisa = vi.fn();
    const onTab = vi.fn();
    box.current.script("POST", "nce/admin/trigger", { status: 403, body: { detail: "Forbidden" } });
    render(
      <V3LearnedSection
        agente="Velmora"
        auth={auth}
        onTab={onTab}
        avisa={avisa}
        pide={() => undefined}
      />,
    );
    await untilSettled(() =>
      expect(screen.getByText(/^Visto 5 veces, del \d+ de \w+ al \d+ de \w+$/)).toBeTruthy(),
    );
    expect(screen.getByText(/^La última fue el \d+ de \w+ · tardó 7 min$/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir Memoria" }));
    expect(onTab).toHaveBeenCalledWith("memory");
    fireEvent.click(screen.getByRole("button", { name: "Consolidaciones" }));
    expect(screen.getByText("Uní 2 recuerdos: «Prefieres las juntas por la mañana»")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ejecutar ahora" }));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("Solo el administrador la puede correr", "mal"),
    );
  });
});
