import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { ModalDialog } from "./ModalDialog";

afterEach(cleanup);

const escape = () => fireEvent.keyDown(document, { key: "Escape" });
const backdrop = () => screen.getByTestId("vel-modal-backdrop");
const clickOn = (element: Element, pressedOn: Element = element) => {
  fireEvent.mouseDown(pressedOn);
  fireEvent.click(element);
};

describe("ModalDialog", () => {
  it("lives in the document body only while open, and listens to Escape only then", () => {
    const onClose = vi.fn();
    const { container, rerender } = render(
      <ModalDialog isOpen={false} onClose={onClose} title="Ajustes" />,
    );
    expect(screen.queryByRole("dialog")).toBeNull();
    escape();
    expect(onClose).not.toHaveBeenCalled();

    rerender(<ModalDialog isOpen onClose={onClose} title="Ajustes" />);
    const dialog = screen.getByRole("dialog", { name: "Ajustes" });
    expect(container.contains(dialog)).toBe(false);
    expect(document.body.contains(dialog)).toBe(true);
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);

    rerender(<ModalDialog isOpen={false} onClose={onClose} title="Ajustes" />);
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])("with closeOnBackdrop %s, a backdrop click closes %i times", (closeOnBackdrop, closes) => {
    const onClose = vi.fn();
    render(
      <ModalDialog isOpen onClose={onClose} title="T" closeOnBackdrop={closeOnBackdrop}>
        <p>Contenido</p>
      </ModalDialog>,
    );
    clickOn(screen.getByText("Contenido"));
    clickOn(screen.getByRole("dialog"));
    // A text selection that starts inside and ends outside is not a click on the backdrop.
    clickOn(backdrop(), screen.getByText("Contenido"));
    expect(onClose).not.toHaveBeenCalled();
    clickOn(backdrop());
    expect(onClose).toHaveBeenCalledTimes(closes);
    escape();
    expect(onClose).toHaveBeenCalledTimes(closes + 1);
  });

  it("shows a header with icon, title, subtitle and Cerrar only when a title is given", () => {
    const onClose = vi.fn();
    const { rerender } = render(
      <ModalDialog
        isOpen
        onClose={onClose}
        title="<b>Carpeta</b>"
        subtitle="Elige dónde"
        icon={<span data-testid="icono" />}
        footer={<button type="button">Listo</button>}
      />,
    );
    expect(screen.getByRole("heading", { name: "<b>Carpeta</b>" })).toBeTruthy();
    expect(screen.getByText("Elige dónde")).toBeTruthy();
    expect(screen.getByTestId("icono")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Listo" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cerrar" }));
    expect(onClose).toHaveBeenCalledTimes(1);

    rerender(<ModalDialog isOpen onClose={onClose} size="lg" />);
    expect(screen.queryByRole("button", { name: "Cerrar" })).toBeNull();
    expect(screen.getByRole("dialog").className).toBe("vel-modal vel-modal-lg");
  });

  it("takes the focus while open and gives it back when it closes", () => {
    const { rerender } = render(
      <>
        <button type="button">Abrir</button>
        <ModalDialog isOpen={false} onClose={() => undefined} title="T" />
      </>,
    );
    const opener = screen.getByRole("button", { name: "Abrir" });
    opener.focus();
    const tree = (isOpen: boolean) => (
      <>
        <button type="button">Abrir</button>
        <ModalDialog isOpen={isOpen} onClose={() => undefined} title="T" />
      </>
    );
    rerender(tree(true));
    expect(document.activeElement).toBe(screen.getByRole("dialog"));
    rerender(tree(false));
    expect(document.activeElement).toBe(opener);
  });
});

describe("ConfirmDialog", () => {
  const props = { isOpen: true, title: "¿Borrar la nota?", message: "No se puede deshacer." };

  it("keeps Tab and Shift+Tab going round inside the dialog", () => {
    render(<ConfirmDialog {...props} onConfirm={() => undefined} onClose={() => undefined} />);
    const dialog = screen.getByRole("alertdialog");
    const cancel = screen.getByRole("button", { name: "Cancelar" });
    const confirm = screen.getByRole("button", { name: "Confirmar" });
    expect(document.activeElement).toBe(dialog);
    fireEvent.keyDown(dialog, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(confirm);
    fireEvent.keyDown(confirm, { key: "Tab" });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(confirm);
  });

  it("asks with its default labels in a small centred dialog", () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    render(<ConfirmDialog {...props} onConfirm={onConfirm} onClose={onClose} />);
    const dialog = screen.getByRole("alertdialog", { name: "¿Borrar la nota?" });
    expect(dialog.className).toContain("vel-modal-sm");
    expect(screen.getByText("No se puede deshacer.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Confirmar" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect([onConfirm.mock.calls.length, onClose.mock.calls.length]).toEqual([1, 1]);
  });

  it.each([
    ["idle", {}, "Borrar", false, false],
    ["confirmDisabled", { confirmDisabled: true }, "Borrar", true, false],
    ["loading", { loading: true }, "...", true, true],
  ])(
    "when %s reads %s with confirm off %s and cancel off %s",
    (_case, extra, label, off, cancelOff) => {
      const onClose = vi.fn();
      render(
        <ConfirmDialog
          {...props}
          {...extra}
          confirmLabel="Borrar"
          onConfirm={() => undefined}
          onClose={onClose}
        />,
      );
      const confirm = screen.getByRole("button", { name: label }) as HTMLButtonElement;
      const cancel = screen.getByRole("button", { name: "Cancelar" }) as HTMLButtonElement;
      expect([confirm.disabled, cancel.disabled]).toEqual([off, cancelOff]);
      escape();
      clickOn(backdrop());
      // While the action runs nothing else may close the question either.
      expect(onClose).toHaveBeenCalledTimes(cancelOff ? 0 : 2);
    },
  );
});
