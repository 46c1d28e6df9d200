// The v3 page "Conexiones" against the fake box: the tabs and their summaries, the one automatic
// switch, the Telegram link by message and Gmail's consent.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { integrationsControls } from "../../../tests/fakebox/routes/integrations";
import type { UseAuth } from "../../shell/client";
import { fakeHostForTest } from "../../testing/fakeHost";
import { manualTimers } from "../../testing/manualTimers";
import { signedInPageBox } from "../../testing/signedInPage";
import { CONSENT_POLL_MS } from "../consentPoll";
import { TAB_KEY } from "../summaries";
import { V3_VERIFY_MS } from "./V3Telegram";
import { V3IntegrationsPage } from "./V3IntegrationsPage";

const box = signedInPageBox();
const admin = { isAdmin: true } as UseAuth;
const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const tab = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });
const panel = () => screen.getByRole("tabpanel");

describe("the tabs", () => {
  it("show each summary, and an administrator's API tab", async () => {
    integrationsControls(box.current).seedGmail("p-ana", {
      scopes: ["https://www.googleapis.com/auth/gmail.send"],
    });
    render(<V3IntegrationsPage auth={admin} />);
    // Each summary is read on its own, so either may come first.
    await waitFor(() => {
      expect(tab("Gmail").textContent).toBe("Gmailana@example.com · Leer y responder");
      expect(tab("Telegram").textContent).toBe("TelegramSin vincular");
    });
    expect(screen.getAllByRole("tab")).toHaveLength(4);
    expect(tab("API de Velmora")).toBeTruthy();
  });

  it("leave the API tab out for others and say who connects WhatsApp", async () => {
    render(<V3IntegrationsPage auth={{ isAdmin: false } as UseAuth} />);
    expect(
      await within(tab("WhatsApp")).findByText("Lo conecta quien administra la caja"),
    ).toBeTruthy();
    expect(screen.queryByRole("tab", { name: /API de Velmora/ })).toBeNull();
    expect(screen.getAllByRole("tab")).toHaveLength(3);
  });

  it("switch once to a tab asking for attention, and store only what the user picks", async () => {
    window.localStorage.setItem(TAB_KEY, "tg");
    integrationsControls(box.current).seedGmail("p-ana", { status: "expired" });
    render(<V3IntegrationsPage auth={admin} />);
    await waitFor(() => expect(tab("Gmail").getAttribute("aria-selected")).toBe("true"));
    expect(window.localStorage.getItem(TAB_KEY)).toBe("tg");

    fireEvent.keyDown(tab("Gmail"), { key: "ArrowDown" });
    expect(tab("Telegram").getAttribute("aria-selected")).toBe("true");
    expect(document.activeElement).toBe(tab("Telegram"));
    expect(window.localStorage.getItem(TAB_KEY)).toBe("tg");
    fireEvent.keyDown(tab("Telegram"), { key: "ArrowUp" });
    expect(window.localStorage.getItem(TAB_KEY)).toBe("gmail");
  });

  it("never switch after the user picked one", async () => {
    integrationsControls(box.current).seedGmail("p-ana", { status: "expired" });
    box.current.script("GET", "integrations/gmail/", { delayMs: 200, passthrough: true });
    render(<V3IntegrationsPage auth={admin} />);
    fireEvent.click(tab("Telegram"));
    await waitFor(() => expect(tab("Gmail").textContent).toContain("vuelve a entrar"));
    await flush();
    expect(tab("Telegram").getAttribute("aria-selected")).toBe("true");
  });
});

describe("Telegram", () => {
  const openTelegram = async (timers = manualTimers()) => {
    window.localStorage.setItem(TAB_KEY, "tg");
    render(<V3IntegrationsPage auth={admin} timers={timers} />);
    fireEvent.click(await within(panel()).findByRole("button", { name: "Conectar Telegram" }));
    return timers;
  };

  it("links by message: copies it, verifies every 3 s and says so once linked", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_write_clipboard", null);
    host.reply("desktop_open_external", null);
    integrationsControls(box.current).bots.push({
      id: "b1",
      name: "Casa",
      username: "casa_bot",
      token_preview: "…",
      is_default: true,
      is_active: true,
    });
    const timers = await openTelegram();
    const message = await screen.findByText(/^\/vincular \d+$/);
    expect(box.current.requests("POST", "auth/telegram/link")[0]?.body).toEqual({});
    expect(screen.getByText("Esperando tu mensaje…")).toBeTruthy();
    expect(
      await screen.findByText("Abre @casa_bot en Telegram y mándale este mensaje."),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Copiar mensaje" }));
    expect(await screen.findByRole("button", { name: "Copiado" })).toBeTruthy();
    expect(host.callsTo("desktop_write_clipboard")[0]?.args.text).toBe(message.textContent);
    fireEvent.click(screen.getByRole("button", { name: "Abrir Telegram" }));
    expect(host.callsTo("desktop_open_external")[0]?.args.url).toBe("https://t.me/casa_bot");

    for (let round = 0; round < 3; round += 1) {
      act(() => timers.fire(V3_VERIFY_MS));
      await flush();
    }
    expect(await screen.findByText("Listo: Telegram quedó vinculado")).toBeTruthy();
    expect(box.current.requests("POST", "auth/telegram/verify").map((r) => r.body)).toEqual([
      {},
      {},
      {},
    ]);
    await waitFor(() => expect(tab("Telegram").textContent).toBe("TelegramVinculado"));
    expect(timers.delays()).not.toContain(V3_VERIFY_MS);
  });

  it("drops the code after the box's expires_in", async () => {
    integrationsControls(box.current).linkOnVerify = 0;
    box.current.script("POST", "auth/telegram/link", { body: { code: "111222", expires_in: 120 } });
    const timers = await openTelegram();
    await screen.findByText("/vincular 111222");
    expect(timers.delays()).toContain(120_000);
    act(() => timers.fire(120_000));
    expect(await screen.findByText("El código venció; pide otro")).toBeTruthy();
    expect(screen.queryByText("/vincular 111222")).toBeNull();
    expect(timers.delays()).not.toContain(V3_VERIFY_MS);
  });

  it("shows the box's message of a refusal", async () => {
    box.current.script("POST", "auth/telegram/link", {
      status: 409,
      body: { detail: { code: "already_linked", message: "Ya está vinculada" } },
    });
    await openTelegram();
    expect(await screen.findByText("Ya está vinculada")).toBeTruthy();
  });

  it("unlinks after the confirmation, which backs out with Mejor no", async () => {
    Object.assign(integrationsControls(box.current).of("p-ana"), {
      linked: true,
      chatIdMasked: "••1",
    });
    window.localStorage.setItem(TAB_KEY, "tg");
    render(<V3IntegrationsPage auth={admin} />);
    fireEvent.click(await within(panel()).findByRole("button", { name: "Desvincular" }));
    const card = screen.getByRole("alertdialog", { name: "¿Desvincular Telegram?" });
    fireEvent.click(within(card).getByRole("button", { name: "Mejor no" }));
    expect(box.current.requests("DELETE", "auth/telegram/link")).toEqual([]);
    fireEvent.click(within(panel()).getByRole("button", { name: "Desvincular" }));
    fireEvent.click(
      within(screen.getByRole("alertdialog")).getByRole("button", { name: "Desvincular" }),
    );
    expect(await screen.findByText("Desvinculé Telegram")).toBeTruthy();
    await waitFor(() => expect(tab("Telegram").textContent).toBe("TelegramSin vincular"));
  });
});

describe("Gmail", () => {
  const openGmail = async (timers = manualTimers()) => {
    window.localStorage.setItem(TAB_KEY, "gmail");
    render(<V3IntegrationsPage auth={admin} timers={timers} />);
    return timers;
  };

  it("connects through the broker at the reading level and names the address", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_open_external", null);
    const timers = await openGmail();
    fireEvent.click(await within(panel()).findByRole("button", { name: "Conectar Gmail" }));
    expect(await screen.findByText("Termina de entrar con Google en tu navegador…")).toBeTruthy();
    expect(box.current.requests("POST", "integrations/gmail/oauth/start")[0]?.body).toEqual({
      scope_mode: "readonly",
    });
    expect(host.callsTo("desktop_open_external")).toHaveLength(1);
    for (let round = 0; round < 3; round += 1) {
      act(() => timers.fire(CONSENT_POLL_MS));
      await flush();
    }
    expect(await screen.findByText("Listo: ana@example.com quedó conectado")).toBeTruthy();
    await waitFor(() => expect(tab("Gmail").textContent).toBe("Gmailana@example.com · Leer"));
  });

  it("outside the broker, waits until the account holds the level asked for", async () => {
    const host = fakeHostForTest();
    host.reply("desktop_open_external", null);
    const controls = integrationsControls(box.current);
    controls.gmailFlow = "callback";
    controls.seedGmail("p-ana", {});
    const timers = await openGmail();
    fireEvent.click(
      await within(panel()).findByRole("radio", { name: /^Leer, responder y ordenar/ }),
    );
    const card = screen.getByRole("alertdialog", { name: "Cambiar el permiso de Gmail" });
    fireEvent.click(within(card).getByRole("button", { name: "Ir a Google" }));
    await screen.findByText("Termina de entrar con Google en tu navegador…");
    expect(box.current.requests("POST", "integrations/gmail/oauth/start")[0]?.body).toEqual({
      scope_mode: "modify",
    });
    let rounds = 0;
    while (!screen.queryByText("Listo: quedó conectado") && rounds < 5) {
      act(() => timers.fire(CONSENT_POLL_MS));
      await flush();
      rounds += 1;
    }
    expect(screen.getByText("Listo: quedó conectado")).toBeTruthy();
    expect(rounds).toBeGreaterThan(1);
    expect(box.current.requests("GET", "integrations/gmail/oauth/finish")).toEqual([]);
  });

  it("opens nothing for an address that is not https", async () => {
    const host = fakeHostForTest();
    box.current.script("POST", "integrations/gmail/oauth/start", {
      body: { authorization_url: "javascript:alert(1)", state: "s", flow: "broker" },
    });
    const timers = await openGmail();
    fireEvent.click(await within(panel()).findByRole("button", { name: "Conectar Gmail" }));
    expect(
      await screen.findByText("Google no dio una dirección segura; no abrí nada"),
    ).toBeTruthy();
    expect(host.calls.filter((c) => c.name === "desktop_open_external")).toEqual([]);
    expect(timers.delays()).toEqual([]);
  });

  it.each([
    ["expired", "Vuelve a entrar", "Volver a entrar"],
    ["revoked", "Con problemas", "Probar"],
  ])("reads a %s account as %s", async (status, chip, action) => {
    integrationsControls(box.current).seedGmail("p-ana", { status });
    await openGmail();
    expect(await within(panel()).findByText(chip)).toBeTruthy();
    expect(within(panel()).getByRole("button", { name: action })).toBeTruthy();
  });

  it("says the box has no Gmail on a 503", async () => {
    integrationsControls(box.current).gmailMissing = true;
    await openGmail();
    expect(await within(panel()).findByText("Esta caja no tiene Gmail configurado.")).toBeTruthy();
    await waitFor(() => expect(tab("Gmail").textContent).toBe("GmailNo disponible en esta caja"));
  });
});
