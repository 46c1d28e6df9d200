import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useV3Toasts, type V3Toasts, type V3ToastsPlacement } from "./useV3Toasts";

let toasts: V3Toasts;

function Page({ placement }: { placement?: V3ToastsPlacement }) {
  toasts = useV3Toasts(placement);
  return <div>{toasts.vista}</div>;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shown = () => screen.queryByRole("status")?.textContent ?? null;
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("useV3Toasts", () => {
  it("shows queued toasts one at a time, each for its own time", () => {
    render(<Page />);
    act(() => {
      toasts.avisa("Guardado", { cls: "ok" });
      toasts.avisa("Quité la regla", { deshacer: () => undefined });
      toasts.avisa("Sin cambios");
    });
    expect(shown()).toBe("Guardado");
    expect(screen.getByText("Guardado").className).toBe("rt-aviso ok");
    advance(3_999);
    expect(shown()).toBe("Guardado");
    advance(1);
    expect(shown()).toBe("Quité la reglaDeshacer");
    advance(7_999);
    expect(shown()).toBe("Quité la reglaDeshacer");
    advance(1);
    expect(shown()).toBe("Sin cambios");
    advance(4_000);
    expect(shown()).toBeNull();
  });

  it("keeps a plain toast for the page's own time, and a toast with a button still 8 s", () => {
    render(<Page placement={{ duracion: 4_500 }} />);
    act(() => {
      toasts.avisa("Listo");
      toasts.avisa("Quité la regla", { deshacer: () => undefined });
    });
    advance(4_499);
    expect(shown()).toBe("Listo");
    advance(1);
    expect(shown()).toBe("Quité la reglaDeshacer");
    advance(7_999);
    expect(shown()).toBe("Quité la reglaDeshacer");
    advance(1);
    expect(shown()).toBeNull();
  });

  it("runs an undo once, removes its toast at once and shows the next one then", () => {
    const undo = vi.fn();
    render(<Page />);
    act(() => {
      toasts.avisa("Borré la nota", { deshacer: undo });
      toasts.avisa("Siguiente");
    });
    advance(5_000);
    const button = screen.getByRole("button", { name: "Deshacer" });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(undo).toHaveBeenCalledTimes(1);
    expect(shown()).toBe("Siguiente");
    // The next toast gets its whole time, counted from when it showed.
    advance(3_999);
    expect(shown()).toBe("Siguiente");
    advance(1);
    expect(shown()).toBeNull();
  });

  it("gives a toast with its own button the longer time, and runs the button once", () => {
    const see = vi.fn();
    render(<Page />);
    act(() =>
      toasts.avisa("Guardé «a.pdf» en Mi Nube", { accion: { etiqueta: "Ver", hacer: see } }),
    );
    advance(7_999);
    const button = screen.getByRole("button", { name: "Ver" });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(see).toHaveBeenCalledTimes(1);
    expect(shown()).toBeNull();
  });

  it.each([
    [undefined, "26px"],
    [{ abajo: 100 }, "100px"],
  ])("places the toasts with %j at %s above the bottom", (placement, bottom) => {
    const { container } = render(<Page placement={placement} />);
    act(() => toasts.avisa("Hola"));
    expect((container.querySelector(".cf-toasts") as HTMLElement).style.bottom).toBe(bottom);
  });
});
