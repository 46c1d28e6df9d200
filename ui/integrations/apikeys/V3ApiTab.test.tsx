// The v3 keys tab against the fake box: the create checks and refusals, the one-time key that
// leaves no trace, a failed load, the conversations' pages and deletes.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { apiKeyControls, seedApiKeysDemo } from "../../../tests/fakebox/routes/apiKeys";
import { signedInPageBox } from "../../testing/signedInPage";
import { V3ApiTab } from "./V3ApiTab";

const box = signedInPageBox();

function mount() {
  const avisa = vi.fn();
  const confirma = vi.fn();
  render(<V3ApiTab auth={{} as never} avisa={avisa} confirma={confirma} onCambio={() => {}} />);
  return { avisa, confirma };
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const said = (avisa: ReturnType<typeof vi.fn>) => avisa.mock.calls.map((call) => call[0]);

describe("creating a key", () => {
  it("checks name, scope and password in that order, then sends a code only when typed", async () => {
    const { avisa } = mount();
    fireEvent.click(await screen.findByRole("button", { name: "Crear llave" }));
    // The form opens on the catalogue's defaults.
    expect(screen.getByRole("switch", { name: "Conversar" }).getAttribute("aria-checked")).toBe(
      "true",
    );
    const create = () =>
      fireEvent.click(screen.getAllByRole("button", { name: "Crear llave" }).at(-1) as HTMLElement);

    create();
    expect(screen.getByText("Escribe para qué programa es la llave")).toBeTruthy();
    fireEvent.change(field("Para qué programa es"), { target: { value: "Facturas" } });
    fireEvent.click(screen.getByRole("switch", { name: "Conversar" }));
    create();
    expect(screen.getByText("Elige al menos una cosa que pueda hacer")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Asistente" }));
    expect(screen.getByRole("button", { name: "Asistente" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    create();
    expect(screen.getByText("Escribe tu clave para confirmar que eres tú")).toBeTruthy();
    expect(box.current.requests("POST", "api-keys")).toHaveLength(0);

    fireEvent.change(field("Tu clave"), { target: { value: "mal" } });
    fireEvent.change(field("2FA (si lo tienes)"), { target: { value: "12a34" } });
    expect(field("2FA (si lo tienes)").value).toBe("1234");
    create();
    await waitFor(() => expect(said(avisa)).toContain("Esa no es tu clave"));
    expect(field("Tu clave").value).toBe("");
    expect(field("2FA (si lo tienes)").value).toBe("");

    fireEvent.change(field("Tu clave"), { target: { value: "admin123" } });
    create();
    const secret = await screen.findByText(/^vlm_[0-9a-f]{36}$/);
    const [refused, made] = box.current.requests("POST", "api-keys").map((r) => r.body);
    expect(refused).toEqual({
      name: "Facturas",
      scopes: ["chat", "tools:read"],
      credential: "mal",
      totp_code: "1234",
    });
    expect(made).toEqual({
      name: "Facturas",
      scopes: ["chat", "tools:read"],
      credential: "admin123",
    });
    const whole = secret.textContent ?? "";
    expect(apiKeyControls(box.current).keys.map((k) => k.secret)).toContain(whole);

    press("Ya la guardé");
    await screen.findByLabelText("Llave Facturas");
    expect(screen.queryByText("Cópiala ahora: no la vuelvo a mostrar.")).toBeNull();
    expect(document.body.innerHTML).not.toContain(whole);
    const stored = [window.localStorage, window.sessionStorage].flatMap((s) =>
      Object.keys(s).map((k) => s.getItem(k) ?? ""),
    );
    expect(stored.some((value) => value.includes(whole))).toBe(false);
  });

  it.each([
    ["totp_required", "", "Falta tu código 2FA"],
    ["bad_totp", "654321", "El código 2FA no es correcto"],
  ])("translates %s", async (_code, typed, text) => {
    const ana = box.current.state.profiles.find((p) => p.id === "p-ana");
    if (ana) ana.twoFactor = true;
    const { avisa } = mount();
    fireEvent.click(await screen.findByRole("button", { name: "Crear llave" }));
    fireEvent.change(field("Para qué programa es"), { target: { value: "n8n" } });
    fireEvent.change(field("Tu clave"), { target: { value: "admin123" } });
    fireEvent.change(field("2FA (si lo tienes)"), { target: { value: typed } });
    fireEvent.click(screen.getAllByRole("button", { name: "Crear llave" }).at(-1) as HTMLElement);
    await waitFor(() => expect(said(avisa)).toContain(text));
  });

  it("shows an unknown refusal as it comes", async () => {
    box.current.script("POST", "api-keys", {
      status: 403,
      body: { detail: { code: "quota", message: "Ya tienes 20 llaves" } },
    });
    const { avisa } = mount();
    fireEvent.click(await screen.findByRole("button", { name: "Crear llave" }));
    fireEvent.change(field("Para qué programa es"), { target: { value: "n8n" } });
    fireEvent.change(field("Tu clave"), { target: { value: "admin123" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Crear llave" }).at(-1) as HTMLElement);
    await waitFor(() => expect(said(avisa)).toContain("Ya tienes 20 llaves"));
  });
});

describe("the lists", () => {
  it("says it could not read the keys, and reads them again", async () => {
    box.current.script("GET", "api-keys", { status: 500, body: { detail: "caído" } });
    seedApiKeysDemo(box.current);
    mount();
    expect(await screen.findByText("No pude leer tus llaves")).toBeTruthy();
    expect(screen.queryByText(/Todavía no hay llaves/)).toBeNull();
    press("Reintentar");
    expect(await screen.findByText("Zapier")).toBeTruthy();
    expect(screen.getByText("1 por aprobar")).toBeTruthy();
  });

  it("pages 65 conversations by 30, and a delete reads the counts again", async () => {
    seedApiKeysDemo(box.current);
    const { confirma } = mount();
    fireEvent.click(await screen.findByRole("button", { name: "65 conversaciones" }));
    const list = await screen.findByLabelText("Conversaciones de Zapier");
    await waitFor(() => expect(within(list).getAllByRole("listitem")).toHaveLength(30));
    fireEvent.click(within(list).getByRole("button", { name: "Ver más" }));
    await waitFor(() => expect(within(list).getAllByRole("listitem")).toHaveLength(60));
    fireEvent.click(within(list).getByRole("button", { name: "Ver más" }));
    await waitFor(() => expect(within(list).getAllByRole("listitem")).toHaveLength(65));
    expect(within(list).queryByRole("button", { name: "Ver más" })).toBeNull();
    expect(within(list).getAllByText("Sin mensajes").length).toBeGreaterThan(0);

    fireEvent.click(
      within(list).getAllByRole("listitem")[0]?.querySelector("button") as HTMLElement,
    );
    expect(await screen.findByText("«Zapier»")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Borrar" }));
    const asked = confirma.mock.calls[0]?.[0] as { t: string; go(): Promise<void> };
    expect(asked.t).toBe("¿Borrar esta conversación?");
    await act(() => asked.go());
    expect(await screen.findByRole("button", { name: "64 conversaciones" })).toBeTruthy();
    const keys = box.current.requests("GET", "api-keys").length;

    fireEvent.click(await screen.findByRole("button", { name: "Borrar todas" }));
    const all = confirma.mock.calls[1]?.[0] as { t: string; go(): Promise<void> };
    expect(all.t).toBe("¿Borrar 64 conversaciones?");
    await act(() => all.go());
    await waitFor(() =>
      expect(box.current.requests("GET", "api-keys").length).toBeGreaterThan(keys),
    );
    expect(await screen.findByText(/Todavía no abre ninguna/)).toBeTruthy();
  });
});
