import { loadUiModule } from "../bundle";
import { expect, test } from "../fixtures";

type DesktopModule = typeof import("../../../ui/desktop");
type TestWindow = Window & {
  velmoraDesktop: DesktopModule;
  pageEvents: Array<[string, unknown]>;
  handedOver: unknown[];
};

test("the main window's bridges turn host events, drops and the start-up file into page events", async ({
  host,
}) => {
  host.pendingFile = { path: "C:\\Docs\\informe.pdf", name: "informe.pdf", action: "summarize" };
  const main = await host.openWindow("main", "/index.html");
  await loadUiModule(main, "desktop/index.ts", "velmoraDesktop");
  await main.evaluate(() => {
    const page = window as unknown as TestWindow;
    page.pageEvents = [];
    for (const name of ["read-aloud", "clipboard-assist", "file-intent", "orb-drag-over"]) {
      window.addEventListener(name, (e) => page.pageEvents.push([name, (e as CustomEvent).detail]));
    }
    page.velmoraDesktop.armDesktopBridges();
    page.velmoraDesktop.armDesktopBridges();
  });
  await expect.poll(() => host.callsTo("desktop_take_pending_file").length).toBe(1);
  expect(host.pendingFile).toBeNull();

  host.emit("desktop:read-aloud", "   ");
  host.emit("desktop:read-aloud", "  hola  ");
  host.drag("main", "enter", ["C:\\x\\"]);
  host.drag("main", "drop", ["C:\\x\\"]);
  await host.delivered();

  // The file the program started with waited for the first screen that handles files.
  const handedOver = await main.evaluate(() => {
    const page = window as unknown as TestWindow;
    page.handedOver = [];
    page.velmoraDesktop.onFileIntent((intent) => page.handedOver.push(intent));
    page.velmoraDesktop.onFileIntent((intent) => page.handedOver.push(["second", intent]));
    return page.handedOver;
  });
  expect(handedOver).toEqual([
    { path: "C:\\Docs\\informe.pdf", name: "informe.pdf", action: "summarize" },
  ]);
  expect(await main.evaluate(() => (window as unknown as TestWindow).pageEvents)).toEqual([
    ["read-aloud", { text: "hola" }],
    ["orb-drag-over", { over: true }],
    ["orb-drag-over", { over: false }],
    ["file-intent", { path: "C:\\x\\", name: "archivo", action: "attach" }],
  ]);
});
