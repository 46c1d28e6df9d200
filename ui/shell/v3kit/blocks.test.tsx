import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { V3Button, V3Chips, V3Segmented, V3Switch } from "./controls";
import { V3Card, V3ErrorRow, V3Explain, V3Loading, V3Row } from "./layout";

afterEach(cleanup);

const MODES = [
  ["auto", "Automático"],
  ["manual", "Manual"],
] as const;

describe("v3 blocks", () => {
  it("labels a card by its heading and marks a dangerous one", () => {
    render(
      <V3Card h="Zona peligrosa" hint="Solo tú" insignia={{ t: "Activo", tono: "ok" }} peligro>
        <V3Row t="Borrar cuenta" d="No se puede deshacer" av={{ t: "A", bg: "#345" }} />
      </V3Card>,
    );
    const card = screen.getByRole("region", { name: "Zona peligrosa" });
    expect(card.className).toBe("cf-card danger");
    expect(screen.getByText("Activo").className).toBe("cf-badge rt-aviso ok");
    expect(screen.getByText("Solo tú").className).toBe("cf-card-hint");
    expect(screen.getByText("A").style.background).toBe("rgb(51, 68, 85)");
  });

  it("switches by role, and a disabled switch ignores the press", () => {
    const onClick = vi.fn();
    const { rerender } = render(<V3Switch on t="Avisos" onClick={onClick} />);
    const control = screen.getByRole("switch", { name: "Avisos" });
    expect(control.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(control);
    rerender(<V3Switch on={false} t="Avisos" onClick={onClick} disabled />);
    expect(control.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(control);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("marks the current segment and reports only a change", () => {
    const onChange = vi.fn();
    render(<V3Segmented valor="auto" opciones={MODES} onChange={onChange} />);
    const auto = screen.getByRole("button", { name: "Automático" });
    const manual = screen.getByRole("button", { name: "Manual" });
    expect([auto.className, auto.getAttribute("aria-pressed")]).toEqual(["on", "true"]);
    expect(manual.getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(auto);
    fireEvent.click(manual);
    expect(onChange.mock.calls).toEqual([["manual"]]);
  });

  it("toggles chips and marks the selected ones", () => {
    const onToggle = vi.fn();
    render(<V3Chips sel={["manual"]} opciones={MODES} onToggle={onToggle} />);
    const manual = screen.getByRole("button", { name: "Manual" });
    expect([manual.className, manual.getAttribute("aria-pressed")]).toEqual([
      "rt-chip sel",
      "true",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Automático" }));
    expect(onToggle).toHaveBeenCalledWith("auto");
  });

  it("renders no buttons for empty options", () => {
    const { container } = render(
      <>
        <V3Segmented valor="" opciones={[]} onChange={() => undefined} />
        <V3Chips sel={[]} opciones={[]} onToggle={() => undefined} />
      </>,
    );
    expect(container.querySelectorAll("button")).toHaveLength(0);
  });

  it.each([
    [undefined, "cf-btn"],
    ["primary", "cf-btn primary"],
    ["danger", "cf-btn danger"],
    ["text", "cf-btn text"],
  ] as const)("draws a %s button as %s", (tipo, className) => {
    render(<V3Button t="Guardar" tipo={tipo} />);
    expect(screen.getByRole("button", { name: "Guardar" }).className).toBe(className);
  });

  it("offers Reintentar only when a retry is given", () => {
    const retry = vi.fn();
    const { rerender } = render(<V3ErrorRow t="No pude leer tus perfiles" onReintentar={retry} />);
    expect(screen.getByRole("alert").textContent).toContain("Sin respuesta");
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(retry).toHaveBeenCalledTimes(1);
    rerender(<V3ErrorRow t="No pude leer tus perfiles" />);
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("keeps the line breaks of an explanation and says Cargando… while loading", () => {
    render(
      <>
        <V3Explain>{"Primera línea\nSegunda línea"}</V3Explain>
        <V3Loading />
      </>,
    );
    expect(screen.getByText(/Primera línea/).textContent).toBe("Primera línea\nSegunda línea");
    expect(screen.getByRole("status").textContent).toBe("Cargando…");
  });
});
