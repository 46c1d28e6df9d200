import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { V3ConfirmCard } from "./ConfirmCard";
import type { V3Confirmation } from "./types";

afterEach(cleanup);

const exposure = (go: V3Confirmation["go"]): V3Confirmation => ({
  t: "Abrir tu servidor a internet",
  d: "Cualquiera con la dirección podrá intentar entrar.",
  verbo: "Abrir",
  campos: [
    { k: "password", t: "Contraseña", tipo: "password" },
    { k: "code", t: "Código", tipo: "text", ancho: 120 },
  ],
  go,
});

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const confirmButton = () => screen.getByRole("button", { name: "Abrir" }) as HTMLButtonElement;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });

function deferred() {
  let resolve: () => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("V3ConfirmCard", () => {
  it("waits for both fields to hold text, then confirms with Enter", async () => {
    const go = vi.fn();
    const onCerrar = vi.fn();
    render(<V3ConfirmCard p={exposure(go)} onCerrar={onCerrar} />);
    expect(screen.getByRole("alertdialog", { name: "Abrir tu servidor a internet" })).toBeTruthy();
    expect(document.activeElement).toBe(field("Contraseña"));
    expect([field("Contraseña").type, field("Código").className]).toEqual([
      "password",
      "cf-input cf-mono",
    ]);
    expect(confirmButton().disabled).toBe(true);
    type("Contraseña", "secreta");
    type("Código", "   ");
    expect(confirmButton().disabled).toBe(true);
    fireEvent.keyDown(field("Código"), { key: "Enter" });
    expect(go).not.toHaveBeenCalled();
    type("Código", "123456");
    expect(confirmButton().disabled).toBe(false);
    await act(async () => {
      fireEvent.keyDown(field("Código"), { key: "Enter" });
    });
    expect(go).toHaveBeenCalledWith({ password: "secreta", code: "123456" });
    expect(onCerrar).toHaveBeenCalledTimes(1);
  });

  it("keeps the card and its values after a failure, then closes on the next success", async () => {
    const attempt = deferred();
    const go = vi.fn().mockReturnValueOnce(attempt.promise).mockResolvedValueOnce(undefined);
    const onCerrar = vi.fn();
    render(<V3ConfirmCard p={exposure(go)} onCerrar={onCerrar} />);
    type("Contraseña", "secreta");
    type("Código", "000000");
    fireEvent.click(confirmButton());
    const running = screen.getByRole("button", { name: "Un momento…" }) as HTMLButtonElement;
    expect(running.disabled).toBe(true);
    await act(async () => attempt.reject(new Error("Código incorrecto")));
    expect(screen.getByRole("alert").textContent).toBe("Código incorrecto");
    expect(onCerrar).not.toHaveBeenCalled();
    expect(field("Contraseña").value).toBe("secreta");

    await act(async () => fireEvent.click(confirmButton()));
    expect(go).toHaveBeenCalledTimes(2);
    expect(onCerrar).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a text", "sin motivo"],
    ["an Error without a message", new Error("")],
    ["nothing", undefined],
  ])("says No se pudo when the action throws %s", async (_case, thrown) => {
    const go = () => Promise.reject(thrown);
    render(
      <V3ConfirmCard p={{ t: "Borrar todo", verbo: "Borrar", go }} onCerrar={() => undefined} />,
    );
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancelar" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Borrar" })));
    expect(screen.getByRole("alert").textContent).toBe("No se pudo");
  });

  it("closes on Escape, Cancelar and the backdrop, never on a press inside the card", () => {
    const onCerrar = vi.fn();
    render(<V3ConfirmCard p={exposure(() => undefined)} onCerrar={onCerrar} />);
    fireEvent.click(screen.getByRole("alertdialog"));
    fireEvent.click(field("Código"));
    expect(onCerrar).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    fireEvent.click(screen.getByTestId("cf-confirm-backdrop"));
    expect(onCerrar).toHaveBeenCalledTimes(3);
  });

  it("backs out under the label the page gives, focused when there is nothing to type", () => {
    const onCerrar = vi.fn();
    const plain: V3Confirmation = { t: "¿Desvincular?", verbo: "Desvincular", go: () => undefined };
    render(<V3ConfirmCard p={plain} onCerrar={onCerrar} cancelar="Mejor no" />);
    const back = screen.getByRole("button", { name: "Mejor no" });
    expect(document.activeElement).toBe(back);
    expect(screen.queryByRole("button", { name: "Cancelar" })).toBeNull();
    fireEvent.click(back);
    expect(onCerrar).toHaveBeenCalledTimes(1);
  });

  it("forgets what was typed once it closes, and ignores a result that arrives later", async () => {
    const attempt = deferred();
    const request = exposure(() => attempt.promise);
    const onCerrar = vi.fn();
    const { rerender } = render(<V3ConfirmCard p={request} onCerrar={onCerrar} />);
    type("Contraseña", "secreta");
    type("Código", "111111");
    fireEvent.click(confirmButton());
    rerender(<V3ConfirmCard p={null} onCerrar={onCerrar} />);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await act(async () => attempt.resolve());
    expect(onCerrar).not.toHaveBeenCalled();

    rerender(<V3ConfirmCard p={exposure(() => undefined)} onCerrar={onCerrar} />);
    expect([field("Contraseña").value, field("Código").value]).toEqual(["", ""]);
  });
});
