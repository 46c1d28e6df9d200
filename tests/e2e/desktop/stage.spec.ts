// The stage window's page under the fake host, loading from the fake box: the PDF pager's pages,
// the photo series that waits for the voice, on Playwright's clock; and how long "stage:show"
// takes to become "stage:shown" for a photo and a PDF page, printed (no timing is asserted).
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { desktopControls, STAGE_DEMO_FILES, userFileRecord } from "../../fakebox/routes/desktop";
import { storedBytes } from "../../fakebox/userFiles";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const apiBase = () => `${box.url}/api/v1`;

/** The view main would present for one demo file, with a token the box issued for it. */
function viewOf(relPath: string, kind: string) {
  const record = userFileRecord(box, relPath) ?? {};
  const token = `tk-${Math.random().toString(36).slice(2)}`;
  desktopControls(box).viewTokens.set(token, relPath);
  const q = `rel_path=${encodeURIComponent(relPath)}&t=${token}`;
  const at = (path: string, extra = "") => `${apiBase()}/${path}?${q}${extra}`;
  return {
    file: record,
    kind,
    apiBase: apiBase(),
    token,
    src: at("cloud/file/preview"),
    ...(kind === "pdf"
      ? {
          pdfInfoSrc: at("cloud/file/pdf-info"),
          pdfPageTpl: at("cloud/file/pdf-page", "&page={page}&dpi=144"),
        }
      : {}),
  };
}

const series = () => {
  const items = STAGE_DEMO_FILES.photos.map((path) => viewOf(path, "image"));
  return {
    file: { rel_path: `series:${items[0].file.rel_path}`, name: "3 fotos", ext: "" },
    kind: "series",
    apiBase: apiBase(),
    token: "",
    src: "",
    items,
  };
};

async function openStage(host: BrowserFakeHost): Promise<Page> {
  const stage = await host.openWindow("stage", `${APP_PAGE}#stage`);
  await expect.poll(() => sentBy(host, "stage:ready").length).toBeGreaterThan(0);
  return stage;
}

const sentBy = (host: BrowserFakeHost, event: string) =>
  host
    .callsTo("shell.event.emit")
    .filter((c) => c.args.event === event)
    .map((c) => c.args.payload);

test("the pager turns pages by key and by voice, and goto −1 is the last page", async ({
  host,
}) => {
  const stage = await openStage(host);
  host.emit("stage:show", viewOf(STAGE_DEMO_FILES.pdf, "pdf"));
  await expect(stage.getByText("1 / 3")).toBeVisible();
  await stage.keyboard.press("PageDown");
  await expect(stage.getByText("2 / 3")).toBeVisible();
  await expect(stage.getByRole("status")).toHaveText("Página 2 de 3");
  host.emit("stage:command", { cmd: "goto", page: -1 });
  await expect(stage.getByText("3 / 3")).toBeVisible();
  await stage.keyboard.press("ArrowRight");
  await expect(stage.getByText("3 / 3")).toBeVisible();
  await expect.poll(() => sentBy(host, "stage:state").at(-1)).toMatchObject({ page: 2, pages: 3 });
  await stage.getByRole("button", { name: "Visor completo" }).click();
  await expect(stage.locator("iframe")).toHaveAttribute("src", /#page=3$/);
});

test("a page the box serves as HTML under a .pdf name runs nothing on the stage", async ({
  host,
}) => {
  // What strangers drop in the cloud: the box cannot render it page by page, so the stage falls
  // back on the full viewer, and the box answers its bytes as the page they are.
  const trap = "documentos/factura.pdf";
  const script = `parent.postMessage("ran", "*"); try { parent.document.title = "ran"; } catch {}
    setTimeout(() => { top.location = "${APP_PAGE}?x#island"; }, 500);`;
  box.state.userFiles.set(
    trap,
    storedBytes(
      "factura.pdf",
      new TextEncoder().encode(`<!doctype html><script>${script}</script>`),
    ),
  );
  desktopControls(box).servedTypes.set(trap, "text/html");
  const stage = await openStage(host);
  await stage.evaluate(() => {
    const seen = { messages: [] as unknown[], frameLoads: 0 };
    Object.assign(window, { __seen: seen });
    window.addEventListener("message", (event) => seen.messages.push(event.data));
    // A frame's load does not bubble; the capture phase still sees it.
    document.addEventListener(
      "load",
      (event) => {
        if ((event.target as Element).tagName === "IFRAME") seen.frameLoads += 1;
      },
      true,
    );
  });
  const address = stage.url();
  host.emit("stage:show", viewOf(trap, "pdf"));
  await expect
    .poll(() =>
      stage.evaluate(
        () => (window as unknown as { __seen: { frameLoads: number } }).__seen.frameLoads,
      ),
    )
    .toBeGreaterThan(0);
  // One more turn of the page's loop, for a message the frame's script would have posted.
  await stage.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  const seen = await stage.evaluate(
    () => (window as unknown as { __seen: { messages: unknown[] } }).__seen.messages,
  );
  expect(seen).toEqual([]);
  expect(await stage.title()).not.toBe("ran");
  expect(stage.url()).toBe(address);
  await expect(stage.locator("iframe")).toHaveAttribute("src", /^blob:.*#page=1$/);
  expect(stage.frames().map((frame) => frame.url())).not.toContainEqual(
    expect.stringContaining(box.url),
  );
  await expect.poll(() => sentBy(host, "stage:shown")).toEqual([{ rel_path: trap }]);
});

test("the series waits while the voice is busy and ends with «Fin de las fotos»", async ({
  context,
  host,
}) => {
  await context.clock.install();
  const stage = await openStage(host);
  host.emit("stage:show", series());
  await expect(stage.getByText("1 / 3")).toBeVisible();
  host.emit("island:state", "speaking");
  host.emit("stage:command", { cmd: "slideshow", on: true });
  await expect(stage.getByRole("status")).toHaveText("Presentación");
  await context.clock.runFor(9_000);
  await expect(stage.getByText("1 / 3")).toBeVisible();

  host.emit("island:state", "idle");
  await host.delivered();
  await context.clock.runFor(4_000);
  await expect(stage.getByText("2 / 3")).toBeVisible();
  await context.clock.runFor(4_000);
  await expect(stage.getByText("3 / 3")).toBeVisible();
  await context.clock.runFor(4_000);
  await expect(stage.getByRole("status")).toHaveText("Fin de las fotos");
  expect(sentBy(host, "stage:state").map((s) => (s as { page: number }).page)).toEqual([0, 1, 2]);
});

test("stage:show to stage:shown for a photo and a PDF page, printed", async ({ host }) => {
  const stage = await openStage(host);
  const cases: [string, Record<string, unknown>][] = [
    ["foto 1200 × 800", viewOf(STAGE_DEMO_FILES.photos[0], "image")],
    ["página de PDF", viewOf(STAGE_DEMO_FILES.pdf, "pdf")],
  ];
  for (const [name, view] of cases) {
    const before = sentBy(host, "stage:shown").length;
    const start = performance.now();
    host.emit("stage:show", view);
    await expect
      .poll(() => sentBy(host, "stage:shown").length, { intervals: [5] })
      .toBe(before + 1);
    console.log(`stage:show → stage:shown, ${name}: ${Math.round(performance.now() - start)} ms`);
  }
  await expect(stage.getByRole("img", { name: "Página 1" })).toBeVisible();
});
