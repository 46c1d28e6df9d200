// The classic integrations sections against the fake box: registering and managing bots, linking
// the account by code, Gmail's consent, the MQTT settings and the vault.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { ScriptStep } from "../../../tests/fakebox";
import { integrationsControls } from "../../../tests/fakebox/routes/integrations";
import { fakeHostForTest } from "../../testing/fakeHost";
import { manualTimers } from "../../testing/manualTimers";
import { signedInPageBox } from "../../testing/signedInPage";
import { AUTO_CLOSE_MS, AUTO_VERIFY_MS } from "../linkFlow";
import { CONSENT_LIMIT_MS, CONSENT_POLL_MS } from "../consentPoll";
import { GmailSection, TIMEOUT_TEXT } from "./GmailSection";
import { IntegrationsPage } from "./IntegrationsPage";
import { KeysSection } from "./KeysSection";
import { MqttSection } from "./MqttSection";
import { TelegramSection } from "./TelegramSection";

const box = signedInPageBox();
const TOKEN = `123456789:${"A".repeat(35)}`;
const writes = (path: string) =>
  box.current.log.filter((e) => e.method !== "GET" && e.path === `/api/v1/${path}`);
const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));

async function fillBot(name: string, token: string) {
  fireEvent.click(await screen.findByRole("button", { name: "Añadir bot" }));
  fireEvent.change(screen.getByLabelText(/^Nombre del bot/), { target: { value: name } });
  fireEvent.change(screen.getByPlaceholderText(/^123456789:/), { target: { value: token } });
  fireEvent.click(screen.getByRole("button", { name: "Verificar y guardar" }));
}

describe("registering a bot", () => {
  it("refuses a token of the wrong form before any request", async () => {
    render(<TelegramSection />);
    await fillBot("Casa", "1234567:corto");
    expect((await screen.findByRole("alert")).textContent).toMatch(/formato del token/);
    expect(writes("bots/telegram")).toEqual([]);
  });

  type Way = { mode: "missing" | "forbidden" } | { step: ScriptStep };
  it.each<[string, Way, string]>([
    [
      "the module is off",
      { mode: "missing" },
      "Módulo no disponible — la API necesita reiniciarse para activar los bots.",
    ],
    ["the profile may not", { mode: "forbidden" }, "Solo el administrador puede registrar bots."],
    [
      "a refusal with a detail",
      { step: { status: 422, body: { detail: "Telegram no reconoce ese token" } } },
      "Telegram no reconoce ese token",
    ],
    ["a refusal without one", { step: { status: 500, body: {} } }, "Error del servidor (500)"],
    [
      "no connection",
      { step: { abort: true } },
      "No se pudo conectar con el servidor. Verifica que la API esté corriendo.",
    ],
  ])("says why when %s", async (_case, way, text) => {
    if ("mode" in way) integrationsControls(box.current).botsMode = way.mode;
    else box.current.script("POST", "bots/telegram", way.step);
    render(<TelegramSection />);
    await fillBot("Casa", TOKEN);
    await waitFor(() =>
      expect(screen.getAllByRole("alert").map((a) => a.textContent)).toContain(text),
    );
  });

  it("adds the bot with the trimmed token, closes the form and keeps the token nowhere", async () => {
    render(<TelegramSection />);
    expect(await screen.findByText("Sin bots registrados")).toBeTruthy();
    await fillBot("Casa", ` ${TOKEN} `);
    expect(await screen.findByText("@casa_bot")).toBeTruthy();
    expect(writes("bots/telegram")[0]?.body).toEqual({ name: "Casa", token: TOKEN });
    expect(screen.queryByPlaceholderText(/^123456789:/)).toBeNull();
    expect(document.body.innerHTML).not.toContain(TOKEN.slice(-20));
    expect(JSON.stringify({ ...window.localStorage, ...window.sessionStorage })).not.toContain(
      TOKEN,
    );
  });
});

describe("a registered bot", () => {
  const seedBots = () => {
    const bots = integrationsControls(box.current).bots;
    bots.push(
      {
        id: "b1",
        name: "Casa",
        username: "casa_bot",
        token_preview: "1234…AAAA",
        is_default: true,
        is_active: true,
      },
      {
        id: "b2",
        name: "Oficina",
        username: "ofi_bot",
        token_preview: "9876…BBBB",
        is_default: false,
        is_active: false,
      },
    );
  };
  const row = (name: string) => screen.getByRole("listitem", { name: `Bot ${name}` });

  it("renames in place: Enter saves, Escape and an unchanged name send nothing, a failure restores", async () => {
    seedBots();
    render(<TelegramSection />);
    await screen.findByText("@casa_bot");
    const edit = (name: string, value: string, key: string) => {
      fireEvent.click(within(row(name)).getByRole("button", { name: "Editar nombre" }));
      const input = within(row(name)).getByLabelText("Nombre del bot");
      fireEvent.change(input, { target: { value } });
      fireEvent.keyDown(input, { key });
    };
    edit("Casa", "Otro", "Escape");
    edit("Casa", "Casa", "Enter");
    edit("Casa", "  ", "Enter");
    expect(writes("bots/telegram/b1")).toEqual([]);
    edit("Casa", "Hogar", "Enter");
    await waitFor(() =>
      expect(writes("bots/telegram/b1").map((w) => w.body)).toEqual([{ name: "Hogar" }]),
    );
    await waitFor(() => expect(row("Hogar")).toBeTruthy());

    box.current.script("PUT", "bots/telegram/b1", { status: 500 });
    edit("Hogar", "Roto", "Enter");
    await waitFor(() => expect(writes("bots/telegram/b1")).toHaveLength(2));
    await waitFor(() => expect(row("Hogar")).toBeTruthy());
  });

  it("moves the default mark, shows the test's result, and deletes only after the question", async () => {
    seedBots();
    const asked: string[] = [];
    let answer = false;
    render(
      <TelegramSection
        confirm={(message) => {
          asked.push(message);
          return answer;
        }}
      />,
    );
    await screen.findByText("@ofi_bot");
    expect(within(row("Oficina")).getByText("Inactivo")).toBeTruthy();
    fireEvent.click(
      within(row("Oficina")).getByRole("button", { name: "Establecer como predeterminado" }),
    );
    await waitFor(() =>
      expect(within(row("Oficina")).queryByText("Predeterminado")).not.toBeNull(),
    );
    expect(within(row("Casa")).queryByText("Predeterminado")).toBeNull();

    fireEvent.click(
      within(row("Oficina")).getByRole("button", { name: "Enviar mensaje de prueba" }),
    );
    expect(await within(row("Oficina")).findByText("El bot está inactivo")).toBeTruthy();
    fireEvent.click(within(row("Casa")).getByRole("button", { name: "Enviar mensaje de prueba" }));
    expect(await within(row("Casa")).findByText("Mensaje de prueba enviado")).toBeTruthy();

    fireEvent.click(within(row("Casa")).getByRole("button", { name: "Eliminar bot" }));
    expect(asked).toEqual(['¿Eliminar el bot "Casa"? Esta acción no se puede deshacer.']);
    await flush();
    expect(writes("bots/telegram/b1").filter((w) => w.method === "DELETE")).toEqual([]);
    answer = true;
    fireEvent.click(within(row("Casa")).getByRole("button", { name: "Eliminar bot" }));
    await waitFor(() => expect(screen.queryByText("@casa_bot")).toBeNull());
  });
});

describe("linking the account", () => {
  it("asks for a bot first", async () => {
    render(<TelegramSection />);
    expect(
      await screen.findByText("Primero registra al menos un bot para poder conectar tu cuenta."),
    ).toBeTruthy();
  });

  it("copies the command, links on the box's third verify and closes the code view once", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_write_clipboard", null);
    integrationsControls(box.current).bots.push({
      id: "b1",
      name: "Casa",
      username: "casa_bot",
      token_preview: "…",
      is_default: true,
      is_active: true,
    });
    const timers = manualTimers();
    render(<TelegramSection timers={timers} />);
    fireEvent.click(await screen.findByRole("button", { name: "Generar código de conexión" }));
    const command = await screen.findByText(/^\/vincular \d+$/);
    expect(screen.getByText("5:00 restantes")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Copiar" }));
    await waitFor(() =>
      expect(host.callsTo("desktop_write_clipboard").map((c) => c.args.text)).toEqual([
        command.textContent,
      ]),
    );

    for (let round = 0; round < 3; round += 1) {
      act(() => timers.fire(AUTO_VERIFY_MS));
      await flush();
    }
    expect(box.current.requests("POST", "auth/telegram/verify")).toHaveLength(3);
    expect(timers.delays()).toContain(AUTO_CLOSE_MS);
    act(() => timers.fire(AUTO_CLOSE_MS));
    expect(await screen.findByText("Cuenta conectada")).toBeTruthy();
    expect(screen.getByText(/· vía @casa_bot/)).toBeTruthy();
    expect(timers.delays().filter((ms) => ms === AUTO_VERIFY_MS || ms === AUTO_CLOSE_MS)).toEqual(
      [],
    );
  });

  it("disconnects after the question, back to the steps", async () => {
    const controls = integrationsControls(box.current);
    controls.bots.push({
      id: "b1",
      name: "Casa",
      username: "casa_bot",
      token_preview: "…",
      is_default: true,
      is_active: true,
    });
    Object.assign(controls.of("p-ana"), { linked: true, chatIdMasked: "•••99" });
    const asked: string[] = [];
    render(<TelegramSection confirm={(message) => asked.push(message) > 0} />);
    expect(await screen.findByText(/Chat ID: •••99/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Desconectar cuenta" }));
    expect(await screen.findByText("Conecta tu cuenta de Telegram en 3 pasos:")).toBeTruthy();
    expect(asked).toEqual(["¿Desconectar tu cuenta de Telegram de este perfil?"]);
    expect(controls.of("p-ana").linked).toBe(false);
  });

  it("reloads the account state when the box says it is linked already", async () => {
    const controls = integrationsControls(box.current);
    controls.bots.push({
      id: "b1",
      name: "Casa",
      username: "casa_bot",
      token_preview: "…",
      is_default: true,
      is_active: true,
    });
    render(<TelegramSection />);
    const generate = await screen.findByRole("button", { name: "Generar código de conexión" });
    // Linked from another device meanwhile.
    Object.assign(controls.of("p-ana"), { linked: true, chatIdMasked: "•••99" });
    fireEvent.click(generate);
    expect(await screen.findByText("Cuenta conectada")).toBeTruthy();
    expect(box.current.requests("GET", "auth/telegram/status")).toHaveLength(2);
  });
});

describe("the overview", () => {
  it.each([
    ["with an active bot", true, "1", "4"],
    ["without one", false, "0", "5"],
  ])(
    "counts only Telegram as active %s, whatever MQTT or the vault hold",
    async (_case, bot, active, available) => {
      const controls = integrationsControls(box.current);
      if (bot)
        controls.bots.push({
          id: "b1",
          name: "Casa",
          username: "c",
          token_preview: "…",
          is_default: true,
          is_active: true,
        });
      Object.assign(controls.of("p-ana").mqtt, { broker: "mqtt.local" });
      render(<IntegrationsPage dark={false} />);
      const telegram = await screen.findByRole("button", {
        name: /^Telegram\s*(Activo|Configurar)/,
      });
      await waitFor(() =>
        expect(within(telegram).getByText(bot ? "Activo" : "Configurar")).toBeTruthy(),
      );
      expect(
        within(screen.getByRole("button", { name: /^Domótica \(MQTT\)\s*Configurar/ })).getByText(
          "Configurar",
        ),
      ).toBeTruthy();
      expect(screen.getByText("Activas").previousSibling?.textContent).toBe(active);
      expect(screen.getByText("Disponibles").previousSibling?.textContent).toBe(available);
    },
  );

  it("counts a health answer without telegram as inactive", async () => {
    box.current.scriptAlways("GET", "health", { body: { status: "ok" } });
    render(<IntegrationsPage dark={false} />);
    await flush();
    const telegram = await screen.findByRole("button", { name: /^Telegram\s*Configurar/ });
    expect(within(telegram).getByText("Configurar")).toBeTruthy();
  });
});

describe("Gmail's consent", () => {
  const start = async (timers = manualTimers(), now = () => Date.now()) => {
    render(<GmailSection timers={timers} now={now} />);
    fireEvent.click(await screen.findByRole("button", { name: "Continuar con Google" }));
    return timers;
  };

  it("opens the https address once in the system browser, polls every 2 s and reloads when connected", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_open_external", null);
    const timers = await start();
    await waitFor(() => expect(host.callsTo("desktop_open_external")).toHaveLength(1));
    const url = String(host.callsTo("desktop_open_external")[0]?.args.url);
    expect(new URL(url).protocol).toBe("https:");
    expect(new URL(url).hostname.endsWith(".invalid")).toBe(true);
    expect(await screen.findByText(/Esperando tu autorización en Google/)).toBeTruthy();
    for (let round = 0; round < 3; round += 1) {
      expect(timers.delays()).toEqual([CONSENT_POLL_MS]);
      act(() => timers.fire(CONSENT_POLL_MS));
      await flush();
    }
    expect(box.current.requests("GET", "integrations/gmail/oauth/finish")).toHaveLength(3);
    expect(await screen.findByText("✅ Cuenta conectada correctamente.")).toBeTruthy();
    expect(await screen.findByText("ana@example.com")).toBeTruthy();
    expect(timers.delays()).toEqual([]);
    expect(host.callsTo("desktop_open_external")).toHaveLength(1);
  });

  it("gives up after 5 minutes", async () => {
    fakeHostForTest().reply("desktop_open_external", null);
    integrationsControls(box.current).consentPolls = 1_000;
    let clock = Date.now();
    const timers = await start(manualTimers(), () => clock);
    await screen.findByText(/Esperando tu autorización/);
    clock += CONSENT_LIMIT_MS;
    act(() => timers.fire(CONSENT_POLL_MS));
    expect(await screen.findByText(TIMEOUT_TEXT)).toBeTruthy();
    expect(timers.delays()).toEqual([]);
  });

  it.each(["javascript:alert(1)", "http://accounts.google.invalid/auth"])(
    "opens nothing for %s",
    async (address) => {
      const host = fakeHostForTest();
      box.current.script("POST", "integrations/gmail/oauth/start", {
        body: { authorization_url: address, state: "s", flow: "broker" },
      });
      const timers = await start();
      expect(await screen.findByText(/no se abrió nada/)).toBeTruthy();
      expect(host.calls.filter((c) => c.name === "desktop_open_external")).toEqual([]);
      expect(timers.delays()).toEqual([]);
    },
  );

  it("names the missing set-up on a 503", async () => {
    integrationsControls(box.current).gmailMissing = true;
    render(<GmailSection />);
    expect(await screen.findByText(/GOOGLE_CLIENT_ID\/SECRET/)).toBeTruthy();
  });

  it("tests an account with numbered subjects", async () => {
    integrationsControls(box.current).seedGmail("p-ana", {});
    const alerts: string[] = [];
    render(<GmailSection alert={(text) => alerts.push(text)} />);
    fireEvent.click(await screen.findByRole("button", { name: "Probar" }));
    await waitFor(() =>
      expect(alerts).toEqual([
        "✅ Conexión OK.\n\nÚltimos asuntos:\n1. Factura de luz de diciembre\n2. Reunión del jueves",
      ]),
    );
  });
});

describe("the MQTT settings", () => {
  it("sends the port as a number and keeps the stored password when none is typed", async () => {
    const k = integrationsControls(box.current).of("p-ana");
    k.mqtt = { broker: "mqtt.local", port: 1883, username: "casa", password: "guardada" };
    render(<MqttSection />);
    const broker = (await screen.findByLabelText(/Dirección del Broker/)) as HTMLInputElement;
    await waitFor(() => expect(broker.value).toBe("mqtt.local"));
    expect((screen.getByLabelText(/Contraseña/) as HTMLInputElement).value).toBe("");
    fireEvent.change(screen.getByLabelText(/^Puerto/), { target: { value: "8883" } });
    fireEvent.click(screen.getByRole("button", { name: "Guardar y conectar" }));
    expect(await screen.findByText("Configuración MQTT guardada")).toBeTruthy();
    expect(writes("integrations/mqtt")[0]?.body).toEqual({
      broker: "mqtt.local",
      port: 8883,
      username: "casa",
    });
    expect(k.mqtt.password).toBe("guardada");
  });

  it("does not send a port that is not a number, and needs a broker", async () => {
    render(<MqttSection />);
    const save = (await screen.findByRole("button", {
      name: "Guardar y conectar",
    })) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    expect((screen.getByLabelText(/^Puerto/) as HTMLInputElement).value).toBe("1883");
    fireEvent.change(screen.getByLabelText(/Dirección del Broker/), {
      target: { value: "mqtt.local" },
    });
    fireEvent.change(screen.getByLabelText(/^Puerto/), { target: { value: "18a3" } });
    fireEvent.click(save);
    expect(await screen.findByRole("alert")).toBeTruthy();
    expect(writes("integrations/mqtt")).toEqual([]);
  });
});

describe("the vault", () => {
  it("fills the name from a preset, and after saving the value is nowhere but masked", async () => {
    const timers = manualTimers();
    render(<KeysSection timers={timers} />);
    expect(await screen.findByText("No hay claves almacenadas")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Nueva clave" }));
    fireEvent.click(screen.getByRole("button", { name: "Google Cloud" }));
    const name = screen.getByLabelText(/Nombre de la variable/) as HTMLInputElement;
    expect(name.value).toBe("GOOGLE_CLOUD_API_KEY");
    fireEvent.click(screen.getByRole("button", { name: "Personalizado" }));
    expect(name.value).toBe("GOOGLE_CLOUD_API_KEY");
    const secret = "AIzaSyD-secreto-de-prueba-0042";
    const value = screen.getByPlaceholderText("Tu clave secreta");
    fireEvent.change(value, { target: { value: secret } });
    fireEvent.click(screen.getByRole("button", { name: "Cifrar y guardar" }));
    expect(await screen.findByText("Clave guardada y cifrada")).toBeTruthy();
    act(() => timers.fire(2_500));
    expect(await screen.findByText("GOOGLE_CLOUD_API_KEY")).toBeTruthy();
    expect(screen.getByText(/••••/)).toBeTruthy();
    expect(document.body.innerHTML).not.toContain(secret);
    expect(JSON.stringify({ ...window.localStorage, ...window.sessionStorage })).not.toContain(
      secret,
    );
  });
});
