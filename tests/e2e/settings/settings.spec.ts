// The settings of both designs and the devices tab in Chromium, inside the whole program against the
// fake box: Ana turns two-factor sign-in on with a code of the box's secret, blocks a device, closes
// the other sessions, links a device by QR and deletes her account with her password and a code;
// the v3 page opens on a known section and turns the second factor on with Enter.
import type { BrowserContext, Page } from "@playwright/test";
import { authenticator } from "otplib";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { settingsControls } from "../../fakebox/routes/settings";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";
import { answerAsk } from "../asks";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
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
      // Only the first load: after a reload the test checks what the page itself kept, and a
      // cookie outlives the storage the page clears.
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

/** The code Ana's authenticator app would show now. */
function anasCode(): string {
  const factor = settingsControls(box).secondFactors.get("p-ana");
  if (!factor) throw new Error("Ana has not set up a second factor");
  return authenticator.clone({ epoch: box.clock.now() }).generate(factor.secret);
}

test("classic: two-factor on, a device blocked, other sessions closed, a device linked, the account deleted", async ({
  context,
  host,
}) => {
  // A long path through three screens; each step still waits only for what it shows.
  test.setTimeout(90_000);
  const main = await openAsAna(context, host);
  const sidebar = main.getByRole("complementary", { name: "Barra lateral" });
  await sidebar.getByRole("button", { name: "Configuración" }).click();
  await expect(main.getByRole("heading", { name: "Configuración" })).toBeVisible();
  await expect(main.getByText("2 usuarios adicionales")).toBeVisible();

  await main.getByRole("button", { name: /^Seguridad/ }).click();
  await main.getByRole("button", { name: "Activar 2FA" }).click();
  await expect(main.getByRole("img", { name: "Código QR de 2FA" })).toBeVisible();
  await main.getByLabel("3. Verifica con un código de la app").fill(anasCode());
  await main.getByRole("button", { name: "Verificar" }).click();
  await expect(main.getByText("ACTIVO", { exact: true })).toBeVisible();

  const phone = main.getByRole("listitem", { name: "Teléfono de Luis" });
  await phone.getByRole("button", { name: "Bloquear dispositivo (reversible)" }).click();
  await answerAsk(main, "Bloquear");
  await expect(phone.getByText("Bloqueado", { exact: true })).toBeVisible();
  expect(box.state.blockedDevices.has("dev-telefono")).toBe(true);
  await main.getByRole("button", { name: /^Cerrar las otras \d+ sesion/ }).click();
  await answerAsk(main, "Cerrar sesiones");
  await expect(main.getByRole("button", { name: /^Cerrar las otras/ })).toBeHidden();
  expect(box.requests("POST", "devices/sessions/revoke-others")).toHaveLength(1);

  await sidebar.getByRole("button", { name: "Mi Equipo" }).click();
  await main.getByRole("button", { name: "Vincular Agregar nuevo dispositivo" }).click();
  await main.getByRole("button", { name: "Generar Codigo QR" }).click();
  await expect(main.getByText(/^[45]:\d\d restantes$/)).toBeVisible();
  await expect(main.getByRole("img", { name: "Código QR para vincular" })).toBeVisible();

  await sidebar.getByRole("button", { name: "Configuración" }).click();
  const ownIds = () =>
    main.evaluate(() => ({
      identity: window.localStorage.getItem("desktop_identity_v1"),
      kioskToken: window.sessionStorage.getItem("_kt"),
    }));
  const before = await ownIds();
  await main.getByRole("button", { name: "Borrar mi cuenta" }).click();
  await main.getByLabel(/para confirmar/).fill("ana");
  await main.getByLabel("Contraseña de admin").fill("admin123");
  await main.getByLabel("Código 2FA:").fill(anasCode());
  await main.getByRole("button", { name: "Borrar permanentemente" }).click();

  await expect.poll(() => settingsControls(box).deletedAccounts).toEqual(["p-ana"]);
  // Signed out, the page went back to "/": the box addresses are all it kept.
  await expect(main.getByRole("complementary", { name: "Barra lateral" })).toBeHidden();
  // The kiosk that follows may at once give this desktop a new identity and open a kiosk
  // session of its own; the old ones are gone.
  const fresh = ["desktop_identity_v1", "_kt", "_kt_exp", "_kt_id"];
  // Read in one evaluate that may meet a navigation (the kiosk's own reload): a destroyed
  // context is simply read again on the next poll.
  let after: { identity: string | null; kioskToken: string | null } | null = null;
  const kept = () =>
    main
      .evaluate(() => ({
        local: Object.keys(window.localStorage).sort(),
        session: Object.keys(window.sessionStorage),
        identity: window.localStorage.getItem("desktop_identity_v1"),
        kioskToken: window.sessionStorage.getItem("_kt"),
      }))
      .then(({ local, session, identity, kioskToken }) => {
        after = { identity, kioskToken };
        return {
          local: local.filter((key) => !fresh.includes(key)),
          session: session.filter((key) => !fresh.includes(key)),
        };
      })
      .catch(() => null);
  await expect.poll(kept).toEqual({ local: ["_mesh_base"], session: [] });
  const last = after as { identity: string | null; kioskToken: string | null } | null;
  if (last?.identity) expect(last.identity).not.toBe(before.identity);
  if (last?.kioskToken) expect(last.kioskToken).not.toBe(before.kioskToken);
  expect(host.callsTo("session_clear").length).toBeGreaterThan(0);
});

test("v3: an unknown stored section opens the profile; two-step verification turns on with Enter", async ({
  context,
  host,
}) => {
  const main = await openAsAna(context, host, { ui_v3: "1", v3_config_sec: "no-existe" });
  await main
    .getByRole("navigation", { name: "Navegación" })
    .getByRole("button", { name: /^Configuración/ })
    .click();
  await expect(main.getByText("Tú y tu casa › Perfil")).toBeVisible();
  await expect(main.getByText("Casa", { exact: true })).toBeVisible();

  await main.getByRole("button", { name: "Seguridad y acceso" }).click();
  await expect(main.getByText("Seguridad › Seguridad y acceso")).toBeVisible();
  expect(await main.evaluate(() => window.localStorage.getItem("v3_config_sec"))).toBe("security");
  await expect(main.getByText("Muchas descargas de archivos seguidas")).toBeVisible();
  await main.getByRole("button", { name: "Fui yo" }).click();
  await expect(main.getByText("Listo: lo dejo pasar 24 horas")).toBeVisible();
  await expect(main.getByText("Todo en orden")).toBeVisible();

  await main.getByRole("button", { name: "Activar" }).click();
  const code = main.getByLabel(/Código de 6 dígitos/);
  // The code is worked out before fill() waits, so the box must have made the secret first.
  await expect(code).toBeVisible();
  await code.fill(anasCode());
  await code.press("Enter");
  await expect(main.getByText("Verificación en dos pasos activada")).toBeVisible();
  await expect(
    main.getByText("Guárdalos en un lugar seguro: no te los vuelvo a mostrar."),
  ).toBeVisible();
  await expect(main.getByText("Activada", { exact: true })).toBeVisible();
});
