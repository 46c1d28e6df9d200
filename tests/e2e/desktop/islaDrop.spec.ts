// Files dragged onto the v3 island under the fake host, on Playwright's clock: the island alone
// (no signed-in main to take them), and beside a signed-in v3 main window whose voice engine takes
// them. Every rule with a time is checked at its edge by moving the clock, never by waiting.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { serveLocalFiles, type BrowserFakeHost } from "../../fake-host";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** Playwright's clock, stopped: it moves only when the test moves it, however busy the machine. */
async function stoppedClock(context: BrowserContext) {
  await context.clock.install();
  await context.clock.pauseAt(Date.now() + 1_000);
}

const PHOTO = "/home/ana/Imágenes/gato.png";

async function openIsla(host: BrowserFakeHost, context: BrowserContext): Promise<Page> {
  await context.addInitScript(() => window.localStorage.setItem("ui_v3", "1"));
  const island = await host.openWindow("island", `${APP_PAGE}#island`);
  // The page's code loads on demand; its hello says it listens.
  await expect
    .poll(async () => {
      await context.clock.runFor(100);
      return host.callsTo("shell.event.emit").some((c) => c.args.event === "island:hello");
    })
    .toBe(true);
  return island;
}

/** A drag into the top centre of the island page (its width is the viewport's 1280 px). */
async function dragIn(host: BrowserFakeHost, kind: "enter" | "drop", paths: string[], y = 40) {
  host.drag("island", kind, paths, { x: 640, y });
  await host.delivered();
}

const pill = (island: Page) => island.locator("[data-isla-pill]");
const sentByIsland = (host: BrowserFakeHost, event: string) =>
  host
    .callsTo("shell.event.emit")
    .filter((c) => c.window === "island" && c.args.event === event)
    .map((c) => c.args.payload);
const sentByMain = (host: BrowserFakeHost, event: string) =>
  host
    .callsTo("shell.event.emit")
    .filter((c) => c.window === "main" && c.args.event === event)
    .map((c) => c.args.payload);

test.describe("the v3 island alone", () => {
  test.beforeEach(async ({ context }) => {
    await stoppedClock(context);
  });

  test("a .docx is refused for 2.6 s and nothing goes to main", async ({ context, host }) => {
    const island = await openIsla(host, context);
    await dragIn(host, "enter", ["/home/ana/informe.docx"]);
    await expect(pill(island)).toContainText("Este no lo puedo leer");
    await dragIn(host, "drop", ["/home/ana/informe.docx"]);
    await expect(pill(island)).toContainText("No leo archivos .docx");
    await context.clock.runFor(2_500);
    await expect(pill(island)).toContainText("No leo archivos .docx");
    await context.clock.runFor(100 + 600);
    await expect(pill(island)).toHaveCount(0);
    expect(sentByIsland(host, "island:file")).toEqual([]);
  });

  test("a drop 160 px down the page is ignored", async ({ context, host }) => {
    const island = await openIsla(host, context);
    await dragIn(host, "enter", [PHOTO], 160);
    await expect(pill(island)).toContainText("Suéltalo aquí");
    await dragIn(host, "drop", [PHOTO], 160);
    await context.clock.runFor(700);
    await expect(pill(island)).toHaveCount(0);
    expect(sentByIsland(host, "island:file")).toEqual([]);
  });

  test("two PDFs with nobody signed in give the sign-in message after 6 s; a late answer changes nothing", async ({
    context,
    host,
  }) => {
    const island = await openIsla(host, context);
    await dragIn(host, "enter", []);
    await expect(pill(island)).toContainText("Suelta y pregúntame");
    await dragIn(host, "drop", ["/d/uno.pdf", "/d/dos.pdf"]);
    await expect(pill(island)).toContainText("2 archivos");
    await context.clock.runFor(5_900);
    await expect(pill(island)).toContainText("Leyéndolo…");
    await context.clock.runFor(100);
    await expect(pill(island)).toContainText("Abre Velmora e inicia sesión para dármelo");
    host.emit("island:file-ok", { ok: true, names: ["uno.pdf", "dos.pdf"], error: null });
    await host.delivered();
    await expect(pill(island)).not.toContainText("¿Qué hago");
  });
});

test.describe("the v3 island beside a signed-in v3 main", () => {
  test.setTimeout(90_000);

  async function openBoth(context: BrowserContext, host: BrowserFakeHost) {
    await storeSignedIn(context, box, { ui_v3: "1" });
    await stoppedClock(context);
    const main = await host.openWindow("main", APP_PAGE);
    const nav = main.getByRole("navigation", { name: "Navegación" });
    await expect
      .poll(
        async () => {
          if (await nav.isVisible()) return true;
          await context.clock.runFor(100);
          return false;
        },
        { timeout: 30_000 },
      )
      .toBe(true);
    const island = await openIsla(host, context);
    return { main, island };
  }

  test("one photo is read, asked about and let go after 20 s", async ({ context, host }) => {
    serveLocalFiles(host, { [PHOTO]: new Uint8Array([137, 80, 78, 71]) });
    const { island } = await openBoth(context, host);
    await dragIn(host, "drop", [PHOTO]);
    await expect(pill(island)).toContainText("gato.png");
    await expect(pill(island)).toContainText("¿Qué hago con ella?");
    await expect(island.getByRole("button", { name: "¿Qué es esto?" })).toBeVisible();
    await expect(island.getByRole("button", { name: "Guárdala en Mi Nube" })).toBeVisible();
    expect(sentByMain(host, "island:file-ok")).toEqual([
      { ok: true, names: ["gato.png"], error: null },
    ]);
    await context.clock.runFor(19_900);
    await expect(pill(island)).toContainText("¿Qué hago con ella?");
    await context.clock.runFor(100 + 600);
    await expect(pill(island)).toHaveCount(0);
  });

  test("main slower than the island's 6 s takes its attachment back and answers nothing", async ({
    context,
    host,
  }) => {
    let release: () => void = () => undefined;
    const read = new Promise<void>((resolve) => {
      release = resolve;
    });
    const { island } = await openBoth(context, host);
    host.handle("desktop_read_file_base64", async () => {
      await read;
      return "iVBORw==";
    });
    await dragIn(host, "drop", [PHOTO]);
    await expect(pill(island)).toContainText("Leyéndolo…");
    await context.clock.runFor(6_000);
    await expect(pill(island)).toContainText("Abre Velmora e inicia sesión para dármelo");
    release();
    await expect.poll(() => host.callsTo("desktop_read_file_base64").length).toBe(1);
    await context.clock.runFor(100);
    await host.delivered();
    expect(sentByMain(host, "island:file-ok")).toEqual([]);
    await expect(pill(island)).not.toContainText("¿Qué hago");
  });
});
