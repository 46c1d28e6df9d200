// The two confirmation dialogs as the agent's place for questions: what each answer gives the
// agent, what a time-out does to each, and where the focus goes.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import { requestConfirmation } from "../agent/agent";
import { readActionCommand, type ActionCommand } from "../agent/catalog";
import { ConfirmCard } from "./ConfirmCard";
import { DesktopConfirmDialog } from "./DesktopConfirmDialog";

afterEach(cleanup);

function command(id: string, fields: Record<string, unknown>): ActionCommand {
  const parsed = readActionCommand({ command: { id, ...fields } });
  if (!parsed) throw new Error("not a command");
  return parsed;
}
const fromTelegram = command("t1", {
  verb: "open_url",
  args: { url: "https://www.example.com/x" },
  origin: { channel: "telegram" },
  said: "abre el sitio",
});
const kiosk = command("k1", {
  verb: "open_app",
  args: { name: "Excel" },
  origin: { channel: "kiosk" },
});

function ask(cmd: ActionCommand, timeoutMs = 30_000) {
  let outcome: Promise<string> = Promise.resolve("");
  act(() => {
    outcome = requestConfirmation(cmd, { timeoutMs });
  });
  return outcome;
}

describe("the v3 confirmation card", () => {
  it("is the agent's dialog only while mounted", async () => {
    const card = render(<ConfirmCard agente="Lumi" />);
    card.unmount();
    expect(await requestConfirmation(fromTelegram)).toBe("unavailable");
  });

  it.each([
    ["No", false, "declined"],
    ["Escape", false, "declined"],
    ["Permitir", false, "approved"],
    ["Permitir siempre", true, "always"],
  ])(
    "answers %s (toggle on: %s) as %s, and gives the focus back",
    async (press, toggle, outcome) => {
      const opener = document.createElement("button");
      document.body.append(opener);
      opener.focus();
      render(<ConfirmCard agente="Lumi" />);
      const answered = ask(fromTelegram);
      const dialog = await screen.findByRole("alertdialog", {
        name: "Lumi quiere abrir un enlace",
      });
      expect(document.activeElement).toBe(screen.getByRole("button", { name: "No" }));
      expect(dialog.textContent).toContain("Desde Telegram: «abre el sitio»");
      if (toggle)
        fireEvent.click(
          screen.getByRole("switch", {
            name: "Permitir siempre este sitio desde Telegram · 30 días",
          }),
        );
      if (press === "Escape") fireEvent.keyDown(document, { key: "Escape" });
      else fireEvent.click(screen.getByRole("button", { name: press }));
      expect(await answered).toBe(outcome);
      expect(screen.queryByRole("alertdialog")).toBeNull();
      expect(document.activeElement).toBe(opener);
      opener.remove();
    },
  );

  it("offers no toggle on the kiosk, so «Permitir» never remembers", async () => {
    render(<ConfirmCard agente="Lumi" />);
    const answered = ask(kiosk);
    await screen.findByRole("alertdialog");
    expect(screen.queryByRole("switch")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Permitir" }));
    expect(await answered).toBe("approved");
  });

  it("goes away when the agent gives up, and a new question starts afresh", async () => {
    render(<ConfirmCard agente="Lumi" />);
    const first = ask(fromTelegram, 1_000);
    await screen.findByRole("alertdialog");
    fireEvent.click(screen.getByRole("switch"));
    expect(await first).toBe("expired");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());

    const second = ask(fromTelegram);
    await screen.findByRole("alertdialog");
    expect(screen.getByRole("switch").getAttribute("aria-checked")).toBe("false");
    expect(screen.getByRole("button", { name: "Permitir" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    expect(await second).toBe("declined");
  });

  it("keeps the focus among its buttons", async () => {
    render(<ConfirmCard agente="Lumi" />);
    const answered = ask(fromTelegram);
    const dialog = await screen.findByRole("alertdialog");
    const [toggle, , allow] = [...dialog.querySelectorAll("button")];
    allow.focus();
    fireEvent.keyDown(allow, { key: "Tab" });
    expect(document.activeElement).toBe(toggle);
    fireEvent.keyDown(toggle, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(allow);
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    await answered;
  });
});

describe("the classic confirmation dialog", () => {
  it("is not there outside the desktop host", async () => {
    render(<DesktopConfirmDialog />);
    expect(await requestConfirmation(fromTelegram)).toBe("unavailable");
  });

  it.each([
    [
      command("a", { verb: "screenshot", args: { region: "full" } }),
      "capturar tu pantalla",
      '{"region":"full"}',
    ],
    [command("b", { verb: "ocr_screen" }), "leer el texto de tu pantalla", null],
    [fromTelegram, 'ejecutar "open_url"', '{"url":"https://www.example.com/x"}'],
  ])("names the action and shows its arguments (%#)", async (cmd, action, args) => {
    fakeHostForTest();
    render(<DesktopConfirmDialog />);
    const answered = ask(cmd);
    const dialog = await screen.findByRole("alertdialog", { name: "Permiso requerido" });
    expect(dialog.querySelector("strong")?.textContent).toBe(action);
    expect(dialog.textContent).toContain(`La IA quiere ${action}.`);
    expect(dialog.textContent).toContain("Esta es una acción sensible. ¿La permites?");
    expect(dialog.querySelector("pre")?.textContent ?? null).toBe(args);
    expect(screen.queryByText(/siempre/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Permitir" }));
    expect(await answered).toBe("approved");
  });

  it("stays after the time-out, where a late answer changes nothing, until a new question replaces it", async () => {
    fakeHostForTest();
    render(<DesktopConfirmDialog />);
    expect(await ask(command("old", { verb: "screenshot" }), 20)).toBe("expired");
    expect(screen.getByRole("alertdialog").textContent).toContain("capturar tu pantalla");

    const next = ask(command("new", { verb: "ocr_screen" }));
    await waitFor(() =>
      expect(screen.getByRole("alertdialog").textContent).toContain("leer el texto de tu pantalla"),
    );
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    expect(await next).toBe("declined");
    expect(screen.queryByRole("alertdialog")).toBeNull();

    expect(await ask(command("late", { verb: "screenshot" }), 20)).toBe("expired");
    fireEvent.click(screen.getByRole("button", { name: "Permitir" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});

describe("the classic dialog's focus", () => {
  it("starts on «No», so does a question that replaces an expired one, and it goes back after", async () => {
    fakeHostForTest();
    const opener = document.body.appendChild(document.createElement("button"));
    opener.focus();
    render(<DesktopConfirmDialog />);
    expect(await ask(command("old", { verb: "screenshot" }), 20)).toBe("expired");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "No" }));
    const next = ask(command("new", { verb: "ocr_screen" }));
    await waitFor(() =>
      expect(screen.getByRole("alertdialog").textContent).toMatch(/texto de tu pantalla/),
    );
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "No" }));
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" });
    expect(await next).toBe("declined");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});
