// The box's API keys as Ana tries them in Chromium against the fake box. In v3 she answers the
// waiting approval, makes a key from a preset, copies it once and runs the bash example with it;
// she turns the public route on and off. In the classic settings she makes a key with the expiry
// left empty, reads a key's use and pages its conversations; in a business she edits a role's text
// and a role's folders.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { apiKeyControls, seedApiKeysDemo } from "../../fakebox/routes/apiKeys";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";
import { openIntegrations } from "./openIntegrations";

const run = promisify(execFile);
let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({
    allowedOrigins: [new URL(String(baseURL)).origin],
    useCase: test.info().title.includes("business") ? "business" : "home",
  });
  seedApiKeysDemo(box);
});

test.afterEach(async () => {
  await box.stop();
});

async function openSettings(context: BrowserContext, host: BrowserFakeHost): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh] as const,
  );
  const main = await host.openWindow("main", APP_PAGE);
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: "Configuración" })
    .click();
  await expect(main.getByRole("heading", { name: "Configuración" })).toBeVisible();
  return main;
}

const storedValues = (page: Page) =>
  page.evaluate(() =>
    [window.localStorage, window.sessionStorage].flatMap((s) =>
      Object.keys(s).map((k) => s.getItem(k) ?? ""),
    ),
  );

test("v3: an approval, a key from a preset copied once and used by the bash example, the public route", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  host.reply("desktop_open_external", null);
  const main = await openIntegrations(context, host, box, "v3");
  const tab = main.getByRole("tab", { name: /^API de Velmora/ });
  await expect(tab).toContainText("2 llaves · 1 por aprobar");
  await tab.click();
  const panel = main.getByRole("tabpanel");
  await expect(panel.getByText("1 por aprobar", { exact: true })).toBeVisible();
  await panel.getByRole("button", { name: "Aprobar" }).click();
  await expect(main.getByText("Aprobado: ya se está haciendo")).toBeVisible();
  await expect(panel.getByRole("button", { name: "Aprobar" })).toBeHidden();
  expect(box.requests("POST", "api-keys/confirmations/conf-1/approve")).toHaveLength(1);
  await expect(panel.getByText("Llaves revocadas")).toBeVisible();

  await panel.getByRole("button", { name: "Crear llave" }).click();
  await panel.getByLabel("Para qué programa es").fill("Mi terminal");
  await panel.getByRole("button", { name: "Asistente" }).click();
  await expect(panel.getByRole("button", { name: "Asistente" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await expect(panel.getByText("Podrá conversar y ver tus cosas.")).toBeVisible();
  await panel.getByLabel("Tu clave").fill("admin123");
  await panel.getByRole("button", { name: "Crear llave" }).click();
  await expect(panel.getByText("Cópiala ahora: no la vuelvo a mostrar.")).toBeVisible();
  const made = apiKeyControls(box).keys.find((k) => k.name === "Mi terminal");
  expect(made?.scopes).toEqual(["chat", "tools:read"]);
  const secret = made?.secret ?? "";
  await expect(panel.getByText(secret, { exact: true })).toBeVisible();
  await panel.getByRole("button", { name: "Copiar", exact: true }).click();
  await expect(main.getByText("Copié la llave")).toBeVisible();
  expect(host.clipboard).toBe(secret);
  await panel.getByRole("button", { name: "Ya la guardé" }).click();
  await expect(panel.getByLabel("Llave Mi terminal")).toBeVisible();
  expect(await main.content()).not.toContain(secret);
  expect((await storedValues(main)).some((v) => v.includes(secret))).toBe(false);

  // The bash example, pasted into a shell with the key in VELMORA_KEY, reaches the box.
  await panel.getByRole("tab", { name: "bash", exact: true }).click();
  await panel.getByRole("button", { name: "Copiar el código" }).click();
  await expect(panel.getByRole("button", { name: "Copiar el código" })).toHaveText("Copiado");
  const { stdout } = await run("bash", ["-c", host.clipboard], {
    env: { ...process.env, VELMORA_KEY: secret },
  });
  expect(JSON.parse(stdout)).toMatchObject({ output: apiKeyControls(box).answerText });
  expect(host.clipboard).not.toContain(secret);

  await panel.getByRole("button", { name: "Documentación interactiva" }).click();
  expect(host.callsTo("desktop_open_external").map((c) => c.args.url)).toEqual([
    `${box.url}/velmora/v1/docs`,
  ]);

  const route = panel.getByRole("switch", { name: "Usarla desde internet" });
  await route.click();
  await panel.getByLabel("Tu clave").fill("admin123");
  await panel.getByRole("button", { name: "Encender" }).click();
  await expect(main.getByText("Ya se puede usar desde internet")).toBeVisible();
  await expect(route).toHaveAttribute("aria-checked", "true");
  await expect(panel.getByText(/^Desde internet: https:\/\/ana\.velmora\.test/)).toBeVisible();
  await route.click();
  await panel.getByLabel("Tu clave").fill("admin123");
  await panel.getByRole("button", { name: "Apagar" }).click();
  await expect(main.getByText("Solo desde tu red de casa")).toBeVisible();
  await expect(route).toHaveAttribute("aria-checked", "false");
  expect(box.requests("PUT", "api-keys/exposure").map((r) => r.body)).toEqual([
    { enabled: true, credential: "admin123", totp_code: "" },
    { enabled: false, credential: "admin123", totp_code: "" },
  ]);
});

test("v3: a second-factor code pasted with spaces keeps its six digits, in key creation and the internet switch", async ({
  context,
  host,
}) => {
  const ana = box.state.profiles.find((p) => p.id === "p-ana");
  if (ana) ana.twoFactor = true;
  const main = await openIntegrations(context, host, box, "v3");
  await main.getByRole("tab", { name: /^API de Velmora/ }).click();
  const panel = main.getByRole("tabpanel");
  // Pasted as the authenticator shows it: the browser inserts the whole text at once.
  const paste = async (text: string) => {
    await panel.getByLabel("2FA (si lo tienes)").focus();
    await main.keyboard.insertText(text);
  };

  await panel.getByRole("button", { name: "Crear llave" }).click();
  await panel.getByLabel("Para qué programa es").fill("Con código");
  await panel.getByLabel("Tu clave").fill("admin123");
  await paste("123 456");
  await expect(panel.getByLabel("2FA (si lo tienes)")).toHaveValue("123456");
  await panel.getByRole("button", { name: "Crear llave" }).click();
  await expect(panel.getByText("Cópiala ahora: no la vuelvo a mostrar.")).toBeVisible();
  await panel.getByRole("button", { name: "Ya la guardé" }).click();

  await panel.getByRole("switch", { name: "Usarla desde internet" }).click();
  await panel.getByLabel("Tu clave").fill("admin123");
  await paste("12 34 56 78");
  await expect(panel.getByLabel("2FA (si lo tienes)")).toHaveValue("123456");
  await panel.getByRole("button", { name: "Encender" }).click();
  await expect(main.getByText("Ya se puede usar desde internet")).toBeVisible();
  expect(box.requests("PUT", "api-keys/exposure").map((r) => r.body)).toEqual([
    { enabled: true, credential: "admin123", totp_code: "123456" },
  ]);
});

test("classic: a key with the expiry left empty, a key's use, its conversations by pages", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const main = await openSettings(context, host);
  await main.getByRole("button", { name: /^API de Velmora/ }).click();
  await expect(main.getByText("Esperan tu aprobación")).toBeVisible();
  await expect(main.getByText(/caduca /)).toBeVisible();

  const zapier = main.getByRole("listitem", { name: "Llave Zapier" });
  await zapier.getByRole("button", { name: "Uso" }).click();
  await expect(zapier.getByRole("table", { name: "Uso" })).toContainText(
    "POST /velmora/v1/messages · send_email",
  );
  await zapier.getByRole("button", { name: "Conversaciones (65)" }).click();
  const list = zapier.getByLabel("Conversaciones de Zapier");
  await expect(list.getByRole("listitem")).toHaveCount(30);
  await list.getByRole("button", { name: "Ver más" }).click();
  await expect(list.getByRole("listitem")).toHaveCount(60);
  await list.getByRole("button", { name: "Ver más" }).click();
  await expect(list.getByRole("listitem")).toHaveCount(65);
  await expect(list.getByRole("button", { name: "Ver más" })).toBeHidden();
  await list.getByRole("button", { name: "Borrar todas" }).click();
  await list.getByRole("button", { name: "¿Seguro? Borrar las 65" }).click();
  await expect(zapier.getByRole("button", { name: "Conversaciones", exact: true })).toBeVisible();

  await main.getByRole("button", { name: "Nueva llave" }).click();
  const form = main.getByRole("form", { name: "Nueva llave" });
  await form.getByLabel("Nombre (para qué es)").fill("script de ventas");
  await form.getByLabel("Caduca en (días)").fill("");
  await form.getByRole("checkbox", { name: /^Pedir acciones/ }).check();
  await expect(form.getByText("Podrá: conversar, ver tus cosas, pedir acciones.")).toBeVisible();
  await form.getByRole("checkbox", { name: /^Ver tus cosas/ }).uncheck();
  await expect(form.getByText("Podrá: conversar. No ve nada tuyo.")).toBeVisible();
  await expect(form.getByRole("button", { name: "Crear llave" })).toBeDisabled();
  await form.getByLabel("Tu contraseña (para confirmar)").fill("admin123");
  await form.getByRole("button", { name: "Crear llave" }).click();
  await expect(main.getByText(/^Llave «script de ventas» — /)).toBeVisible();
  expect(box.requests("POST", "api-keys").map((r) => r.body)).toEqual([
    {
      name: "script de ventas",
      scopes: ["chat"],
      trusted_input: true,
      expires_in_days: 365,
      credential: "admin123",
    },
  ]);
  await expect(main.getByRole("listitem", { name: "Llave script de ventas" })).toBeVisible();
  await main.getByRole("button", { name: "Cerrar", exact: true }).click();
  const secret = apiKeyControls(box).keys.find((k) => k.name === "script de ventas")?.secret ?? "";
  await expect(main.getByText(secret)).toBeHidden();
  expect(await main.content()).not.toContain(secret);
});

test("business: a role's text and a role's folders", async ({ context, host }) => {
  test.setTimeout(60_000);
  const main = await openSettings(context, host);
  await main.getByRole("button", { name: /^Modos de conversación/ }).click();
  const cliente = main.getByRole("textbox", { name: "Cliente", exact: true });
  await expect(cliente).toBeVisible();
  await cliente.fill("Saluda a {user_name} y ofrece el catálogo.");
  await main.getByRole("button", { name: "Guardar" }).first().click();
  await expect(main.getByText("Guardado")).toBeVisible();
  expect(box.requests("PUT", "settings/role-preambles").map((r) => r.body)).toEqual([
    { owner: "", operator: "", viewer: "Saluda a {user_name} y ofrece el catálogo." },
  ]);
  await expect(main.getByText("Personalizado")).toBeVisible();
  // The notice goes by itself, so the next one is the file access's own.
  await expect(main.getByText("Guardado")).toBeHidden();

  const viewer = main.getByRole("group", { name: "Cliente" });
  await viewer.getByLabel("Nueva carpeta para Cliente").fill("\\catalogo\\precios\\ ");
  await viewer.getByRole("button", { name: "Añadir" }).click();
  await expect(viewer.getByRole("button", { name: "✓ catalogo/precios/" })).toBeVisible();
  await viewer.getByLabel("Nueva carpeta para Cliente").fill("a/../b");
  await viewer.getByLabel("Nueva carpeta para Cliente").press("Enter");
  await expect(main.getByText(/^Esa carpeta no es válida/)).toBeVisible();
  await main.getByRole("button", { name: "Guardar" }).last().click();
  await expect(main.getByText("Guardado")).toBeVisible();
  const [put] = box.requests("PUT", "settings/file-access").map((r) => r.body) as {
    roles: Record<string, { folders: string[] }>;
  }[];
  expect(put?.roles.viewer?.folders).toEqual(["catalogo", "catalogo/precios"]);
});
