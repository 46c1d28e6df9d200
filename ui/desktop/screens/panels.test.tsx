// The desktop settings of both designs under the fake host: what they ask the host, what they
// store, and what a switch shows when the host or the storage refuses.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../../../tests/fake-host";
import { fakeHostForTest } from "../../testing/fakeHost";
import { ALLOWLIST_KEY, getAllowlist } from "../agent/allowlist";
import { readRules, RULES_KEY, type AlwaysRule } from "../agent/permissions";
import { DesktopSection } from "./DesktopSection";
import { DesktopSettingsPanel } from "./DesktopSettingsPanel";

const DAY = 86_400_000;

beforeEach(() => window.localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const switchNamed = (name: string) => screen.getByRole("switch", { name });
const isOn = (name: string) => switchNamed(name).getAttribute("aria-checked") === "true";
const policies = (host: FakeHost) => host.callsTo("desktop_set_policy").map((c) => c.args);
const program = (name: string) => ({ name, path: `C:\\Menu\\${name}.lnk` });

async function openClassic(host: FakeHost) {
  render(<DesktopSettingsPanel />);
  fireEvent.click(screen.getByRole("button", { name: "Ajustes" }));
  await screen.findByRole("dialog", { name: "Ajustes" });
  await waitFor(() => expect(host.callsTo("desktop_is_context_menu_registered")).toHaveLength(1));
}

describe("the classic desktop settings", () => {
  it("are not there outside the desktop host", () => {
    render(<DesktopSettingsPanel />);
    expect(screen.queryByRole("button", { name: "Ajustes" })).toBeNull();
  });

  it("read the host's switches at each opening and list the programs once", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_get_autostart", true).reply("desktop_list_apps", [program("Excel")]);
    host.fail("desktop_is_context_menu_registered", "sin registro");
    await openClassic(host);
    await waitFor(() => expect(isOn("Iniciar con el sistema")).toBe(true));
    // A read that fails shows the switch off.
    expect(isOn("Integrar con el clic derecho")).toBe(false);
    expect(screen.queryByText("Apariencia")).toBeNull();

    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Ajustes" }));
    await waitFor(() => expect(host.callsTo("desktop_get_autostart")).toHaveLength(2));
    expect(host.callsTo("desktop_list_apps")).toHaveLength(1);
  });

  it.each([
    ["Iniciar con el sistema", "desktop_set_autostart", "desktop_get_autostart"],
    [
      "Integrar con el clic derecho",
      "desktop_register_context_menu",
      "desktop_is_context_menu_registered",
    ],
  ])("switch «%s» at once and back when the host refuses", async (name, command) => {
    const host = fakeHostForTest();
    let refuse: (text: string) => void = () => undefined;
    host.handle(command, () => new Promise((_, reject) => (refuse = reject)));
    await openClassic(host);
    fireEvent.click(switchNamed(name));
    expect(isOn(name)).toBe(true);
    await waitFor(() => expect(host.callsTo(command)).toHaveLength(1));
    await act(async () => refuse("acceso denegado"));
    await waitFor(() => expect(isOn(name)).toBe(false));
  });

  it("store each change, read it back and send the host the exact policy", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_list_apps", [program("Excel"), program("Word")]);
    await openClassic(host);
    const verbSwitches = within(screen.getByRole("region", { name: "Agente de escritorio" }))
      .getAllByRole("switch")
      .map((s) => s.getAttribute("aria-label"));
    expect(verbSwitches).toEqual([
      "Confirmar acciones sensibles",
      "open_app",
      "open_url",
      "open_deep",
      "open_file_by_intent",
      "screenshot",
      "ocr_screen",
      "Modo estricto",
    ]);
    expect(
      screen.getByText(/Con el modo estricto apagado, la IA puede abrir cualquier app/),
    ).toBeTruthy();

    fireEvent.click(switchNamed("open_deep"));
    fireEvent.click(switchNamed("screenshot"));
    fireEvent.click(switchNamed("Modo estricto"));
    fireEvent.click(await screen.findByRole("switch", { name: "Word" }));
    fireEvent.click(switchNamed("Word"));
    fireEvent.click(switchNamed("Excel"));
    fireEvent.click(switchNamed("Confirmar acciones sensibles"));

    const verbs = ["open_url", "open_app", "open_deep"];
    await waitFor(() => expect(policies(host)).toHaveLength(7));
    expect(policies(host)).toEqual([
      { verbs: ["screenshot", ...verbs], strictApps: false, allowedApps: [] },
      { verbs, strictApps: false, allowedApps: [] },
      { verbs, strictApps: true, allowedApps: [] },
      { verbs, strictApps: true, allowedApps: ["Word"] },
      { verbs, strictApps: true, allowedApps: [] },
      { verbs, strictApps: true, allowedApps: ["Excel"] },
      { verbs, strictApps: true, allowedApps: ["Excel"] },
    ]);
    expect(getAllowlist()).toEqual({
      verbs,
      apps: ["Excel"],
      appPaths: { Excel: "C:\\Menu\\Excel.lnk" },
      strictApps: true,
      confirmSensitive: false,
    });
    expect(isOn("Excel")).toBe(true);
    expect(isOn("Word")).toBe(false);
  });

  it("leave a switch as stored when the storage refuses the write", async () => {
    const host = fakeHostForTest();
    await openClassic(host);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("lleno");
    });
    fireEvent.click(switchNamed("open_url"));
    expect(isOn("open_url")).toBe(true);
    fireEvent.click(switchNamed("open_deep"));
    expect(isOn("open_deep")).toBe(false);
  });

  it("search the programs literally, at most 200, and keep «Reescanear» after a failed list", async () => {
    window.localStorage.setItem(ALLOWLIST_KEY, JSON.stringify({ strictApps: true }));
    const host = fakeHostForTest();
    const many = Array.from({ length: 2000 }, (_, i) => program(`App ${i}`));
    host.reply("desktop_list_apps", [
      program("Paint (clásico)"),
      program("Paint (clásico)"),
      { name: "", path: "x" },
      ...many,
    ]);
    await openClassic(host);
    const chooser = () => screen.getByRole("region", { name: "Agente de escritorio" });
    await waitFor(() => expect(within(chooser()).getAllByRole("switch")).toHaveLength(8 + 200));

    const search = screen.getByRole("searchbox", { name: "Buscar app…" });
    fireEvent.change(search, { target: { value: "PAINT (" } });
    expect(switchNamed("Paint (clásico)")).toBeTruthy();
    expect(within(chooser()).getAllByRole("switch")).toHaveLength(8 + 1);
    fireEvent.change(search, { target: { value: "*" } });
    expect(screen.getByText("Sin resultados.")).toBeTruthy();

    host.fail("desktop_list_apps", "sin menú Inicio");
    fireEvent.change(search, { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Reescanear" }));
    expect(screen.getByRole("button", { name: "Escaneando…" })).toBeTruthy();
    expect(await screen.findByText("Sin resultados.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Reescanear" })).toBeTruthy();
  });

  it("show «Apariencia» with the kiosk's theme controls", async () => {
    const host = fakeHostForTest();
    const theme = { dark: false, toggleDark: vi.fn(), themeId: "sky", setTheme: vi.fn() };
    render(<DesktopSettingsPanel theme={theme} />);
    fireEvent.click(screen.getByRole("button", { name: "Ajustes" }));
    await waitFor(() => expect(host.callsTo("desktop_get_autostart")).toHaveLength(1));
    expect(screen.getByText("Apariencia")).toBeTruthy();
    fireEvent.click(switchNamed("Modo oscuro"));
    const presets = within(screen.getByRole("group", { name: "Colores" })).getAllByRole("button");
    expect(presets.filter((b) => b.getAttribute("aria-pressed") === "true")).toHaveLength(1);
    fireEvent.click(presets[presets.length - 1]);
    expect(theme.toggleDark).toHaveBeenCalledTimes(1);
    expect(theme.setTheme).toHaveBeenCalledTimes(1);
  });
});

describe("the v3 desktop section", () => {
  const rule = (fields: Partial<AlwaysRule>): AlwaysRule => ({
    verb: "open_url",
    target: "example.com",
    channel: "telegram",
    until: Date.now() + 30 * DAY,
    ...fields,
  });

  it("lists the live rules, and «Quitar» then «Deshacer» puts the same rule back", async () => {
    fakeHostForTest();
    const expired = rule({ target: "viejo.mx", until: Date.now() - DAY });
    const site = rule({ until: Date.now() + 3_600_000 });
    const app = rule({ verb: "open_app", target: "visual studio code", channel: "app" });
    window.localStorage.setItem(RULES_KEY, JSON.stringify([expired, site, app]));
    render(<DesktopSection agente="Lumi" />);

    expect(screen.getByText("2 permisos")).toBeTruthy();
    expect(screen.getByText("Abrir example.com")).toBeTruthy();
    expect(screen.getByText("desde Telegram · vence en 1 día")).toBeTruthy();
    expect(screen.getByText("Abrir la app Visual Studio Code")).toBeTruthy();
    expect(screen.getByText("pedido aquí · vence en 30 días")).toBeTruthy();
    expect(screen.queryByText(/viejo\.mx/)).toBeNull();

    const row = screen.getByText("Abrir example.com").closest(".cf-row") as HTMLElement;
    fireEvent.click(within(row).getByRole("button", { name: "Quitar" }));
    expect(screen.queryByText("Abrir example.com")).toBeNull();
    expect(screen.getByText("1 permiso")).toBeTruthy();
    expect(screen.getByText("Quité «example.com»: la próxima vez te pregunto")).toBeTruthy();
    expect(readRules()).toEqual([expired, app]);

    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    expect(screen.getByText("Abrir example.com")).toBeTruthy();
    expect(readRules()).toEqual([expired, app, site]);
  });

  it("says when nothing is remembered", () => {
    fakeHostForTest();
    render(<DesktopSection agente="Lumi" />);
    expect(screen.getByText("Lumi te pregunta antes")).toBeTruthy();
    expect(screen.getByText("0 permisos")).toBeTruthy();
    expect(screen.getByText("Nada permitido para siempre")).toBeTruthy();
    expect(screen.getByText("Ctrl ⇧ Espacio")).toBeTruthy();
    expect(screen.queryByText("Esto solo aplica en la app de escritorio de Windows.")).toBeNull();
  });

  it("lists the programs when strict mode turns on, as chips that allow each with its path", async () => {
    const host = fakeHostForTest();
    const apps = Array.from({ length: 80 }, (_, i) => program(`App ${i}`));
    host.reply("desktop_list_apps", [program("Excel"), ...apps]);
    render(<DesktopSection agente="Lumi" />);
    expect(screen.getByText("Lo que Lumi puede hacer aquí")).toBeTruthy();
    expect(host.callsTo("desktop_list_apps")).toHaveLength(0);

    fireEvent.click(switchNamed("Solo las apps que yo elija"));
    expect(await screen.findByText("81 encontradas en tu menú Inicio · 0 permitidas")).toBeTruthy();
    const chips = () => screen.getAllByRole("button", { pressed: false });
    expect(chips()).toHaveLength(60);
    fireEvent.change(screen.getByRole("searchbox", { name: "Buscar una app…" }), {
      target: { value: "excel" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Excel" }));
    expect(screen.getByText("81 encontradas en tu menú Inicio · 1 permitidas")).toBeTruthy();
    expect(getAllowlist().appPaths).toEqual({ Excel: "C:\\Menu\\Excel.lnk" });
    await waitFor(() =>
      expect(policies(host).at(-1)).toEqual({
        verbs: ["screenshot", "open_url", "open_app"],
        strictApps: true,
        allowedApps: ["Excel"],
      }),
    );

    fireEvent.click(screen.getByRole("button", { name: "Volver a buscar apps" }));
    await waitFor(() => expect(host.callsTo("desktop_list_apps")).toHaveLength(2));
  });

  it("switches the verbs and turns a start-up switch back when the host refuses", async () => {
    const host = fakeHostForTest();
    host.fail("desktop_register_context_menu", "acceso denegado");
    render(<DesktopSection agente="Lumi" />);
    fireEvent.click(switchNamed("Ver tu pantalla"));
    await waitFor(() =>
      expect(policies(host)).toEqual([
        { verbs: ["open_url", "open_app"], strictApps: false, allowedApps: [] },
      ]),
    );
    fireEvent.click(switchNamed("Velmora en el clic derecho"));
    await waitFor(() => expect(host.callsTo("desktop_register_context_menu")).toHaveLength(1));
    await waitFor(() => expect(isOn("Velmora en el clic derecho")).toBe(false));
  });

  it("works outside the host, saying it applies only to the desktop app", async () => {
    render(<DesktopSection agente="Lumi" />);
    expect(screen.getByText("Esto solo aplica en la app de escritorio de Windows.")).toBeTruthy();
    fireEvent.click(switchNamed("Abrir Velmora al iniciar Windows"));
    fireEvent.click(switchNamed("Solo las apps que yo elija"));
    expect(await screen.findByText("0 encontradas en tu menú Inicio · 0 permitidas")).toBeTruthy();
    expect(isOn("Abrir Velmora al iniciar Windows")).toBe(true);
  });
});
