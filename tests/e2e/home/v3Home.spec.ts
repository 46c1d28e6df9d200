// The v3 home in Chromium, inside the real v3 shell with a scripted voice engine: where the orb and
// its status really sit at a few window heights, and an answer's file cards and links at work.
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { storedText } from "../../fakebox/userFiles";
import type { BrowserFakeHost } from "../../fake-host";
import type { VoiceEngineState } from "../../../ui/voice";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type * as HomePage from "./v3HomePage";

const HARNESS = fileURLToPath(new URL("./v3HomePage.tsx", import.meta.url));
const TITLE_BAR = 44;

type Scene = Window & { velmoraHome: typeof HomePage };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

async function home(host: BrowserFakeHost, height: number): Promise<Page> {
  const page = await host.openWindow("main", "/index.html");
  await page.setViewportSize({ width: 1280, height });
  await loadModule(page, HARNESS, "velmoraHome", { VITE_BOX_URL: box.url });
  await page.evaluate(() => (window as unknown as Scene).velmoraHome.mount());
  await page.getByRole("button", { name: "Entrar como Ana" }).click();
  await expect(page.getByRole("heading", { name: "Aquí estoy, Ana." })).toBeVisible();
  return page;
}

const setVoice = (page: Page, patch: Partial<VoiceEngineState>) =>
  page.evaluate((p) => (window as unknown as Scene).velmoraHome.setVoice(p), patch);

/** Where the orb and the status block sit below the title bar, once they took on the new mood and
 * stopped moving: two equal reads before the new state has rendered would only show the old place. */
async function placement(page: Page, mood: string) {
  const orb = page.getByRole("button", { name: "Hablar con Velmora", exact: true });
  const status = page.getByRole("region", { name: "Estado" });
  await expect(orb).toHaveAttribute("data-mood", mood);
  const read = async () => {
    const [o, s] = [await orb.boundingBox(), await status.boundingBox()];
    return {
      size: Math.round(o?.width ?? -1),
      top: Math.round((o?.y ?? 0) - TITLE_BAR),
      statusTop: Math.round((s?.y ?? 0) - TITLE_BAR),
      mood: await orb.getAttribute("data-mood"),
    };
  };
  let last = await read();
  await expect
    .poll(async () => {
      const now = await read();
      const still = JSON.stringify(now) === JSON.stringify(last);
      last = now;
      return still;
    })
    .toBe(true);
  return last;
}

for (const [height, shift] of [
  [720, 0],
  [920, 90],
  [500, -99],
] as const) {
  test(`the orb and its status at a ${height} px window move by ${shift} px`, async ({ host }) => {
    const page = await home(host, height);
    const states: [Partial<VoiceEngineState>, number, number, string][] = [
      [{ state: "idle" }, 190, 250, ""],
      [{ state: "listening", transcript: "hola" }, 210, 240, "speak"],
      [{ state: "processing", transcript: "hola" }, 140, 214, "busy"],
      [{ state: "speaking", response: "Hola, Ana." }, 110, 150, "speak"],
    ];
    for (const [patch, size, top, mood] of states) {
      await setVoice(page, patch);
      // Still twice in a row can still be the last state's place, before the move has begun.
      await expect
        .poll(() => placement(page, mood))
        .toEqual({
          size,
          top: top + shift,
          statusTop: top + shift + size + 26,
          mood,
        });
    }
  });
}

test("an answer's files download from the box and its links open outside", async ({ host }) => {
  const page = await home(host, 800);
  const path = "Documentos/plan de viaje & notas.txt";
  box.state.userFiles.set(path, storedText("plan de viaje & notas.txt", "Día 1: Oaxaca"));
  await setVoice(page, {
    state: "speaking",
    response: "Te dejé el plan y las fuentes.",
    conversation: [
      { id: "u", role: "user", content: "Arma el plan" },
      {
        id: "a",
        role: "assistant",
        content: "Te dejé el plan y las fuentes.",
        files: [
          { name: "plan de viaje & notas.txt", size: 13, rel_path: path },
          { name: "mapa.pdf", size: 2_500_000, download_url: "files/download/mapa.pdf" },
          { name: "tercero.txt", size: 1, rel_path: "x/tercero.txt" },
        ],
      },
    ],
    artifacts: Array.from({ length: 7 }, (_, i) => ({
      url: `https://sitio${i}.mx/`,
      title: "",
      snippet: "",
      kind: "opened" as const,
      domain: `sitio${i}.mx`,
    })),
  });
  const links = page.getByLabel("Enlaces");
  await expect(links).toContainText("Abrí");
  await expect(links.getByRole("button")).toHaveCount(5);
  await expect(links.getByText("+2")).toBeVisible();
  await expect(page.getByLabel("Archivos")).toHaveCount(0);

  await setVoice(page, { state: "idle" });
  const cards = page.getByLabel("Archivos");
  await expect(cards.getByText("TXT · 1 KB")).toBeVisible();
  await expect(cards.getByText("PDF · 2.4 MB")).toBeVisible();
  await expect(cards.getByText("tercero.txt")).toHaveCount(0);

  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Descargar plan de viaje & notas.txt" }).click();
  expect((await download).suggestedFilename()).toBe("plan de viaje & notas.txt");
  await expect(page.getByText("Descargué «plan de viaje & notas.txt»")).toBeVisible();
  expect(box.requests("GET", "user-files/download").map((r) => r.query)).toEqual([{ path }]);

  const tab = page.context().waitForEvent("page");
  await page.getByRole("button", { name: "Descargar mapa.pdf" }).click();
  const opened = await tab;
  expect(opened.url()).toBe(`${box.url}/api/v1/files/download/mapa.pdf`);
  await opened.close();
  await page.bringToFront();

  await links.getByRole("button", { name: "sitio2.mx" }).click();
  await expect
    .poll(() => host.callsTo("desktop_open_external").map((c) => c.args))
    .toEqual([{ url: "https://sitio2.mx/" }]);

  await page.getByRole("button", { name: "Seguir en el chat" }).click();
  expect(
    await page.evaluate(() => (window as unknown as Scene).velmoraHome.chatsOpened().length),
  ).toBe(1);
});
