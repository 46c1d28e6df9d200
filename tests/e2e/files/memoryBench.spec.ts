// How the memory pages hold up in Chromium: grouping and showing a document base of 5,000 chunks
// in both designs, and marking a question's words in a hit of 20,000 characters. Printed for the
// record and never asserted: the machine is shared.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { memoryControls } from "../../fakebox/routes/memory";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  // 5,000 chunks in 250 documents of 20.
  for (let d = 0; d < 250; d += 1) memoryControls(box).seedDocument("p-ana", `doc-${d}.md`, 20);
});

test.afterEach(async () => {
  await box.stop();
});

async function open(context: BrowserContext, host: BrowserFakeHost, v3: boolean): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, design]) => {
      window.localStorage.setItem("_mesh_base", base);
      if (design === "1") window.localStorage.setItem("ui_v3", "1");
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, v3 ? "1" : "0"] as const,
  );
  return host.openWindow("main", APP_PAGE);
}

async function timed(page: Page, act: () => Promise<void>, shown: () => Promise<void>) {
  await page.evaluate(() => {
    (window as unknown as { t0: number }).t0 = performance.now();
  });
  await act();
  await shown();
  return page.evaluate(
    () =>
      new Promise<number>((resolve) =>
        requestAnimationFrame(() =>
          resolve(performance.now() - (window as unknown as { t0: number }).t0),
        ),
      ),
  );
}

test("v3: 5,000 chunks grouped and shown; a 20,000-character hit marked", async ({
  context,
  host,
}) => {
  test.setTimeout(180_000);
  const main = await open(context, host, true);
  await main
    .getByRole("navigation", { name: "Navegación" })
    .getByRole("button", { name: /^Memoria/ })
    .click();
  const base = await timed(
    main,
    () => main.getByRole("tab", { name: "Documentos" }).click(),
    // The base is drawn by what is on screen: any of its documents shown means it is shown.
    () => expect(main.getByText(/^doc-\d+\.md$/).first()).toBeVisible({ timeout: 60_000 }),
  );
  const long = Array.from({ length: 2000 }, (_, i) => (i % 7 === 0 ? "renta " : "palabra "))
    .join("")
    .slice(0, 20_000);
  box.route("POST", "rag/query", () => ({
    body: {
      results: [
        {
          id: "c-1",
          document: long,
          distance: 0.4,
          passes_threshold: true,
          metadata: { title: "largo" },
        },
      ],
    },
  }));
  const ask = main.getByRole("textbox", { name: "Pregúntale a tus documentos" });
  await ask.fill("¿cuánto es la renta?");
  const marked = await timed(
    main,
    () => ask.press("Enter"),
    () => expect(main.locator("mark").first()).toBeVisible({ timeout: 60_000 }),
  );
  const marks = await main.locator("mark").count();
  console.log(
    `memory bench · v3 · 5,000 chunks grouped and shown in ${Math.round(base)} ms · 20,000-character hit with ${marks} marks in ${Math.round(marked)} ms`,
  );
});

test("classic: the first 200 of 5,000 chunks grouped and shown", async ({ context, host }) => {
  test.setTimeout(180_000);
  const main = await open(context, host, false);
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: /^Memoria/ })
    .click();
  const sections = main.getByRole("navigation", { name: "Secciones de Memoria" });
  const shown = await timed(
    main,
    () => sections.getByRole("button", { name: /^Base de Conocimiento/ }).click(),
    () => expect(main.getByText(/^200 chunks · /)).toBeVisible({ timeout: 60_000 }),
  );
  console.log(`memory bench · classic · 200 chunks grouped and shown in ${Math.round(shown)} ms`);
});
