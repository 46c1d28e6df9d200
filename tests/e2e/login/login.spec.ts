import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { detail, startFakeBox, type FakeBox } from "../../fakebox";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type { LoginPageOptions } from "./loginPage";

const HARNESS = fileURLToPath(new URL("./loginPage.tsx", import.meta.url));

type HarnessWindow = Window & {
  velmoraLogin: { mount(options: LoginPageOptions): void; backToKioskCalls(): number };
};

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** Loads the harness with the fake box as the build's default address and collects the console. */
async function openLogin(page: Page, options: LoginPageOptions): Promise<string[]> {
  const console: string[] = [];
  page.on("console", (message) => console.push(message.text()));
  await loadModule(page, HARNESS, "velmoraLogin", { VITE_BOX_URL: box.url });
  await page.evaluate(
    (given) => (window as unknown as HarnessWindow).velmoraLogin.mount(given),
    options,
  );
  return console;
}

const signedInAs = (page: Page) => page.getByTestId("profile");

async function lock(page: Page) {
  await page.getByRole("button", { name: "Bloquear" }).click();
}

test.describe("the classic login page", () => {
  test("signs in with a password, a PIN, and a PIN with the second factor; a trusted device is not asked again", async ({
    host,
  }) => {
    const page = await host.openWindow("main", "/index.html");
    const console = await openLogin(page, { design: "classic" });
    const welcome = page.getByRole("heading", { name: "Bienvenido" });
    await expect(welcome).toBeVisible();

    await page.getByRole("button", { name: /^Ana/ }).click();
    const password = page.getByPlaceholder("Ingresa tu contraseña");
    await password.fill("no-es-esta");
    await password.press("Enter");
    await expect(page.getByRole("alert")).toHaveText("Contraseña incorrecta");
    await expect(password).toHaveValue("");
    await password.fill("admin123");
    await password.press("Enter");
    await expect(signedInAs(page)).toHaveText("Ana");
    expect(box.requests("POST", "auth/login/admin").map((r) => r.body)).toEqual([
      { password: "no-es-esta" },
      { password: "admin123" },
    ]);
    await lock(page);

    await page.getByRole("button", { name: /^Luis/ }).click();
    await expect(page.getByRole("heading", { name: "Saludos, Luis" })).toBeVisible();
    for (const digit of "1299")
      await page.getByRole("button", { name: digit, exact: true }).click();
    await page.getByRole("button", { name: "Entrar" }).click();
    await expect(page.getByRole("alert")).toHaveText("PIN incorrecto");
    await expect(page.getByLabel("PIN")).toHaveValue("");
    await page.getByLabel("PIN").pressSequentially("1234");
    await page.getByLabel("PIN").press("Enter");
    await expect(signedInAs(page)).toHaveText("Luis");
    await lock(page);

    await page.getByRole("button", { name: /^Sofía/ }).click();
    await page.getByLabel("PIN").fill("2222");
    await page.getByRole("button", { name: "Entrar" }).click();
    await expect(page.getByRole("heading", { name: "Sofía" })).toBeVisible();
    const code = page.getByPlaceholder("123 456");
    await code.fill("654321");
    await code.press("Enter");
    await expect(page.getByRole("alert")).toHaveText("Código 2FA incorrecto");
    await expect(code).toHaveValue("");
    await code.fill("123456");
    await page.getByLabel(/Confiar en este navegador durante 30 días/).check();
    await page.getByRole("button", { name: "Continuar" }).click();
    await expect(signedInAs(page)).toHaveText("Sofía");

    // Trusting the device sends the device's own headers, and the next sign-in carries the trust.
    const identity = JSON.parse(
      (await page.evaluate(() => localStorage.getItem("desktop_identity_v1"))) ?? "null",
    ) as { id: string };
    // The trust is asked for after the sign-in shows, so wait for it to reach the box.
    await expect.poll(() => box.requests("POST", "auth/2fa/trust-device").length).toBe(1);
    const [trust] = box.requests("POST", "auth/2fa/trust-device");
    expect(trust.headers).toMatchObject({
      "x-device-id": identity.id,
      "x-device-platform": "desktop",
      "x-device-name": "Velmora Desktop (linux)",
    });
    await lock(page);
    await page.getByRole("button", { name: /^Sofía/ }).click();
    await page.getByLabel("PIN").fill("2222");
    await page.getByRole("button", { name: "Entrar" }).click();
    await expect(signedInAs(page)).toHaveText("Sofía");
    expect(box.requests("POST", "auth/login/2fa-verify")).toHaveLength(2);
    const last = box.requests("POST", "auth/login/pin").at(-1);
    expect(last?.headers["x-device-trust"]).toEqual(expect.any(String));

    // No secret typed on the page ever reached the console.
    const printed = console.join("\n");
    for (const secret of ["admin123", "no-es-esta", "654321"])
      expect(printed).not.toContain(secret);
  });

  test("reads a profile list wrapped in an object, and shows the empty text for anything else", async ({
    page,
  }) => {
    const luis = box.state.profiles.find((p) => p.id === "p-luis");
    if (!luis) throw new Error("the demo data lost Luis");
    box.script(
      "GET",
      "auth/profiles/public",
      { body: { profiles: [box.state.publicProfile(luis)] } },
      { body: { perfiles: [] } },
    );
    await page.goto("/index.html");
    await openLogin(page, { design: "classic" });
    await expect(page.getByRole("button", { name: /^Luis/ })).toBeVisible();
    await page.reload();
    await openLogin(page, { design: "classic" });
    await expect(page.getByText("No hay perfiles configurados")).toBeVisible();
  });
});

test.describe("the v3 login page", () => {
  test("names the owner from the box's status and goes back to the password when the second step has expired", async ({
    page,
  }) => {
    const ana = box.state.profiles.find((p) => p.id === "p-ana");
    if (ana) ana.twoFactor = true;
    // The boot reads the status first; the signed-out frame's own read comes second.
    box.script(
      "GET",
      "auth/status",
      { passthrough: true },
      { body: { initialized: true, owner_name: "  Carmen López " } },
    );
    box.script("POST", "auth/login/2fa-verify", {
      status: 401,
      body: detail.text("Sesión expirada, vuelve a iniciar sesión"),
    });
    await page.goto("/index.html");
    await openLogin(page, { design: "v3", withKiosk: true });
    await expect(page.getByText("Espacio de Carmen · elige tu perfil")).toBeVisible();
    await expect(page.getByRole("button", { name: "Volver con Velmora" })).toBeVisible();

    await page.getByRole("button", { name: /^Ana/ }).click();
    const clave = page.getByLabel("Clave", { exact: true });
    await expect(clave).toBeFocused();
    await clave.fill("admin123");
    await clave.press("Enter");
    await expect(page.getByRole("heading", { name: "Verificación en dos pasos" })).toBeVisible();
    const code = page.getByLabel("Código de 6 dígitos");
    await expect(code).toBeFocused();
    // A code pasted as the authenticator shows it, with its space, still fits the six boxes.
    await code.fill("123 456");
    await expect(code).toHaveValue("123456");
    await page.getByRole("button", { name: "Continuar" }).click();
    await expect(page.getByRole("alert")).toHaveText("Sesión expirada, vuelve a iniciar sesión");
    await expect(clave).toBeVisible();
    await expect(clave).toHaveValue("");
    await expect(page.getByLabel("Código de 6 dígitos")).toHaveCount(0);

    // Back on the list, Escape takes the way back to the kiosk.
    await page.getByRole("button", { name: "Elegir otro perfil" }).click();
    await page.keyboard.press("Escape");
    const calls = await page.evaluate(() =>
      (window as unknown as HarnessWindow).velmoraLogin.backToKioskCalls(),
    );
    expect(calls).toBe(1);
  });

  test("opens on the only profile's PIN without a back button, and says when the box is out of reach", async ({
    page,
  }) => {
    const luis = box.state.profiles.find((p) => p.id === "p-luis");
    if (!luis) throw new Error("the demo data lost Luis");
    box.script("GET", "auth/profiles/public", { body: [box.state.publicProfile(luis)] });
    // Every attempt is cut: Chromium sends a request again by itself on a reused connection.
    box.scriptAlways("POST", "auth/login/pin", { abort: true });
    await page.goto("/index.html");
    await openLogin(page, { design: "v3" });
    const pin = page.getByLabel("PIN de 4 a 6 dígitos");
    await expect(pin).toBeFocused();
    await expect(page.getByText("Luis", { exact: true })).toBeVisible();
    await expect(page.getByRole("button", { name: /Volver con|Elegir otro perfil/ })).toHaveCount(
      0,
    );

    await pin.pressSequentially("1234");
    await pin.press("Enter");
    await expect(page.getByRole("alert")).toHaveText(
      "Sin conexión con tu caja. Revisa tu red y vuelve a intentarlo.",
    );
    await expect(pin).toHaveValue("");
    box.unscript("POST", "auth/login/pin");
    for (const digit of "1234") await page.getByRole("button", { name: `Dígito ${digit}` }).click();
    await page.getByRole("button", { name: "Entrar" }).click();
    await expect(signedInAs(page)).toHaveText("Luis");
  });
});

test.describe("the profile switch dialog", () => {
  async function signInAsAna(page: Page) {
    await page.goto("/index.html");
    await openLogin(page, { design: "classic" });
    await page.getByRole("button", { name: /^Ana/ }).click();
    await page.getByPlaceholder("Ingresa tu contraseña").fill("admin123");
    await page.getByRole("button", { name: "Entrar" }).click();
    await expect(signedInAs(page)).toHaveText("Ana");
  }

  const openDialog = async (page: Page) => {
    await page.getByRole("button", { name: "Cambiar de perfil" }).click();
    await expect(page.getByRole("dialog", { name: "Cambiar perfil" })).toBeVisible();
    // The dialog takes the name of the view it shows, so it is found by its role alone.
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByText("Sesión cifrada · 100% local")).toBeVisible();
    return dialog;
  };

  test("switches to a profile without a PIN at once, and to a PIN profile on its sixth digit", async ({
    page,
  }) => {
    box.state.profiles.push(
      { id: "p-invitado", name: "Invitado", role: "user", workspace_role: "viewer", gender: "n" },
      {
        id: "p-marta",
        name: "Marta",
        role: "user",
        workspace_role: "operator",
        gender: "f",
        pin: "135790",
      },
    );
    await signInAsAna(page);
    let dialog = await openDialog(page);
    await expect(dialog.getByText("4 perfiles disponibles")).toBeVisible();
    await expect(dialog.getByRole("region", { name: "Perfil activo" })).toContainText("Ana");
    await dialog.getByRole("button", { name: /^Invitado/ }).click();
    await expect(dialog).toHaveCount(0);
    await expect(signedInAs(page)).toHaveText("Invitado");
    expect(box.requests("POST", "auth/profiles/p-invitado/switch")).toHaveLength(1);

    dialog = await openDialog(page);
    await dialog.getByRole("button", { name: /^Marta/ }).click();
    await expect(dialog.getByRole("heading", { name: "Ingresa tu PIN" })).toBeVisible();
    await expect(dialog.getByLabel("PIN")).toBeFocused();
    for (const digit of "13579")
      await dialog.getByRole("button", { name: digit, exact: true }).click();
    expect(box.requests("POST", "auth/login/pin")).toHaveLength(0);
    await dialog.getByRole("button", { name: "0", exact: true }).click();
    await expect(signedInAs(page)).toHaveText("Marta");
    expect(box.requests("POST", "auth/login/pin").map((r) => r.body)).toEqual([
      { profile_id: "p-marta", pin: "135790" },
    ]);
  });

  test("stays open and changes nothing when the target asks for the second factor", async ({
    page,
  }) => {
    await signInAsAna(page);
    const issued = box.state.accessIssued.length;
    const dialog = await openDialog(page);
    await dialog.getByRole("button", { name: /^Sofía/ }).click();
    await dialog.getByLabel("PIN").pressSequentially("2222");
    await dialog.getByLabel("PIN").press("Enter");
    await expect(dialog.getByRole("alert")).toHaveText(
      "Este perfil pide verificación en dos pasos: entra desde la pantalla de inicio.",
    );
    await expect(dialog.getByLabel("PIN")).toHaveValue("");
    expect(box.state.accessIssued).toHaveLength(issued);
    await page.keyboard.press("Escape");
    await expect(dialog).toHaveCount(0);
    await expect(signedInAs(page)).toHaveText("Ana");
    // The session still works as Ana's: the next switch list is hers.
    const again = await openDialog(page);
    await expect(again.getByRole("region", { name: "Perfil activo" })).toContainText("Ana");
  });
});
