import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ClassicLoginPage } from "./ClassicLoginPage";
import type { LoginProfile } from "./roles";

afterEach(cleanup);

const ana = { id: "p-ana", name: "Ana", role: "admin", workspace_role: "owner" };
const luis = { id: "p-luis", name: "Luis", role: "user", workspace_role: "operator" };
const sofia = { id: "p-sofia", name: "Sofía", role: "user", workspace_role: "viewer" };

/** A promise the test settles by hand, to look at the page while a call runs. */
function pending<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function renderPage(profiles: readonly LoginProfile[] = [ana, luis, sofia]) {
  const calls = {
    onLoginAdmin: vi.fn<(password: string) => Promise<unknown>>(),
    onLoginPin: vi.fn<(id: string, pin: string) => Promise<unknown>>(),
    onVerify2FA: vi.fn<(token: string, code: string, trust: boolean) => Promise<unknown>>(),
  };
  render(<ClassicLoginPage profiles={profiles} agentName="Velmora" darkMode {...calls} />);
  return calls;
}

const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
// A row's accessible name is the profile's name and its line; the avatar is decoration.
const choose = (name: string) =>
  fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${name}`) }));

describe("the profiles step", () => {
  it("lists the profiles in the three groups, in order, with their lines", () => {
    renderPage([sofia, luis, ana, { id: "p-x", name: "  ", workspace_role: "guest" }]);
    expect(screen.getByRole("heading", { name: "Bienvenido" })).toBeTruthy();
    expect(screen.getByText("Selecciona tu perfil para continuar")).toBeTruthy();
    const groups = screen.getAllByRole("region");
    expect(groups.map((group) => group.getAttribute("aria-label"))).toEqual([
      "Control de Sistema",
      "Personal",
      "Acceso Público",
    ]);
    expect(within(groups[0]).getByRole("button").textContent).toBe("AAnaPropietario");
    expect(within(groups[1]).getByRole("button").textContent).toBe("LLuisAcceso Operativo");
    // A nameless profile with a role the build does not know is still there, as "Usuario".
    expect(
      within(groups[2])
        .getAllByRole("button")
        .map((row) => row.textContent),
    ).toEqual(["SSofíaSólo Visualización", "UUsuarioSólo Visualización"]);
  });

  it.each([[[]], [{ items: [ana] }], [null]])("shows the empty text for %j", (profiles) => {
    renderPage(profiles as unknown as LoginProfile[]);
    expect(screen.getByText("No hay perfiles configurados")).toBeTruthy();
  });
});

describe("the PIN step", () => {
  it("takes up to six digits from the keypad or the keyboard and enables Entrar from four", async () => {
    const calls = renderPage();
    choose("Luis");
    expect(screen.getByRole("heading", { name: "Saludos, Luis" })).toBeTruthy();
    const field = screen.getByLabelText<HTMLInputElement>("PIN");
    expect(field.type).toBe("password");
    const entrar = screen.getByRole<HTMLButtonElement>("button", { name: "Entrar" });
    for (const digit of ["1", "2", "3"]) press(digit);
    expect(entrar.disabled).toBe(true);
    press("4");
    expect(entrar.disabled).toBe(false);
    for (const digit of ["5", "6", "7"]) press(digit);
    expect(field.value).toBe("123456");
    press("Borrar");
    fireEvent.change(field, { target: { value: "12a3b4x" } });
    expect(field.value).toBe("1234");

    const call = pending();
    calls.onLoginPin.mockReturnValueOnce(call.promise);
    press("Entrar");
    expect(calls.onLoginPin).toHaveBeenCalledWith("p-luis", "1234");
    expect(screen.getByRole("button", { name: "Verificando..." })).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "5" }).disabled).toBe(true);
    await act(async () => call.reject(new Error("")));
    expect(screen.getByRole("alert").textContent).toBe("PIN incorrecto");
    expect(field.value).toBe("");
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "5" }).disabled).toBe(false);

    calls.onLoginPin.mockRejectedValueOnce(new Error("Perfil bloqueado"));
    fireEvent.change(field, { target: { value: "9999" } });
    await act(async () => fireEvent.submit(field));
    expect(screen.getByRole("alert").textContent).toBe("Perfil bloqueado");
    expect(field.value).toBe("");

    press("Volver");
    expect(screen.getByRole("heading", { name: "Bienvenido" })).toBeTruthy();
  });
});

describe("the password step", () => {
  it("unlocks with Enter from one character and clears the field after a refusal", async () => {
    const calls = renderPage();
    choose("Ana");
    expect(screen.getByRole("heading", { name: "Ana" })).toBeTruthy();
    expect(screen.getByText("Desbloquear Sistema")).toBeTruthy();
    expect(screen.getByText("Acceso de nivel administrador")).toBeTruthy();
    const field = screen.getByPlaceholderText<HTMLInputElement>("Ingresa tu contraseña");
    const entrar = screen.getByRole<HTMLButtonElement>("button", { name: "Entrar" });
    expect(entrar.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "x" } });
    expect(entrar.disabled).toBe(false);
    expect(field.type).toBe("password");
    press("Mostrar contraseña");
    expect(field.type).toBe("text");
    press("Ocultar contraseña");

    calls.onLoginAdmin.mockRejectedValueOnce(new Error(""));
    await act(async () => fireEvent.submit(field));
    expect(calls.onLoginAdmin).toHaveBeenCalledWith("x");
    expect(screen.getByRole("alert").textContent).toBe("Contraseña incorrecta");
    expect(field.value).toBe("");
  });

  it("heads a nameless administrator as Administración", () => {
    renderPage([{ id: "p-root", role: "admin" }, luis]);
    choose("Usuario");
    expect(screen.getByRole("heading", { name: "Administración" })).toBeTruthy();
  });
});

describe("the second-factor step", () => {
  async function toSecondStep(calls: ReturnType<typeof renderPage>, profileName?: string) {
    calls.onLoginPin.mockResolvedValueOnce({
      requires_2fa: true,
      totp_token: "totp-1",
      profile_name: profileName,
    });
    choose("Sofía");
    fireEvent.change(screen.getByLabelText("PIN"), { target: { value: "2222" } });
    await act(async () => press("Entrar"));
  }

  it("keeps what a code may hold, sends it with the trust, and clears a refused one", async () => {
    const calls = renderPage();
    await toSecondStep(calls, "Sofía");
    expect(screen.getByRole("heading", { name: "Sofía" })).toBeTruthy();
    expect(screen.getByText("Ingresa el código de 6 dígitos de tu app autenticadora")).toBeTruthy();
    expect(screen.getByText("O usa un código de respaldo (XXXX-XXXX)")).toBeTruthy();
    const field = screen.getByPlaceholderText<HTMLInputElement>("123 456");
    expect(field.autocomplete).toBe("one-time-code");
    const continuar = screen.getByRole<HTMLButtonElement>("button", { name: "Continuar" });
    fireEvent.change(field, { target: { value: "ab12-" } });
    expect(continuar.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "ab12-zz 9" } });
    expect(field.value).toBe("AB12-ZZ9");
    fireEvent.change(field, { target: { value: "ab12-zz 9-ab12-zz" } });
    expect(field.value).toBe("AB12-ZZ9-AB1");
    fireEvent.click(screen.getByLabelText(/Confiar en este navegador durante 30 días/));

    const call = pending();
    calls.onVerify2FA.mockReturnValueOnce(call.promise);
    await act(async () => fireEvent.submit(field));
    expect(calls.onVerify2FA).toHaveBeenCalledWith("totp-1", "AB12-ZZ9-AB1", true);
    expect(screen.getByRole("button", { name: "Verificando…" })).toBeTruthy();
    await act(async () => call.reject(new Error("")));
    expect(screen.getByRole("alert").textContent).toBe("Código 2FA incorrecto");
    expect(field.value).toBe("");
  });

  it("Cancelar forgets the token, the code and the profile", async () => {
    const calls = renderPage();
    await toSecondStep(calls);
    expect(screen.getByRole("heading", { name: "Verificación de dos factores" })).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("123 456"), { target: { value: "123" } });
    press("Cancelar");
    expect(screen.getByRole("heading", { name: "Bienvenido" })).toBeTruthy();
    choose("Sofía");
    expect(screen.getByLabelText<HTMLInputElement>("PIN").value).toBe("");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("Escape", () => {
  it("steps back to the profiles from the PIN and password steps, forgetting what was typed", () => {
    renderPage();
    choose("Luis");
    fireEvent.change(screen.getByLabelText("PIN"), { target: { value: "12" } });
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByRole("heading", { name: "Bienvenido" })).toBeTruthy();
    choose("Luis");
    expect(screen.getByLabelText<HTMLInputElement>("PIN").value).toBe("");
    press("Volver");
    choose("Ana");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByRole("heading", { name: "Bienvenido" })).toBeTruthy();
  });

  it("does nothing while the sign-in call runs", () => {
    const calls = renderPage();
    calls.onLoginPin.mockReturnValueOnce(pending().promise);
    choose("Luis");
    fireEvent.change(screen.getByLabelText("PIN"), { target: { value: "1234" } });
    press("Entrar");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByRole("heading", { name: "Saludos, Luis" })).toBeTruthy();
  });
});
