import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState, type ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { useModalFocus, type ModalFocusOptions } from "./useModalFocus";

afterEach(cleanup);

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const key = (name: string, shiftKey = false) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key: name, shiftKey });
const focusedName = () =>
  document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent;

function Dialog({
  name,
  onClose,
  initial,
  children,
}: {
  name: string;
  onClose(): void;
  initial?: ModalFocusOptions["initial"];
  children?: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useModalFocus(ref, { onClose, initial });
  return (
    <div ref={ref} role="dialog" aria-label={name} tabIndex={-1}>
      <button type="button">Cerrar {name}</button>
      <input aria-label={`Campo ${name}`} />
      {children}
    </div>
  );
}

/** A list whose rows each open a dialog; the inner one opens a second dialog from inside. */
function Screen({ initial }: { initial?: ModalFocusOptions["initial"] }) {
  const [rows, setRows] = useState(["uno", "dos"]);
  const [outer, setOuter] = useState<string | null>(null);
  const [inner, setInner] = useState(false);
  return (
    <>
      <ul>
        {rows.map((row) => (
          <li key={row}>
            <button type="button" onClick={() => setOuter(row)}>
              Abrir {row}
            </button>
          </li>
        ))}
      </ul>
      <button type="button" onClick={() => setRows((list) => list.slice(1))}>
        Borrar el primero
      </button>
      {outer && (
        <Dialog name="Fuera" initial={initial} onClose={() => setOuter(null)}>
          <button type="button" onClick={() => setInner(true)}>
            Abrir dentro
          </button>
          <button type="button" onClick={() => setRows((list) => list.filter((r) => r !== outer))}>
            Eliminar
          </button>
        </Dialog>
      )}
      {inner && <Dialog name="Dentro" onClose={() => setInner(false)} />}
    </>
  );
}

describe("useModalFocus", () => {
  it.each([
    [undefined, "Fuera"],
    ["field", "Campo Fuera"],
    ["first", "Cerrar Fuera"],
  ] as const)("with initial %s, the focus starts on %s", (initial, start) => {
    render(<Screen initial={initial} />);
    fireEvent.click(screen.getByText("Abrir uno"));
    expect(focusedName()).toBe(start);
  });

  it("keeps Tab going round inside, and gives the focus back to the opener on Escape", () => {
    render(<Screen initial="first" />);
    screen.getByText("Abrir dos").focus();
    fireEvent.click(screen.getByText("Abrir dos"));
    key("Tab", true);
    expect(focusedName()).toBe("Eliminar");
    key("Tab");
    expect(focusedName()).toBe("Cerrar Fuera");
    key("Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(focusedName()).toBe("Abrir dos");
  });

  it("closes a dialog opened from another first, back to its opener, then the outer", () => {
    render(<Screen initial="first" />);
    screen.getByText("Abrir uno").focus();
    fireEvent.click(screen.getByText("Abrir uno"));
    screen.getByText("Abrir dentro").focus();
    fireEvent.click(screen.getByText("Abrir dentro"));
    expect(focusedName()).toBe("Dentro");

    key("Escape");
    expect(screen.queryByRole("dialog", { name: "Dentro" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Fuera" })).toBeTruthy();
    expect(focusedName()).toBe("Abrir dentro");

    key("Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(focusedName()).toBe("Abrir uno");
  });

  it("gives the focus to the next row when the opener's row went away meanwhile", async () => {
    render(<Screen initial="first" />);
    screen.getByText("Abrir uno").focus();
    fireEvent.click(screen.getByText("Abrir uno"));
    fireEvent.click(screen.getByText("Eliminar"));
    key("Escape");
    await settle();
    expect(focusedName()).toBe("Abrir dos");
  });

  it("gives the focus back on closing while the dialog is still drawn as it fades out", async () => {
    function Fading() {
      const [open, setOpen] = useState(false);
      const ref = useRef<HTMLDivElement>(null);
      useModalFocus(ref, { open, onClose: () => setOpen(false), initial: "first" });
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Abrir
          </button>
          <div ref={ref} role="dialog" aria-label="Que se apaga" tabIndex={-1}>
            <button type="button">Dentro</button>
          </div>
        </>
      );
    }
    render(<Fading />);
    screen.getByText("Abrir").focus();
    fireEvent.click(screen.getByText("Abrir"));
    expect(focusedName()).toBe("Dentro");
    key("Escape");
    await act(() => Promise.resolve());
    expect(focusedName()).toBe("Abrir");
  });
});
