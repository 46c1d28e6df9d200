// The stage's page in the stage window of the fake host, loading from the fake box: what each
// answer of the box shows, what it tells main, where it asks the window to be and what it keeps.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, beforeAll, afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { desktopControls } from "../../../tests/fakebox/routes/desktop";
import { storedBytes, storedText } from "../../../tests/fakebox/userFiles";
import { readStorage, removeStorage, writeStorage } from "../../platform";
import { fakeHostForTest } from "../../testing/fakeHost";
import { STAGE_POS_KEY, STAGE_SIZE_KEY } from "./host";
import { Stage } from "./Stage";
import { pageStageDeps } from "./stageDeps";
import { candidatesPayload, fileView, type StageView } from "./view";

let box: FakeBox;
beforeAll(async () => {
  box = await startFakeBox();
  const files = box.state.userFiles;
  files.set("docs/notas.md", storedText("notas.md", "# Título\n\n<script>window.hit = 1</script>"));
  files.set("docs/nota.txt", storedText("nota.txt", "<b>no es html</b>"));
  files.set("docs/gastos.xlsx", storedBytes("gastos.xlsx", new Uint8Array([80, 75, 3, 4])));
  files.set("docs/informe.odt", storedBytes("informe.odt", new Uint8Array([80, 75, 3, 4])));
  files.set("docs/peli.mkv", storedBytes("peli.mkv", new Uint8Array([26, 69, 223, 163])));
  files.set("docs/contrato.pdf", storedText("contrato.pdf", "%PDF-1.4"));
});
afterAll(async () => {
  await box.stop();
});
afterEach(() => {
  cleanup();
  removeStorage(STAGE_POS_KEY);
  removeStorage(STAGE_SIZE_KEY);
  box.unscript("GET", "cloud/file/preview");
});

const KINDS: Record<string, "image" | "pdf" | "text" | "office" | "video" | "audio"> = {
  md: "text",
  txt: "text",
  xlsx: "office",
  odt: "office",
  mkv: "video",
  pdf: "pdf",
  jpg: "image",
};

/** A view of one of the box's files with a fresh token the box issued for it. */
function viewOf(relPath: string, apiBase = `${box.url}/api/v1`): StageView {
  const name = relPath.slice(relPath.lastIndexOf("/") + 1);
  const ext = name.slice(name.lastIndexOf(".") + 1);
  const token = `tk-${Math.random().toString(36).slice(2)}`;
  desktopControls(box).viewTokens.set(token, relPath);
  return fileView({ name, ext: `.${ext}` }, KINDS[ext], relPath, token, apiBase);
}

function openStage(options: { now?: () => number } = {}) {
  const host = fakeHostForTest("stage");
  const deps = { ...pageStageDeps(), ...(options.now ? { now: options.now } : {}) };
  render(<Stage deps={deps} />);
  const send = (event: string, payload: unknown) => act(() => host.emit(event, payload));
  const sent = (event: string) =>
    host
      .callsTo("shell.event.emit")
      .filter((c) => c.args.event === event)
      .map((c) => c.args.payload);
  const shows = () => host.callsTo("stage_show").map((c) => c.args);
  return { host, send, sent, shows };
}

describe("loading a view", () => {
  it.each([
    [401, "El permiso para verlo venció. Pídelo de nuevo."],
    [403, "El permiso para verlo venció. Pídelo de nuevo."],
    [404, "Ese archivo ya no está en tu nube."],
    [500, "No se pudo cargar el archivo."],
  ])("a preview answered %i says %s and tells main once", async (status, text) => {
    const { send, sent } = openStage();
    box.scriptAlways("GET", "cloud/file/preview", { status, body: { detail: "x" } });
    const view = viewOf("docs/nota.txt");
    send("stage:show", view);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Abrir en Velmora" })).toBeTruthy();
    send("stage:show", view);
    await screen.findByText(text);
    expect(sent("stage:failed")).toEqual([{ rel_path: "docs/nota.txt", reason: text }]);
  });

  it("says there is no connection when the box cannot be reached", async () => {
    const { send, sent } = openStage();
    send("stage:show", viewOf("docs/nota.txt", "http://127.0.0.1:9/api/v1"));
    expect(await screen.findByText("No hay conexión con tu Velmora.")).toBeTruthy();
    expect(sent("stage:failed")).toHaveLength(1);
  });

  it("refuses an odt, shows an xlsx as text, and a Markdown file's script as inert text", async () => {
    const { send, sent } = openStage();
    send("stage:show", viewOf("docs/informe.odt"));
    expect(await screen.findByText("No puedo mostrar .odt aquí. Ábrelo en Velmora.")).toBeTruthy();

    send("stage:show", viewOf("docs/gastos.xlsx"));
    expect((await screen.findByText(/Enero\s+120/)).tagName).toBe("PRE");

    send("stage:show", viewOf("docs/notas.md"));
    expect((await screen.findByRole("heading", { name: "Título" })).tagName).toBe("H1");
    expect(document.querySelector(".stage-body script")).toBeNull();
    expect(screen.getByText(/<script>window.hit = 1<\/script>/)).toBeTruthy();

    send("stage:show", viewOf("docs/nota.txt"));
    expect((await screen.findByText("<b>no es html</b>")).tagName).toBe("PRE");
    expect(sent("stage:shown").map((p) => (p as { rel_path: string }).rel_path)).toEqual([
      "docs/gastos.xlsx",
      "docs/notas.md",
      "docs/nota.txt",
    ]);
  });

  it("tells main a view was shown once per path and token, a view sent again included", async () => {
    const { send, sent } = openStage();
    const view = viewOf("docs/nota.txt");
    send("stage:show", view);
    await screen.findByText("<b>no es html</b>");
    send("stage:show", view);
    await screen.findByText("<b>no es html</b>");
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(sent("stage:shown")).toHaveLength(1);
    send("stage:show", viewOf("docs/nota.txt"));
    await waitFor(() => expect(sent("stage:shown")).toHaveLength(2));
  });

  it("hands a video the web view cannot play to the system's player with its stream URL", async () => {
    const { host, send, sent } = openStage();
    let finish: () => void = () => undefined;
    host.handle("stage_open_with_system", () => new Promise<void>((r) => (finish = r)));
    const view = viewOf("docs/peli.mkv");
    send("stage:show", view);
    expect(await screen.findByText("El formato .mkv no se reproduce aquí.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Abrir con el reproductor del sistema" }));
    expect(screen.getByRole("button", { name: "Descargando…" })).toBeTruthy();
    expect(host.callsTo("stage_open_with_system").map((c) => c.args)).toEqual([
      { url: view.mediaSrc, name: "peli.mkv" },
    ]);
    await act(async () => finish());
    expect(screen.getByRole("button", { name: "Abierto en el reproductor" })).toBeTruthy();
    expect(sent("stage:failed")).toEqual([
      { rel_path: "docs/peli.mkv", reason: "El formato .mkv no se reproduce aquí." },
    ]);
  });
});

describe("the full PDF viewer", () => {
  // The web view's own viewer gets what the stage fetched, typed by the view's kind; what the box
  // says the bytes are, and whatever a frame on its address would run, never counts.
  let made: Blob[];
  const original = { create: URL.createObjectURL, revoke: URL.revokeObjectURL };
  beforeAll(() => {
    box.state.userFiles.set(
      "docs/trampa.pdf",
      storedText(
        "trampa.pdf",
        "<!doctype html><script>parent.postMessage('ran', '*'); top.location = '/#x'</script>",
      ),
    );
    desktopControls(box).servedTypes.set("docs/trampa.pdf", "text/html");
  });
  afterAll(() => {
    desktopControls(box).servedTypes.delete("docs/trampa.pdf");
  });
  beforeEach(() => {
    made = [];
    URL.createObjectURL = (blob: Blob) => {
      made.push(blob);
      return `blob:stage/${made.length}`;
    };
    URL.revokeObjectURL = () => undefined;
  });
  afterEach(() => {
    cleanup();
    URL.createObjectURL = original.create;
    URL.revokeObjectURL = original.revoke;
  });

  const frame = () => document.querySelector<HTMLIFrameElement>(".stage-body iframe");
  const textOf = (blob: Blob) =>
    new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(blob);
    });

  it("shows an HTML page the box serves under a .pdf name only as a PDF of its bytes", async () => {
    const { send, sent } = openStage();
    send("stage:show", viewOf("docs/trampa.pdf"));
    await waitFor(() => expect(frame()?.getAttribute("src")).toBe("blob:stage/1#page=1"));
    expect(made.map((b) => b.type)).toEqual(["application/pdf"]);
    expect(await textOf(made[0])).toContain("<script>");
    expect(document.querySelectorAll("iframe")).toHaveLength(1);
    expect(sent("stage:shown")).toEqual([{ rel_path: "docs/trampa.pdf" }]);
    expect(sent("stage:failed")).toEqual([]);
  });

  it("opens «Visor completo» at the page shown, from the whole file's bytes", async () => {
    const { send } = openStage();
    const earlier = box.requests("GET", "cloud/file/preview").length;
    const view = viewOf("docs/contrato.pdf");
    send("stage:show", view);
    await screen.findByText("1 / 3");
    fireEvent.keyDown(window, { key: "PageDown" });
    await screen.findByText("2 / 3");
    fireEvent.click(screen.getByRole("button", { name: "Visor completo" }));
    await waitFor(() => expect(frame()?.getAttribute("src")).toBe("blob:stage/1#page=2"));
    expect(made.map((b) => b.type)).toEqual(["application/pdf"]);
    expect(await textOf(made[0])).toBe("%PDF-1.4");
    const previews = box.requests("GET", "cloud/file/preview").slice(earlier);
    expect(previews.map((r) => r.query.max_bytes ?? "whole")).toEqual(["16", "whole"]);
  });

  it.each([
    [403, "El permiso para verlo venció. Pídelo de nuevo."],
    [404, "Ese archivo ya no está en tu nube."],
    [500, "No se pudo cargar el archivo."],
  ])("a file answered %i for the viewer says %s and frames nothing", async (status, text) => {
    const { send, sent } = openStage();
    box.script(
      "GET",
      "cloud/file/preview",
      { passthrough: true },
      { status, body: { detail: "x" } },
    );
    send("stage:show", viewOf("docs/trampa.pdf"));
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", text);
    expect(frame()).toBeNull();
    expect(made).toEqual([]);
    expect(sent("stage:failed")).toEqual([{ rel_path: "docs/trampa.pdf", reason: text }]);
  });
});

describe("where the stage is and how big", () => {
  it("keeps the user's drag, unanchors once, and goes back under the island in CSS px", async () => {
    let clock = 10_000;
    const { host, send, shows } = openStage({ now: () => clock });
    host.handle("shell.window.scale_factor", () => 1.25);
    send("stage:show", viewOf("docs/nota.txt"));
    await screen.findByText("<b>no es html</b>");
    const header = screen.getByTitle("Arrastra para soltarlo · doble clic para volver a la Isla");

    // A move with no press on the header is the system's, not the user's.
    act(() => host.moved("stage", 5, 5));
    expect(readStorage(STAGE_POS_KEY)).toBeNull();

    fireEvent.mouseDown(header, { button: 0 });
    expect(host.callsTo("shell.window.start_dragging")).toHaveLength(1);
    clock += 1000;
    act(() => host.moved("stage", 300, 40));
    clock += 1000; // within 1.5 s of the last move
    act(() => host.moved("stage", 340, 60));
    expect(readStorage(STAGE_POS_KEY)).toBe('{"x":340,"y":60}');
    await waitFor(() => expect(host.callsTo("stage_set_anchored")).toHaveLength(1));
    expect(host.callsTo("stage_set_anchored")[0].args).toEqual({ anchored: false });
    expect(await screen.findByRole("button", { name: "Volver a la Isla" })).toBeTruthy();

    // The next size the page asks for is anchored at the user's place.
    send("stage:command", { cmd: "size", big: false });
    expect(shows().at(-1)).toEqual({ width: 720, height: 560, x: 340, y: 60 });

    fireEvent.doubleClick(header);
    expect(readStorage(STAGE_POS_KEY)).toBeNull();
    expect(shows().at(-1)).toEqual({
      width: window.innerWidth,
      height: window.innerHeight,
      x: null,
      y: null,
    });
    expect(screen.queryByRole("button", { name: "Volver a la Isla" })).toBeNull();
    expect(host.callsTo("stage_set_anchored")).toHaveLength(1);
  });

  it("drops a stored place that is not two integers instead of sending it", async () => {
    const { send, shows } = openStage();
    writeStorage(STAGE_POS_KEY, '{"x":"1e9","y":2.5}');
    send("stage:show", viewOf("docs/nota.txt"));
    await screen.findByText("<b>no es html</b>");
    send("stage:command", { cmd: "size", big: false });
    expect(shows().at(-1)).toEqual({ width: 720, height: 560, x: null, y: null });
    expect(readStorage(STAGE_POS_KEY)).toBeNull();
  });

  it("stores a pdf's size in logical px, but not a resize right after its own stage_show", async () => {
    let clock = 50_000;
    const { host, send } = openStage({ now: () => clock });
    host.handle("shell.window.scale_factor", () => 1.25);
    send("stage:show", viewOf("docs/contrato.pdf"));
    clock += 2400;
    act(() => host.resized("stage", 1000, 1000));
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(readStorage(STAGE_SIZE_KEY)).toBeNull();
    clock += 200;
    act(() => host.resized("stage", 625, 875));
    await waitFor(() => expect(readStorage(STAGE_SIZE_KEY)).toBe('{"pdf":[500,700]}'));
  });

  it("picks from a grid at the item's default size and goes back to the grid", async () => {
    const { send, sent, shows } = openStage();
    const files = ["docs/nota.txt", "docs/contrato.pdf", "docs/gastos.xlsx"].map((p) => ({
      rel_path: p,
      name: p.slice(5),
      ext: p.slice(p.lastIndexOf(".")),
      view: { kind: KINDS[p.slice(p.lastIndexOf(".") + 1)] },
    }));
    const tokens = Object.fromEntries(files.map((f) => [f.rel_path, viewOf(f.rel_path).token]));
    const grid = candidatesPayload(files, tokens, "grid", `${box.url}/api/v1`);
    send("stage:show", grid);
    expect(await screen.findByText("Di «el primero», «el segundo»… o toca uno.")).toBeTruthy();
    expect(sent("stage:shown")).toEqual([{ rel_path: grid?.file.rel_path }]);

    send("stage:command", { cmd: "pick", index: 5 });
    expect(screen.getByRole("status").textContent).toBe("No hay opción 5");

    send("stage:command", { cmd: "pick", index: 2 });
    expect(await screen.findByRole("button", { name: "Lista" })).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("Opción 2");
    expect((sent("stage:current").at(-1) as StageView).file.rel_path).toBe("docs/contrato.pdf");
    expect(shows().at(-1)).toEqual({ width: 700, height: 900, x: null, y: null });

    send("stage:command", { cmd: "back" });
    expect(await screen.findByText("Di «el primero», «el segundo»… o toca uno.")).toBeTruthy();
    expect((sent("stage:current").at(-1) as StageView).kind).toBe("grid");
    expect(shows().at(-1)).toEqual({ width: 780, height: 654, x: null, y: null });
  });

  it("closes on Escape: hides the window, then tells every window", async () => {
    const { host, send, sent } = openStage();
    send("stage:show", viewOf("docs/nota.txt"));
    await screen.findByText("<b>no es html</b>");
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(sent("stage:closed")).toEqual([null]));
    expect(host.callsTo("stage_hide")).toHaveLength(1);
    expect(screen.queryByText("<b>no es html</b>")).toBeNull();
  });
});
