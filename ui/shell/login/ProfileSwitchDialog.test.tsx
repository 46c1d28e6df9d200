import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SwitchTarget } from "../client";
import { availableText, ProfileSwitchDialog, SWITCH_NEEDS_2FA_TEXT } from "./ProfileSwitchDialog";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const target = (
  profile_id: string,
  name: string,
  auth_required: SwitchTarget["auth_required"],
  workspace_role?: string,
): SwitchTarget => ({ profile_id, name, role: "user", workspace_role, auth_required });

const RULES = [
  target("p-ana", "Ana", "password", "owner"),
  target("p-luis", "Luis", "pin", "operator"),
  target("p-kiosko", "Kiosko", "none", "viewer"),
  // The box may list the current profile too; the dialog leaves it out.
  target("p-sofia", "Sofía", "pin", "viewer"),
];

function renderDialog(rules: Promise<SwitchTarget[]> = Promise.resolve(RULES)) {
  const auth = {
    profile: { id: "p-sofia", name: "Sofía", role: "user", workspace_role: "viewer" },
    getSwitchRules: vi.fn(() => rules),
    switchProfile: vi.fn<(id: string, method: string, secret?: string) => Promise<never>>(),
  };
  const onClose = vi.fn();
  const view = render(<ProfileSwitchDialog isOpen onClose={onClose} auth={auth} />);
  const reopen = (isOpen: boolean) =>
    view.rerender(<ProfileSwitchDialog isOpen={isOpen} onClose={onClose} auth={auth} />);
  return { auth, onClose, reopen };
}

const settle = () => act(async () => {});
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const press = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));

describe("the list of profiles", () => {
  it.each([
    [0, "Solo hay un perfil activo"],
    [1, "1 perfil disponible"],
    [3, "3 perfiles disponibles"],
  ])("%i others read %j", (count, text) => {
    expect(availableText(count)).toBe(text);
  });

  it("loads the rules on opening, then shows the active profile and the others", async () => {
    renderDialog();
    expect(screen.getAllByTestId("switch-placeholder")).toHaveLength(2);
    await settle();
    expect(screen.getByRole("dialog", { name: "Cambiar perfil" })).toBeTruthy();
    expect(screen.getByText("3 perfiles disponibles")).toBeTruthy();
    const active = screen.getByRole("region", { name: "Perfil activo" });
    expect(active.textContent).toBe("Perfil activoSSofíaCliente");
    const rows = within(screen.getByRole("region", { name: "Otros perfiles" })).getAllByRole(
      "button",
    );
    expect(rows.map((row) => row.textContent)).toEqual([
      "AAnaPropietario · Requiere contraseña",
      "LLuisEmpleado · Requiere PIN",
      "KKioskoCliente",
    ]);
    expect(rows.map((row) => (row.parentElement as HTMLElement).style.transition)).toEqual([
      "opacity 240ms ease 0ms, transform 240ms ease 0ms",
      "opacity 240ms ease 45ms, transform 240ms ease 45ms",
      "opacity 240ms ease 90ms, transform 240ms ease 90ms",
    ]);
    expect(screen.getByText("Sesión cifrada · 100% local")).toBeTruthy();
  });

  it("shows no rows when the rules cannot be read", async () => {
    renderDialog(Promise.reject(new Error("No se pudieron obtener las reglas de cambio")));
    await settle();
    expect(screen.getByText("Solo hay un perfil activo")).toBeTruthy();
    expect(screen.getByText("No hay otros perfiles disponibles")).toBeTruthy();
  });

  it("fades out for 320 ms, then forgets the rules, the target and the error", async () => {
    const { auth, reopen } = renderDialog();
    await settle();
    press(/^Luis/);
    reopen(false);
    await wait(319);
    expect(screen.getByRole("dialog")).toBeTruthy();
    await wait(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    reopen(true);
    expect(screen.getByRole("dialog", { name: "Cambiar perfil" })).toBeTruthy();
    expect(screen.getAllByTestId("switch-placeholder")).toHaveLength(2);
    await settle();
    expect(auth.getSwitchRules).toHaveBeenCalledTimes(2);
  });
});

describe("switching", () => {
  it("switches at once to a profile that needs nothing, and closes", async () => {
    const { auth, onClose } = renderDialog();
    await settle();
    auth.switchProfile.mockResolvedValueOnce({ access_token: "a" } as never);
    await act(async () => press(/^Kiosko/));
    expect(auth.switchProfile).toHaveBeenCalledWith("p-kiosko", "none", "");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    [new Error("Perfil desactivado"), "Perfil desactivado"],
    [new Error(""), "Error al cambiar perfil"],
  ])("shows a failed switch as %s", async (failure, text) => {
    const { auth, onClose } = renderDialog();
    await settle();
    auth.switchProfile.mockRejectedValueOnce(failure);
    await act(async () => press(/^Kiosko/));
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("sends a PIN on its sixth digit, and clears it after a refusal", async () => {
    const { auth, onClose } = renderDialog();
    await settle();
    press(/^Luis/);
    expect(screen.getByRole("heading", { name: "Ingresa tu PIN" })).toBeTruthy();
    expect(screen.getByText("Para acceder a Luis")).toBeTruthy();
    const field = screen.getByLabelText<HTMLInputElement>("PIN");
    await wait(80);
    expect(document.activeElement).toBe(field);
    auth.switchProfile.mockRejectedValueOnce(new Error(""));
    for (const digit of ["1", "2", "3", "4", "5"]) press(digit);
    expect(auth.switchProfile).not.toHaveBeenCalled();
    await act(async () => press("6"));
    expect(auth.switchProfile).toHaveBeenCalledWith("p-luis", "pin", "123456");
    expect(screen.getByRole("alert").textContent).toBe("Credencial incorrecta");
    expect(field.value).toBe("");

    auth.switchProfile.mockResolvedValueOnce({ access_token: "a" } as never);
    await act(async () => fireEvent.change(field, { target: { value: "12a34b56" } }));
    expect(auth.switchProfile).toHaveBeenLastCalledWith("p-luis", "pin", "123456");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("confirms a PIN shorter than six digits with Continuar, from four", async () => {
    const { auth, onClose } = renderDialog();
    await settle();
    press(/^Luis/);
    const continuar = screen.getByRole<HTMLButtonElement>("button", { name: "Continuar" });
    for (const digit of ["1", "2", "3"]) press(digit);
    expect(continuar.disabled).toBe(true);
    press("4");
    auth.switchProfile.mockResolvedValueOnce({ access_token: "a" } as never);
    await act(async () => press("Continuar"));
    expect(auth.switchProfile).toHaveBeenCalledWith("p-luis", "pin", "1234");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open and says so when the target asks for the second factor", async () => {
    const { auth, onClose } = renderDialog();
    await settle();
    press(/^Luis/);
    auth.switchProfile.mockResolvedValueOnce({ requires_2fa: true, totp_token: "t" } as never);
    await act(async () =>
      fireEvent.change(screen.getByLabelText("PIN"), { target: { value: "222222" } }),
    );
    expect(screen.getByRole("alert").textContent).toBe(SWITCH_NEEDS_2FA_TEXT);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("asks a password target for its password, and the back arrow returns to the list", async () => {
    const { auth } = renderDialog();
    await settle();
    press(/^Ana/);
    expect(screen.getByRole("heading", { name: "Verificar identidad" })).toBeTruthy();
    const field = screen.getByLabelText<HTMLInputElement>("Contraseña");
    expect(field.type).toBe("password");
    await wait(80);
    expect(document.activeElement).toBe(field);
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Continuar" }).disabled).toBe(
      true,
    );
    fireEvent.change(field, { target: { value: "admin123" } });
    press("Mostrar contraseña");
    expect(field.type).toBe("text");
    let fail: (error: Error) => void = () => undefined;
    auth.switchProfile.mockReturnValueOnce(new Promise((_, reject) => (fail = reject)));
    fireEvent.submit(field);
    expect(auth.switchProfile).toHaveBeenCalledWith("p-ana", "password", "admin123");
    expect(screen.getByRole("button", { name: "Verificando…" })).toBeTruthy();
    await act(async () => fail(new Error("Contraseña incorrecta")));
    expect(screen.getByRole("alert").textContent).toBe("Contraseña incorrecta");
    expect(field.value).toBe("");
    press("Volver");
    expect(screen.getByRole("dialog", { name: "Cambiar perfil" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("the focus", () => {
  // Opened from a button of the page, as the sidebar's account row opens it.
  function openFromButton(rules: Promise<SwitchTarget[]> = Promise.resolve(RULES)) {
    const opener = document.body.appendChild(document.createElement("button"));
    opener.textContent = "Cuenta";
    opener.focus();
    const { reopen, onClose } = renderDialog(rules);
    onClose.mockImplementation(() => reopen(false));
    return { opener };
  }

  afterEach(() => {
    for (const el of document.body.querySelectorAll(":scope > button")) el.remove();
  });

  it("takes the focus on the dialog, then on the first profile once the list arrives", async () => {
    let give: (rules: SwitchTarget[]) => void = () => undefined;
    openFromButton(new Promise((resolve) => (give = resolve)));
    expect(document.activeElement).toBe(screen.getByRole("dialog", { name: "Cambiar perfil" }));
    await act(async () => give(RULES));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: /^Ana/ }));
  });

  it("closes on Escape back onto its opener while it fades out", async () => {
    const { opener } = openFromButton();
    await settle();
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" });
    await settle();
    expect(document.activeElement).toBe(opener);
    await wait(320);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});
