import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LoginProfile } from "./roles";
import { V3LoginPage } from "./V3LoginPage";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const ana = { id: "p-ana", name: "Ana", role: "admin", workspace_role: "owner" };
const luis = { id: "p-luis", name: "Luis", role: "user", workspace_role: "operator" };
const sofia = { id: "p-sofia", name: "Sofía", role: "user", workspace_role: "viewer" };

function renderPage(profiles: readonly LoginProfile[], onVolver?: () => void) {
  const calls = {
    onLoginAdmin: vi.fn<(password: string) => Promise<unknown>>(),
    onLoginPin: vi.fn<(id: string, pin: string) => Promise<unknown>>(),
    onVerify2FA: vi.fn<(token: string, code: string, trust: boolean) => Promise<unknown>>(),
  };
  render(
    <div className="v3">
      <V3LoginPage
        profiles={profiles}
        espacio="Ana"
        agente="Velmora"
        onVolver={onVolver}
        {...calls}
      />
    </div>,
  );
  return calls;
}

const button = (name: string | RegExp) => screen.getByRole<HTMLButtonElement>("button", { name });
const press = (name: string | RegExp) => fireEvent.click(button(name));
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("choosing who signs in", () => {
  it("shows the groups in their order and the way back to the kiosk only when there is one", () => {
    const onVolver = vi.fn();
    renderPage([luis, sofia, ana], onVolver);
    expect(screen.getByRole("heading", { name: "¿Quién eres?" })).toBeTruthy();
    expect(screen.getByText("Espacio de Ana · elige tu perfil")).toBeTruthy();
    expect(screen.getAllByRole("region").map((g) => g.getAttribute("aria-label"))).toEqual([
      "Administración",
      "Personas",
      "Equipo",
    ]);
    expect(button(/^Ana/).textContent).toBe("AAnaPropietarioCLAVE");
    expect(button(/^Luis/).textContent).toBe("LLuisEquipoPIN");

    press("Volver con Velmora");
    expect(onVolver).toHaveBeenCalledTimes(1);
    press(/^Luis/);
    press("Elegir otro perfil");
    expect(screen.getByRole("heading", { name: "¿Quién eres?" })).toBeTruthy();
    press(/^Luis/);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByRole("heading", { name: "¿Quién eres?" })).toBeTruthy();
    expect(onVolver).toHaveBeenCalledTimes(1);
  });

  it("waits for the profiles with its own text, and offers no way back without a kiosk", () => {
    renderPage([]);
    expect(screen.getByText("Buscando los perfiles de tu caja…")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Volver con/ })).toBeNull();
  });
});

describe("the PIN step", () => {
  it("opens straight on the only profile's PIN, focused after 450 ms, with no back button", async () => {
    const calls = renderPage([luis]);
    const field = screen.getByLabelText<HTMLInputElement>("PIN de 4 a 6 dígitos");
    expect(field.type).toBe("password");
    expect(screen.queryByRole("button", { name: /Volver|Elegir/ })).toBeNull();
    await wait(449);
    expect(document.activeElement).not.toBe(field);
    await wait(1);
    expect(document.activeElement).toBe(field);

    for (const digit of ["1", "2", "3"]) press(`Dígito ${digit}`);
    expect(button("Entrar").disabled).toBe(true);
    fireEvent.submit(field);
    expect(calls.onLoginPin).not.toHaveBeenCalled();
    press("Dígito 4");
    press("Borrar un dígito");
    fireEvent.change(field, { target: { value: "9x8y7z6w5" } });
    expect(field.value).toBe("98765");

    calls.onLoginPin.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await act(async () => press("Entrar"));
    expect(calls.onLoginPin).toHaveBeenCalledWith("p-luis", "98765");
    expect(screen.getByRole("alert").textContent).toBe(
      "Sin conexión con tu caja. Revisa tu red y vuelve a intentarlo.",
    );
    expect(screen.queryByText("Escribe tu PIN de 4 a 6 dígitos")).toBeNull();
    // The digits stay while the field shakes, then go.
    await wait(899);
    expect(field.value).toBe("98765");
    await wait(1);
    expect(field.value).toBe("");
  });

  it("goes back to the kiosk from the only profile when there is one", () => {
    const onVolver = vi.fn();
    renderPage([luis], onVolver);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onVolver).toHaveBeenCalledTimes(1);
    press("Volver con Velmora");
    expect(onVolver).toHaveBeenCalledTimes(2);
  });
});

describe("the password and second steps", () => {
  async function toSecondStep(calls: ReturnType<typeof renderPage>) {
    press(/^Ana/);
    const field = screen.getByLabelText<HTMLInputElement>("Clave");
    expect(field.placeholder).toBe("Tu clave");
    expect(button("Entrar").disabled).toBe(true);
    fireEvent.change(field, { target: { value: "admin123" } });
    press("Mostrar clave");
    expect(field.type).toBe("text");
    press("Ocultar clave");
    expect(field.type).toBe("password");
    calls.onLoginAdmin.mockResolvedValueOnce({ requires_2fa: true, totp_token: "totp-1" });
    await act(async () => fireEvent.submit(field));
    expect(calls.onLoginAdmin).toHaveBeenCalledWith("admin123");
    expect(screen.getByRole("heading", { name: "Verificación en dos pasos" })).toBeTruthy();
  }

  it("sends six digits, or a backup code of eight letters and digits, with the trust", async () => {
    const calls = renderPage([ana, luis]);
    await toSecondStep(calls);
    const digits = screen.getByLabelText<HTMLInputElement>("Código de 6 dígitos");
    expect(digits.autocomplete).toBe("one-time-code");
    await wait(450);
    expect(document.activeElement).toBe(digits);
    fireEvent.change(digits, { target: { value: "12345" } });
    expect(button("Continuar").disabled).toBe(true);
    fireEvent.change(digits, { target: { value: "123456" } });
    expect(button("Continuar").disabled).toBe(false);

    press("Usar un código de respaldo");
    expect(screen.getByText("Escribe uno de tus códigos de respaldo.")).toBeTruthy();
    const backup = screen.getByLabelText<HTMLInputElement>("Código de respaldo");
    expect(backup.placeholder).toBe("XXXX-XXXX");
    fireEvent.change(backup, { target: { value: "abc-123" } });
    expect(button("Continuar").disabled).toBe(true);
    fireEvent.change(backup, { target: { value: "abcd-1234" } });
    expect(backup.value).toBe("ABCD-1234");
    expect(button("Continuar").disabled).toBe(false);
    fireEvent.click(
      screen.getByRole("switch", { name: "Confiar en esta computadora durante 30 días" }),
    );

    calls.onVerify2FA.mockRejectedValueOnce(new Error("Código 2FA incorrecto"));
    await act(async () => press("Continuar"));
    expect(calls.onVerify2FA).toHaveBeenCalledWith("totp-1", "ABCD-1234", true);
    expect(screen.getByRole("alert").textContent).toBe("Código 2FA incorrecto");
    await wait(900);
    expect(backup.value).toBe("");

    press("Usar la app de autenticación");
    press("Cancelar");
    expect(screen.getByLabelText<HTMLInputElement>("Clave").value).toBe("");
  });

  it("goes back to the password with both secrets empty when the second step has expired", async () => {
    const calls = renderPage([ana, luis]);
    await toSecondStep(calls);
    fireEvent.change(screen.getByLabelText("Código de 6 dígitos"), {
      target: { value: "123456" },
    });
    calls.onVerify2FA.mockRejectedValueOnce(new Error("Sesión expirada, vuelve a iniciar sesión"));
    await act(async () => press("Continuar"));
    const field = screen.getByLabelText<HTMLInputElement>("Clave");
    expect(field.value).toBe("");
    expect(screen.getByRole("alert").textContent).toBe("Sesión expirada, vuelve a iniciar sesión");
    await wait(450);
    expect(document.activeElement).toBe(field);
  });
});
