import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Profile, UseAuth } from "../../shell/client";
import { SWITCH_NEEDS_2FA_TEXT } from "../../shell/login";
import { newUserProblem } from "../profiles";
import { deletionHint } from "../v3/V3ProfileSection";
import { ProfilesPanel } from "./ProfilesPanel";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const ANA: Profile = { id: "p-ana", name: "Ana", role: "admin", gender: "f" };
const SOFIA: Profile = { id: "p-sofia", name: "Sofía", role: "user", permissions: ["chat"] };
const BASE: Profile = { id: "p-base", name: "Caja", role: "user", is_protected: true };

function stubAuth(over: Partial<UseAuth> = {}): UseAuth {
  return {
    profile: ANA,
    profiles: [ANA, SOFIA, BASE],
    useCase: "home",
    workspace: { id: "ws", name: "Casa" },
    getAllProfiles: vi.fn(async () => [ANA, SOFIA, BASE]),
    updateMyGender: vi.fn(async () => undefined),
    updatePermissions: vi.fn(async () => undefined),
    deleteProfile: vi.fn(async () => undefined),
    createProfile: vi.fn(async () => ({})),
    loginAdmin: vi.fn(async () => ({})),
    loginPin: vi.fn(async () => ({})),
    logout: vi.fn(async () => undefined),
    ...over,
  } as unknown as UseAuth;
}

const mount = (auth: UseAuth, onClose = vi.fn()) => {
  render(<ProfilesPanel auth={auth} dark={false} isAdmin onClose={onClose} />);
  return onClose;
};

describe("the profiles panel", () => {
  it("shows the home's card, counts the non-admin profiles and marks the protected one", async () => {
    mount(stubAuth());
    expect(screen.getByText("Hogar")).toBeTruthy();
    expect(screen.getByText("2 usuarios adicionales")).toBeTruthy();
    const base = (await screen.findByText("Perfil base del negocio · Acceso con PIN")).closest(
      "li",
    );
    expect(
      within(base as HTMLElement).getByLabelText("Perfil base del negocio — no se puede eliminar"),
    ).toBeTruthy();
    expect(within(base as HTMLElement).queryByRole("button", { name: /Eliminar/ })).toBeNull();
  });

  it("leaves the session and the settings as they are when the switch asks for a second factor", async () => {
    const auth = stubAuth({
      loginPin: vi.fn(async () => ({ requires_2fa: true, totp_token: "t" })),
    });
    const onClose = mount(auth);
    fireEvent.click(await screen.findByTitle("Cambiar a Sofía"));
    const pin = screen.getByLabelText("PIN de Acceso");
    expect(pin).toHaveProperty("type", "password");
    fireEvent.change(pin, { target: { value: "2222" } });
    fireEvent.click(screen.getByRole("button", { name: "Cambiar a Sofía" }));
    expect((await screen.findByRole("alert")).textContent).toBe(SWITCH_NEEDS_2FA_TEXT);
    expect(auth.loginPin).toHaveBeenCalledWith("p-sofia", "2222");
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByLabelText("PIN de Acceso") as HTMLInputElement).value).toBe("");
  });

  it("closes the settings after a switch", async () => {
    const auth = stubAuth({ profile: SOFIA });
    const onClose = mount(auth);
    fireEvent.click(await screen.findByTitle("Cambiar a Ana"));
    fireEvent.change(screen.getByLabelText("Contraseña Administrador"), {
      target: { value: "admin123" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Cambiar a Ana" }));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(auth.loginAdmin).toHaveBeenCalledWith("admin123");
  });

  it("puts a refused permission back and a refused form of address too", async () => {
    const auth = stubAuth({
      updatePermissions: vi.fn(async () =>
        Promise.reject(new Error("Error al actualizar permisos")),
      ),
      updateMyGender: vi.fn(async () => Promise.reject(new Error("No se pudo guardar"))),
    });
    mount(auth);
    const sofia = await screen.findByRole("group", { name: "Permisos de Sofía" });
    fireEvent.click(within(sofia).getByTitle("Dar: Voz"));
    expect(auth.updatePermissions).toHaveBeenCalledWith("p-sofia", ["chat", "voice"]);
    expect(await screen.findByText("Error al actualizar permisos")).toBeTruthy();
    expect(within(sofia).getByTitle("Dar: Voz").getAttribute("aria-pressed")).toBe("false");

    const address = screen.getByRole("radiogroup", { name: "Cómo me habla" });
    fireEvent.click(within(address).getByRole("radio", { name: "En masculino" }));
    expect(auth.updateMyGender).toHaveBeenCalledWith("m");
    const female = within(address).getByRole("radio", { name: "En femenino" });
    await waitFor(() => expect(female.getAttribute("aria-checked")).toBe("true"));
  });

  it("cuts the new PIN to six digits and creates the user with what was chosen", async () => {
    const auth = stubAuth();
    mount(auth);
    fireEvent.change(screen.getByLabelText("Nombre"), { target: { value: "  Leo " } });
    fireEvent.change(screen.getByLabelText("PIN (4–6 dígitos)"), { target: { value: "12a34567" } });
    expect((screen.getByLabelText("PIN (4–6 dígitos)") as HTMLInputElement).value).toBe("123456");
    fireEvent.click(screen.getByRole("checkbox", { name: "Documentos" }));
    fireEvent.click(screen.getByRole("button", { name: "Crear usuario" }));
    await waitFor(() =>
      expect(auth.createProfile).toHaveBeenCalledWith("Leo", "123456", ["chat", "rag"], "", "n"),
    );
  });

  it.each([
    [{ name: " ", pin: "1234", permissions: ["chat"] }, "El nombre es obligatorio."],
    [{ name: "Leo", pin: "123", permissions: ["chat"] }, "El PIN debe tener al menos 4 dígitos."],
    [{ name: "Leo", pin: "1234", permissions: [] }, "Selecciona al menos un permiso."],
    [{ name: "Leo", pin: "1234", permissions: ["voice"] }, null],
  ] as const)("a new user %j: %s", (user, problem) => {
    expect(newUserProblem(user)).toBe(problem);
  });
});

describe("the v3 deletion row's words", () => {
  it.each([
    [true, false, "Se borra todo lo de esta caja. Te pido tu clave."],
    [false, false, "Se borra todo lo de esta caja. Te pido tu PIN."],
    [true, true, "Se borra todo lo de esta caja. Te pido tu clave y el código de verificación."],
  ])("administrator %s, second factor %s", (admin, twoFactor, text) => {
    expect(deletionHint(admin, twoFactor)).toBe(text);
  });
});
