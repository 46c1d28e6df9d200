// The assistant's personality, the look, the notifications and the box's update in both designs,
// and the v3 live metrics, in Chromium inside the whole program against the fake box. The page reads
// the box's updater on its built port; here that address is answered by a fake updater on a free
// port of its own. The metrics walk prints what one live tick costs to draw.
import type { BrowserContext, Page } from "@playwright/test";
import {
  preferenceControls,
  startFakeBox,
  startFakeUpdater,
  updateControls,
  type FakeBox,
  type FakeUpdater,
} from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";
import { acceptAsks } from "../asks";

let box: FakeBox;
let updater: FakeUpdater;
let pageSentCredentials = false;

test.beforeEach(async ({ baseURL, context }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  updater = await startFakeUpdater(box);
  // The built page reads the updater on port 8079 of the box's host; this run's one is elsewhere.
  // The page's own request is checked for credentials before it is passed on without any.
  pageSentCredentials = false;
  await context.route(
    (url) => url.port === "8079" && url.pathname === "/update/status",
    async (route) => {
      const headers = await route.request().allHeaders();
      if (headers.cookie || headers.authorization) pageSentCredentials = true;
      const answer = await fetch(`${updater.url}/update/status`, {
        headers: { Origin: headers.origin ?? "" },
      }).catch(() => null);
      if (!answer) return route.abort("connectionrefused");
      return route.fulfill({
        status: answer.status,
        headers: Object.fromEntries(answer.headers),
        body: Buffer.from(await answer.arrayBuffer()),
      });
    },
  );
});

test.afterEach(async () => {
  await updater.stop();
  await box.stop();
});

async function openAsAna(
  context: BrowserContext,
  host: BrowserFakeHost,
  stored: Record<string, string> = {},
): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, extra]) => {
      if (document.cookie.includes("stored-by-test=1")) return;
      document.cookie = "stored-by-test=1; path=/";
      window.localStorage.setItem("_mesh_base", base);
      for (const [key, value] of Object.entries(extra)) window.localStorage.setItem(key, value);
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, stored] as const,
  );
  return host.openWindow("main", APP_PAGE);
}

test("classic: a tone saved, a colour and a category chosen, an update followed to its banner", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const main = await openAsAna(context, host);
  await acceptAsks(main);
  const sidebar = main.getByRole("complementary", { name: "Barra lateral" });
  await sidebar.getByRole("button", { name: "Configuración" }).click();

  await main.getByRole("button", { name: /^Personalidad/ }).click();
  await main.getByRole("radio", { name: /^Bromista/ }).click();
  await expect(main.getByText("Intensidad", { exact: true })).toBeVisible();
  await main.getByRole("button", { name: "Guardar" }).click();
  await expect(main.getByText("Guardado")).toBeVisible();
  expect(box.state.personality).toMatchObject({ tone: "witty", creativity: 0.9 });

  await main.getByRole("button", { name: /^Apariencia/ }).click();
  await main.getByRole("radio", { name: /^Neutro/ }).click();
  await expect(main.getByText(/^Tema: .* · Los cambios se aplican al instante\.$/)).toBeVisible();
  // The chosen colour reaches the settings' own menu, not only the sidebar.
  const chosen = main.getByRole("button", { name: /^Apariencia/ });
  const colours = () =>
    chosen.evaluate((button) => {
      const probe = document.createElement("span");
      probe.style.color = getComputedStyle(document.documentElement).getPropertyValue("--accent");
      document.body.append(probe);
      const accent = getComputedStyle(probe).color;
      probe.remove();
      return { menu: getComputedStyle(button).backgroundColor, accent };
    });
  await expect
    .poll(async () => {
      const { menu, accent } = await colours();
      return menu === accent ? "accent" : `${menu} is not the accent ${accent}`;
    })
    .toBe("accent");

  await main.getByRole("button", { name: /^Notificaciones/ }).click();
  await main.getByRole("switch", { name: "Casa inteligente" }).click();
  await expect.poll(() => preferenceControls(box).notifications.iot).toBe(true);

  await main.getByRole("button", { name: /^Actualizaciones/ }).click();
  await expect(
    main.getByText("2.4.1 → 2.5.0 · 700 MB (ya descargada) · ~4 min sin IA"),
  ).toBeVisible();
  await main.getByRole("button", { name: "Actualizar ahora" }).click();
  await expect(main.getByText("Respaldando tus datos — paso 1 de 6")).toBeVisible();
  const area = updateControls(box);
  while (area.run?.phase !== "swap") area.advance();
  area.updaterDown = true;
  await expect(
    main.getByText("Actualizando tu IA — esta pantalla se irá sola al terminar"),
  ).toBeVisible();
  area.updaterDown = false;
  area.advance();
  area.advance();
  await main.getByText("Listo — ya estás en la versión 2.5.0.").click();
  await expect(main.getByText("Listo — ya estás en la versión 2.5.0.")).toBeHidden();
  expect(updater.reads).toBeGreaterThan(0);
  expect(pageSentCredentials).toBe(false);
});

test("v3: «Actualizar ahora» shows the run under way and follows it to its end", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  const main = await openAsAna(context, host, { ui_v3: "1", v3_config_sec: "updates" });
  const nav = main.getByRole("navigation", { name: "Navegación" });
  await nav.getByRole("button", { name: /^Configuración/ }).click();
  await expect(
    main.getByText("La 2.5.0 está lista · 734 MB · sin Velmora unos 4 min"),
  ).toBeVisible();
  await main.getByRole("button", { name: "Actualizar ahora" }).click();
  await expect(main.getByText("Empecé a actualizar tu caja")).toBeVisible();
  // "now" is not "tonight": the card tells the run as the updater reads it, never "Programada".
  await expect(main.getByText("Respaldando tus datos — paso 1 de 6 · 2.4.1 → 2.5.0")).toBeVisible();
  await expect(main.getByText("Programada")).toHaveCount(0);
  const area = updateControls(box);
  area.advance();
  await expect(main.getByText(/^Preparando los archivos — paso 2 de 6/)).toBeVisible();
  while (area.run?.phase !== "done") area.advance();
  await expect(main.getByText("Listo — ya estás en la versión 2.5.0.")).toBeVisible();
  await expect(main.getByText("Tu caja está en la 2.5.0")).toBeVisible();
  await expect(main.getByRole("progressbar", { name: "Avance de la actualización" })).toHaveCount(
    0,
  );
});

test("v3: a tone, a colour and a notification, then a minute of live metrics", async ({
  context,
  host,
}) => {
  test.setTimeout(150_000);
  const main = await openAsAna(context, host, { ui_v3: "1", v3_config_sec: "personality" });
  const nav = main.getByRole("navigation", { name: "Navegación" });
  await nav.getByRole("button", { name: /^Configuración/ }).click();
  await main.getByRole("button", { name: "Bromista" }).click();
  await expect.poll(() => box.state.personality.tone).toBe("witty");
  expect(box.state.personality.creativity).toBe(0.6);

  await main.getByRole("button", { name: "Apariencia" }).click();
  await main.getByRole("radio", { name: /Bosque/ }).click();
  expect(await main.evaluate(() => window.localStorage.getItem("v3_color"))).toBe("forest");

  await main.getByRole("button", { name: "Notificaciones" }).click();
  await main.getByRole("switch", { name: "Alarmas" }).click();
  await expect.poll(() => preferenceControls(box).notifications.alarm).toBe(false);

  await nav.getByRole("button", { name: /^Métricas/ }).click();
  await expect(main.getByText("En vivo · cada segundo")).toBeVisible();
  // The GPU's chart comes with the first reading that names the card.
  await expect(main.getByRole("img", { name: "GPU" })).toBeVisible();
  // Time from each live answer to its charts drawn: the tick's parse, render and commit.
  await main.evaluate(() => {
    const record = window as unknown as { tickMs: number[]; answeredAt: number };
    record.tickMs = [];
    const fetch = window.fetch.bind(window);
    window.fetch = async (...args) => {
      const response = await fetch(...args);
      if (String(args[0]).includes("system/metrics")) record.answeredAt = performance.now();
      return response;
    };
    const line = document.querySelector('[aria-label="GPU"] path.mt-line');
    if (!line) throw new Error("no GPU chart");
    new MutationObserver(() => {
      if (record.answeredAt) record.tickMs.push(performance.now() - record.answeredAt);
      record.answeredAt = 0;
    }).observe(line, { attributes: true });
  });
  await expect
    .poll(
      () =>
        main.evaluate(
          () =>
            document.querySelector('[aria-label="GPU"] path.mt-line')?.getAttribute("d")?.split("L")
              .length ?? 0,
        ),
      { timeout: 90_000, intervals: [2000] },
    )
    .toBeGreaterThanOrEqual(58);
  const ticks = await main.evaluate(() => (window as unknown as { tickMs: number[] }).tickMs);
  const sorted = [...ticks].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? NaN;
  console.log(
    `Un tick en vivo (cuatro gráficas de hasta 60 muestras): mediana ${median.toFixed(1)} ms, máximo ${(sorted.at(-1) ?? NaN).toFixed(1)} ms en ${ticks.length} ticks`,
  );
  await main.getByRole("button", { name: "¿Me conviene más memoria?" }).click();
  await expect(main.getByRole("textbox").first()).toHaveValue(
    /^¿Me conviene más memoria\? Ahora uso \d+ %/,
  );
});
