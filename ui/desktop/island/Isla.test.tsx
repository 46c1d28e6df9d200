// The v3 island page in the island window of the fake host, on a fake clock: when its window lets
// clicks through, what a drag and a drop do, how long each answer stays and what it sends main.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DragKind } from "../../../tests/fake-host";
import { fakeHostForTest } from "../../testing/fakeHost";
import { IslaPage } from "./IslaPage";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// jsdom's page is 1024 px wide at a ratio of 1: the zone's centre is at x = 512.
const IN_ZONE = { x: 512, y: 40 };

function openIsla() {
  const host = fakeHostForTest("island");
  render(<IslaPage />);
  const send = (event: string, payload: unknown) => act(() => host.emit(event, payload));
  const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  const drag = (kind: DragKind, paths: string[] = [], position = IN_ZONE) =>
    act(() => host.drag("island", kind, paths, position));
  const pill = () => document.querySelector<HTMLElement>("[data-isla-pill]");
  const mode = () => pill()?.dataset.mode ?? "hidden";
  const text = () => pill()?.textContent ?? "";
  const passThrough = () =>
    host.callsTo("shell.window.set_ignore_cursor_events").map((c) => c.args.ignore);
  const sent = (event: string) =>
    host
      .callsTo("shell.event.emit")
      .filter((c) => c.args.event === event)
      .map((c) => c.args.payload);
  return { host, send, wait, drag, pill, mode, text, passThrough, sent };
}

describe("the v3 island's window", () => {
  it.each<[string, (s: ReturnType<typeof openIsla>) => void, boolean[]]>([
    [
      "a notice with main in front keeps passing clicks through",
      (s) => s.send("island:notify", { title: "Luis" }),
      [],
    ],
    [
      "a notice with main away takes them",
      (s) => {
        s.send("island:main-visible", false);
        s.send("island:notify", { title: "Luis" });
      },
      [false],
    ],
    [
      "the host's hot zone takes them, and gives them back",
      (s) => {
        s.send("island:hot", true);
        s.send("island:hot", false);
      },
      [false, true],
    ],
    [
      "a drag takes them while it lasts",
      (s) => {
        s.drag("enter", ["/a.png"], { x: 0, y: 300 });
        s.drag("leave");
      },
      [false, true],
    ],
  ])("%s", async (_, act, calls) => {
    const s = openIsla();
    await s.wait(0);
    act(s);
    await s.wait(0);
    expect(s.passThrough()).toEqual(calls);
  });
});

describe("files dropped on the v3 island", () => {
  it("a .docx is refused for 2.6 s and nothing goes to main", async () => {
    const s = openIsla();
    s.drag("enter", ["/home/ana/informe.docx"]);
    expect(s.text()).toContain("Este no lo puedo leer");
    s.drag("drop", ["/home/ana/informe.docx"]);
    expect(s.text()).toContain("No leo archivos .docx");
    await s.wait(2_599);
    expect(s.mode()).toBe("reject");
    await s.wait(1);
    await s.wait(600);
    expect(s.pill()).toBeNull();
    expect(s.sent("island:file")).toEqual([]);
  });

  it("a drop 160 px down the page is ignored", async () => {
    const s = openIsla();
    s.drag("enter", ["/a.png"], { x: 512, y: 160 });
    expect(s.text()).toContain("Suéltalo aquí");
    s.drag("drop", ["/a.png"], { x: 512, y: 160 });
    await s.wait(700);
    expect(s.pill()).toBeNull();
    expect(s.sent("island:file")).toEqual([]);
  });

  it("two PDFs with no main to take them give up after 6 s, and a late answer changes nothing", async () => {
    const s = openIsla();
    s.drag("enter", []);
    expect(s.text()).toContain("Suelta y pregúntame");
    s.drag("drop", ["/d/a.pdf", "/d/b.pdf"]);
    expect(s.text()).toContain("Leyéndolo…2 archivos");
    expect(s.sent("island:file")).toEqual([{ action: "attach", paths: ["/d/a.pdf", "/d/b.pdf"] }]);
    await s.wait(5_999);
    expect(s.mode()).toBe("traga");
    await s.wait(1);
    expect(s.text()).toContain("Abre Velmora e inicia sesión para dármelo");
    s.send("island:file-ok", { ok: true, names: ["a.pdf", "b.pdf"] });
    expect(s.mode()).toBe("reject");
    await s.wait(2_600);
    await s.wait(600);
    expect(s.pill()).toBeNull();
  });

  it("one photo: read, then the question and its buttons; a button sends the choice and lets go", async () => {
    const s = openIsla();
    s.drag("drop", ["C:\\Fotos\\gato.jpg"]);
    expect(s.text()).toContain("Leyéndolo…");
    s.send("island:file-ok", { ok: true, names: ["gato.jpg"], error: null });
    expect(s.text()).toContain("¿Qué hago con ella?");
    expect(s.text()).toContain("o pregúntame con tu voz · Ctrl ⇧ Espacio");
    const buttons = screen.getAllByRole("button").map((b) => b.textContent);
    expect(buttons).toEqual(["¿Qué es esto?", "Guárdala en Mi Nube"]);
    fireEvent.click(screen.getByRole("button", { name: "Guárdala en Mi Nube" }));
    expect(s.sent("island:file").at(-1)).toEqual({
      action: "save",
      paths: ["C:\\Fotos\\gato.jpg"],
    });
    await s.wait(600);
    expect(s.pill()).toBeNull();
  });

  it("files left without a choice go after 20 s", async () => {
    const s = openIsla();
    s.drag("drop", ["/d/notas.txt"]);
    await s.wait(5_000);
    s.send("island:file-ok", { ok: true, names: ["notas.txt"] });
    expect(s.text()).toContain("¿Qué hago con él?");
    await s.wait(19_999);
    expect(s.mode()).toBe("file");
    await s.wait(1);
    expect(s.pill()?.dataset.hiding).toBe("true");
    await s.wait(600);
    expect(s.pill()).toBeNull();
    expect(s.sent("island:file")).toHaveLength(1);
  });
});

describe("pressing the v3 island", () => {
  it("a notice's text brings main forward with its place, and the pill stays away", async () => {
    const s = openIsla();
    s.send("island:main-visible", false);
    s.send("island:notify", {
      title: "WhatsApp",
      body: "Luis escribe. ¿Cenamos?",
      deeplink: "/whatsapp-signals",
    });
    expect(s.text()).toContain("WhatsApp · ahora");
    fireEvent.click(screen.getByText("Luis escribe."));
    await s.wait(0);
    expect(s.host.callsTo("desktop_show_main")).toHaveLength(1);
    expect(s.sent("island:open")).toEqual(["/whatsapp-signals"]);
    await s.wait(600);
    expect(s.pill()).toBeNull();
  });

  it.each([
    ["the stage brings the stage forward", { name: "plano.pdf", kind: "pdf" }, "stage_focus"],
    ["the voice brings main forward", null, "desktop_show_main"],
  ])("a tap on %s", async (_, showing, command) => {
    const s = openIsla();
    s.send("island:main-visible", false);
    if (showing) s.send("island:showing", showing);
    else s.send("island:state", "speaking");
    fireEvent.click(s.pill() as HTMLElement);
    await s.wait(0);
    expect(s.host.callsTo(command)).toHaveLength(1);
    expect(s.sent("island:open")).toEqual([]);
  });

  it("a flash shows its text for 1.4 s over anything else", async () => {
    const s = openIsla();
    s.send("island:main-visible", false);
    s.send("island:state", "listening");
    s.send("island:flash", "En Mi Nube");
    expect([s.mode(), s.pill()?.style.width]).toEqual(["ack", "200px"]);
    await s.wait(1_400);
    expect(s.mode()).toBe("listen");
  });
});
