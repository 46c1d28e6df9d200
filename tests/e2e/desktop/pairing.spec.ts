// Pairing in the v3 connection screen as a user meets it in Chromium: the host's mesh_up may take
// its whole 38 s while the screen keeps its progress, and a box that was found again lets the
// screen hand over by itself.
import {
  startFakeBox,
  startPairingService,
  type FakeBox,
  type FakePairingService,
} from "../../fakebox";
import { APP_PAGE, expect, test } from "../fixtures";

let lan: FakeBox;
let mesh: FakeBox;
let service: FakePairingService;

test.beforeEach(async ({ baseURL, context }) => {
  const origin = new URL(String(baseURL)).origin;
  [lan, mesh, service] = await Promise.all([
    startFakeBox({ allowedOrigins: [origin] }),
    startFakeBox({ allowedOrigins: [origin] }),
    startPairingService(),
  ]);
  service.codes.set("VLM1-AB12-CD34", {
    api_base: mesh.url,
    lan_api_base: lan.url,
    management_url: "https://gestion.example",
    setup_key: "CLAVE-SECRETA-1",
  });
  // The built page names the hosted pairing service; this one stands in for it.
  await context.route(/^https:\/\/pairing\.velmora\.app\//, async (route) => {
    const url = new URL(route.request().url());
    const response = await route.fetch({ url: `${service.url}${url.pathname}` });
    await route.fulfill({ response });
  });
});

test.afterEach(async () => {
  await Promise.all([lan.stop(), mesh.stop(), service.stop()]);
});

test("a mesh that takes its 38 s keeps the progress on screen, then the box is reached through it", async ({
  context,
  host,
}) => {
  await context.addInitScript(() => window.localStorage.setItem("ui_v3", "1"));
  let release: (value: null) => void = () => undefined;
  host.handle("mesh_up", () => new Promise<null>((resolve) => (release = resolve)));
  lan.setOffline(true);
  const main = await host.openWindow("main", APP_PAGE);
  await expect(main.getByRole("heading", { name: "Conecta tu caja." })).toBeVisible({
    timeout: 15_000,
  });
  const field = main.getByLabel("Código de vinculación: ocho letras o números después de VLM1");
  await expect(field).toBeFocused();
  // From here the page's time is the test's: the mesh call may take the host's whole 38 s.
  await main.clock.install();
  await field.pressSequentially("ab12cd34");
  await field.press("Enter");
  const creating = main.getByRole("heading", { name: "Creando tu conexión privada…" });
  await expect(creating).toBeVisible();
  await expect.poll(() => host.callsTo("mesh_up").length).toBe(1);
  await main.clock.fastForward(38_000);
  await expect(creating).toBeVisible();
  expect(service.claims).toHaveLength(1);

  release(null);
  await expect(main.getByText("Vía conexión privada")).toBeVisible();
  await expect(main.getByRole("heading", { name: "Ahí está tu caja." })).toBeVisible();
  expect(host.callsTo("mesh_up").map((call) => call.args)).toEqual([
    { managementUrl: "https://gestion.example", setupKey: "CLAVE-SECRETA-1" },
  ]);
  const storage = await main.evaluate(() => JSON.stringify({ ...window.localStorage }));
  expect(storage).not.toContain("CLAVE-SECRETA-1");
});

test("a paired box found again: the three checks, then the quiet hand-over", async ({
  context,
  host,
}) => {
  await context.addInitScript(
    ([lanBase, meshBase]) => {
      window.localStorage.setItem("ui_v3", "1");
      window.localStorage.setItem("_lan_base", lanBase);
      window.localStorage.setItem("_mesh_base", meshBase);
    },
    [lan.url, "http://127.0.0.2:9"] as const,
  );
  host.reply("mesh_status", "Management: Disconnected");
  lan.setOffline(true);
  const main = await host.openWindow("main", APP_PAGE);
  const heading = main.getByRole("heading", {
    name: "La conexión privada no arranca desde esta red.",
  });
  await expect(heading).toBeVisible({ timeout: 15_000 });
  const checks = main.getByRole("region", { name: "Lo que revisé" });
  await expect(checks.getByText("¿Esta computadora tiene internet?")).toBeVisible();
  await expect(checks.getByText("Nadie contesta ahí")).toBeVisible();
  await expect(checks.getByText("No arranca: el servicio que la une no contesta")).toBeVisible();
  lan.setOffline(false);
  await main.getByRole("button", { name: "Buscar ahora" }).click();
  await expect(main.getByText("Conexión restablecida · por tu red de casa")).toBeVisible();
  // The quiet check after 2.6 s finds the box and leaves the connection screen.
  await expect(main.getByText(/^Espacio de /)).toBeVisible({ timeout: 10_000 });
});
