import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Reply } from "../api";
import { BusinessPage, CONFIG_PATH, type Call } from "./BusinessPage";

const ok = (body: unknown): Reply => ({ ok: true, status: 200, body });
const no = (status: number, detail: string | null = null): Reply => ({
  ok: false,
  status,
  body: null,
  detail,
});

const STORED = {
  business_name: "La Fonda",
  business_type: "spa_deluxe",
  services: [{ name: "Corte", price: "150" }],
};
const SCENES = {
  scenes: [
    { id: "s 1", name: "Noche", icon: "🌙", actions: [], trigger_phrases: [], is_active: true },
  ],
};

function setUp(answer: (path: string, method: string, body: unknown) => Reply | undefined) {
  const sent: { path: string; method: string; body: unknown }[] = [];
  const call: Call = async (path, init) => {
    const method = init?.method ?? "GET";
    sent.push({ path, method, body: init?.body });
    return (
      answer(path, method, init?.body) ??
      (path === "iot/scenes" ? ok(SCENES) : ok({ config: STORED }))
    );
  };
  const timers: { cb: () => void; ms: number }[] = [];
  render(
    <BusinessPage
      dark={false}
      call={call}
      confirm={() => true}
      timers={{ setTimeout: (cb, ms) => timers.push({ cb, ms }), clearTimeout: () => undefined }}
    />,
  );
  return { sent, timers };
}

afterEach(cleanup);

describe("Mi Negocio", () => {
  it.each([
    [no(403, "Solo el dueño ve esto"), "Solo el dueño ve esto"],
    [no(0), "Error al cargar configuracion"],
  ])("a refused load says why and shows no sections (%#)", async (reply, text) => {
    setUp((path) => (path === CONFIG_PATH ? reply : undefined));
    expect((await screen.findByRole("alert")).textContent).toContain(text);
    expect(screen.queryByText("Cargando configuracion...")).toBeNull();
    expect(screen.queryByRole("region", { name: "Informacion General" })).toBeNull();
  });

  it("shows a stored type it does not know as it came, with a capital first letter", async () => {
    setUp(() => undefined);
    const type = await screen.findByLabelText("Tipo de negocio");
    expect((type as HTMLSelectElement).selectedOptions[0]?.textContent).toBe("Spa_deluxe");
  });

  it("a refused save keeps what was typed and says so; a taken one reads Guardado for a moment", async () => {
    let refuse = true;
    const { sent, timers } = setUp((path, method, body) =>
      path === CONFIG_PATH && method === "PATCH"
        ? refuse
          ? no(500)
          : ok({ config: { ...STORED, ...(body as object) } })
        : undefined,
    );
    const general = await screen.findByRole("region", { name: "Informacion General" });
    fireEvent.change(within(general).getByLabelText("Nombre del negocio"), {
      target: { value: " Fonda Rosa " },
    });
    await act(async () =>
      fireEvent.click(within(general).getByRole("button", { name: "Guardar" })),
    );
    expect(screen.getByRole("alert").textContent).toContain("Error al guardar");
    expect((within(general).getByLabelText("Nombre del negocio") as HTMLInputElement).value).toBe(
      " Fonda Rosa ",
    );
    refuse = false;
    await act(async () =>
      fireEvent.click(within(general).getByRole("button", { name: "Guardar" })),
    );
    expect(sent.at(-1)?.body).toEqual({
      business_name: "Fonda Rosa",
      business_type: "spa_deluxe",
      business_description: "",
    });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(within(general).getByRole("button", { name: "Guardado" })).toBeTruthy();
    const fade = timers.find((t) => t.ms === 2_500);
    act(() => fade?.cb());
    expect(within(general).getByRole("button", { name: "Guardar" })).toBeTruthy();
  });

  it("a scene switch the box refused stays as it was", async () => {
    const { sent } = setUp((path) => (path.startsWith("iot/scenes/") ? no(500) : undefined));
    const scenes = await screen.findByRole("region", { name: "Escenas inteligentes" });
    fireEvent.click(within(scenes).getByRole("button", { name: /Escenas inteligentes/ }));
    const toggle = await within(scenes).findByRole("switch", { name: "Activar Noche" });
    await act(async () => fireEvent.click(toggle));
    expect(sent.at(-1)).toMatchObject({ path: "iot/scenes/s%201", body: { is_active: false } });
    expect(toggle.getAttribute("aria-checked")).toBe("true");
  });
});
