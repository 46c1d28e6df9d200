// "Mi Hogar" in the classic design against the fake box: a device paired through a bridge that
// starts late, then dimmed and renamed with each change seen over the IoT socket; a dropped socket;
// the time one brightness change takes among 200 cards; and long names kept inside their card.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { light, smartHomeControls } from "../../fakebox/routes/smartHome";
import { expect, test } from "../fixtures";
import { openSignedIn } from "./openIntegrations";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openSmartHome(main: Page) {
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: /^Mi Hogar/ })
    .click();
  return main.getByRole("region", { name: "Mi Hogar" });
}

test("pairs a device through a late bridge, then dims and renames it over the live socket", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  const home = smartHomeControls(box);
  home.devices = home.devices.filter((d) => d.is_virtual);
  home.zigbee = "late";
  home.pairGapMs = 500;
  home.toPair = [light("0x01", "Foco nuevo", "Estudio", { state: "on", brightness: 60 })];
  const main = await openSignedIn(context, host, box, "classic");
  const page = await openSmartHome(main);
  await expect(page.getByText("Live", { exact: true })).toBeVisible();
  await expect(page.getByRole("list", { name: "Cómo emparejar" })).toBeVisible();
  await page.getByRole("button", { name: "Buscar dispositivos" }).click();
  await expect(page.getByRole("heading", { name: "Iniciando el hub…" })).toBeVisible();
  // The bridge comes up on the third check, 9 s after the start; the new bulb then joins.
  const room = page.getByRole("region", { name: "Estudio" });
  await expect(room.getByRole("article", { name: "Foco nuevo" })).toBeVisible({
    timeout: 20_000,
  });
  expect(home.permitJoins[0]).toMatchObject({ enabled: true, duration: 120 });
  await expect(
    page.getByText("1 dispositivo encendido de 1 totales. Brillo promedio 60%."),
  ).toBeVisible();

  const card = room.getByRole("article", { name: "Foco nuevo" });
  await card.getByRole("slider").fill("25");
  await expect(card.getByText("25%")).toBeVisible();
  await expect
    .poll(() => box.requests("POST", "iot/devices/0x01/control").map((r) => r.body))
    .toEqual([{ action: "set_brightness", brightness: 25 }]);

  await card.getByTitle("Click para renombrar").click();
  const name = card.getByLabel("Nombre");
  await name.fill("  Lámpara del estudio ");
  await name.press("Enter");
  await expect(page.getByRole("article", { name: "Lámpara del estudio" })).toBeVisible();
  await expect
    .poll(() => box.requests("PUT", "iot/devices/0x01/assign").map((r) => r.body))
    .toEqual([{ name: "Lámpara del estudio", room: "Estudio", icon: "💡", type: "light" }]);

  // A change made elsewhere arrives over the socket.
  box.pushIot({ type: "device_update", device: { device_id: "0x01", state: "off" } });
  await expect(
    page
      .getByRole("article", { name: "Lámpara del estudio" })
      .getByRole("switch", { name: "Encender" }),
  ).toBeVisible();
  await expect(page.getByText("0 dispositivos encendidos de 1 totales.")).toBeVisible();
});

test("shows the bridge's help when it is missing, and reconnects a dropped socket", async ({
  context,
  host,
}) => {
  const home = smartHomeControls(box);
  home.devices = [];
  home.zigbee = "not_found";
  const main = await openSignedIn(context, host, box, "classic");
  const page = await openSmartHome(main);
  await page.getByRole("button", { name: "Buscar dispositivos" }).click();
  await expect(page.getByRole("heading", { name: "Hub no configurado" })).toBeVisible();
  const help = page.getByRole("note");
  await expect(help.getByText("Zigbee2MQTT no existe")).toBeVisible();
  await help.getByText("Solución técnica").click();
  await expect(help.getByText("docker compose --profile iot up -d zigbee2mqtt")).toBeVisible();

  await expect(page.getByText("Live", { exact: true })).toBeVisible();
  const [socket] = box.iotSockets();
  socket?.drop();
  await expect(page.getByText("Offline", { exact: true })).toBeVisible();
  await expect(page.getByText("Live", { exact: true })).toBeVisible({ timeout: 10_000 });
  expect(box.iotSockets()).toHaveLength(2);
  expect(box.printedLog()).not.toMatch(/token=ey/);
});

test("one brightness change among 200 cards renders quickly", async ({ context, host }) => {
  smartHomeControls(box).devices = Array.from({ length: 200 }, (_, i) =>
    light(`d${i}`, `Foco ${i}`, `Cuarto ${i % 10}`, { state: "on", brightness: 50 }),
  );
  const main = await openSignedIn(context, host, box, "classic");
  const page = await openSmartHome(main);
  // Only the cards near the screen are drawn; the one changed is among them.
  await expect(page.getByRole("article", { name: "Foco 100" })).toBeVisible();
  const times = await main.evaluate(async () => {
    const slider = document.querySelector<HTMLInputElement>(
      'article[aria-label="Foco 100"] input[type="range"]',
    );
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    if (!slider || !setValue) throw new Error("no slider");
    const render: number[] = [];
    const frame: number[] = [];
    for (let i = 0; i < 30; i += 1) {
      const t0 = performance.now();
      setValue.call(slider, String(20 + i));
      // React renders a discrete input event before dispatch returns; the frame then shows it.
      slider.dispatchEvent(new Event("input", { bubbles: true }));
      render.push(performance.now() - t0);
      await new Promise(requestAnimationFrame);
      frame.push(performance.now() - t0);
    }
    return { render, frame };
  });
  const median = (list: number[]) =>
    [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)] ?? 0;
  console.log(
    `Brightness change among 200 cards: render median ${median(times.render).toFixed(2)} ms, ` +
      `max ${Math.max(...times.render).toFixed(2)} ms; to the next frame median ` +
      `${median(times.frame).toFixed(1)} ms`,
  );
  await expect(page.getByRole("article", { name: "Foco 100" }).getByText("49%")).toBeVisible();
  expect(median(times.render)).toBeLessThan(50);
});

for (const width of [1280, 700]) {
  test(`a long name and a long room are cut short inside the card, ${width} px wide`, async ({
    context,
    host,
  }) => {
    const name = "Foco de la lámpara de pie junto al ventanal grande del salón principal";
    const room = "Habitación de invitados del segundo piso, la del fondo del pasillo";
    smartHomeControls(box).devices = [light("largo", name, room)];
    const main = await openSignedIn(context, host, box, "classic");
    const page = await openSmartHome(main);
    await main.setViewportSize({ width, height: 800 });
    const card = page.getByRole("article", { name });
    await expect(card).toBeVisible();
    const boxOf = async (l: ReturnType<typeof card.getByRole>) => {
      const b = await l.boundingBox();
      if (!b) throw new Error("not laid out");
      return b;
    };
    const named = await boxOf(card.getByTitle("Click para renombrar"));
    const chip = await boxOf(card.getByTitle("Click para cambiar habitación"));
    const toggle = await boxOf(card.getByRole("switch"));
    expect(named.x + named.width).toBeLessThanOrEqual(toggle.x);
    expect(chip.x + chip.width).toBeLessThanOrEqual(toggle.x);
  });
}
