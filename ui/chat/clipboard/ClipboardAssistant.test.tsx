import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { boxForTests } from "../common/boxForTests";
import { fakeHostForTest } from "../../testing/fakeHost";
import { ACTION_FAILED_TEXT, ClipboardAssistant } from "./ClipboardAssistant";
import { actionRequest } from "./clipboardKinds";

const fakeBox = boxForTests("kiosk");

afterEach(() => {
  cleanup();
});

const lines = (...items: unknown[]) => items.map((item) => `${JSON.stringify(item)}\n`);
const result = () => screen.getByTestId("clipboard-result").textContent;

describe("ClipboardAssistant", () => {
  it("names the kind, shows the text cut at 600 in monospace for code, and offers its actions", () => {
    const code = `const x = 1;\n${"a".repeat(700)}`;
    render(<ClipboardAssistant text={code} onClose={() => undefined} />);
    expect(screen.getByRole("dialog").textContent).toContain("Portapapeles");
    expect(screen.getByText("Código")).toBeTruthy();
    const shown = screen.getByText(/^const x = 1;/);
    expect(shown.textContent).toHaveLength(601);
    expect(shown.textContent?.endsWith("…")).toBe(true);
    expect(shown.className).toContain("font-mono");
    expect(screen.getByText("¿Qué hago con esto?")).toBeTruthy();
    const actions = screen.getAllByRole("button").map((b) => b.textContent);
    expect(actions).toEqual(
      expect.arrayContaining(["Explicar código", "Buscar bugs", "Documentar"]),
    );
  });

  it("streams the request and appends each text line's content in order, then copies the result", async () => {
    const host = fakeHostForTest();
    fakeBox.current.script("POST", "quick/chat/stream", {
      chunks: lines(
        { type: "status", content: "Buscando" },
        { type: "text", content: "Hola " },
        { type: "thinking", content: "hmm" },
        { type: "text", content: "**mundo**" },
      ),
      chunkDelayMs: 10,
    });
    render(<ClipboardAssistant text="  hola, ¿qué tal?  " onClose={() => undefined} />);
    fireEvent.click(screen.getByRole("button", { name: "Traducir" }));
    expect(result()).toBe("Pensando…");
    await screen.findByRole("button", { name: "Otra acción" });
    expect(result()).toBe("Hola mundo");
    const [sent] = fakeBox.current.requests("POST", "quick/chat/stream");
    expect(sent.body).toMatchObject({
      message: actionRequest("translate", "hola, ¿qué tal?"),
      voice: false,
    });

    fireEvent.click(screen.getByRole("button", { name: "Copiar resultado" }));
    await screen.findByRole("button", { name: "Copiado" });
    expect(host.callsTo("desktop_write_clipboard").map((c) => c.args.text)).toEqual([
      "Hola **mundo**",
    ]);

    fireEvent.click(screen.getByRole("button", { name: "Otra acción" }));
    expect(screen.getByText("¿Qué hago con esto?")).toBeTruthy();
  });

  it("keeps what arrived when the stream breaks, and says it failed when nothing did", async () => {
    fakeBox.current.script(
      "POST",
      "quick/chat/stream",
      {
        chunks: lines({ type: "text", content: "A medias" }),
        chunkDelayMs: 100,
        cutOff: true,
      },
      { status: 500, body: { detail: "caída" } },
    );
    render(<ClipboardAssistant text="hola" onClose={() => undefined} />);
    fireEvent.click(screen.getByRole("button", { name: "Explicar" }));
    await screen.findByRole("button", { name: "Otra acción" });
    expect(result()).toBe("A medias");
    fireEvent.click(screen.getByRole("button", { name: "Otra acción" }));
    fireEvent.click(screen.getByRole("button", { name: "Explicar" }));
    await screen.findByRole("button", { name: "Otra acción" });
    expect(result()).toBe(ACTION_FAILED_TEXT);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "Cerrar" }))],
  ])("closes on %s and stops the stream", async (_, closeIt) => {
    fakeBox.current.script("POST", "quick/chat/stream", {
      chunks: lines({ type: "text", content: "uno " }, { type: "text", content: "dos" }),
      chunkDelayMs: 400,
    });
    const onClose = vi.fn();
    render(<ClipboardAssistant text="hola" onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Resumir" }));
    await waitFor(() => expect(result()).toBe("uno"));
    closeIt();
    expect(onClose).toHaveBeenCalledTimes(1);
    await waitFor(() =>
      expect(fakeBox.current.requests("POST", "quick/chat/stream")[0].closedEarly).toBe(true),
    );
  });

  it("opens a link outside the app and closes", () => {
    const host = fakeHostForTest();
    const onClose = vi.fn();
    render(<ClipboardAssistant text="https://a.b/c" onClose={onClose} />);
    expect(screen.getByText("Enlace")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir" }));
    expect(host.callsTo("desktop_open_external").map((c) => c.args.url)).toEqual(["https://a.b/c"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("offers nothing for a blank text", () => {
    const { container } = render(<ClipboardAssistant text={"  \n "} onClose={() => undefined} />);
    expect(container.textContent).toBe("");
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
