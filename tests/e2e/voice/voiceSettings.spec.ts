// The voices and engines settings in Chromium inside the whole program against the fake box: the
// classic "Voz y TTS" with a trial, a Qwen3-TTS download followed to its voices and a saved
// choice; the v3 voice page's recorded sample and preview; and Luis, whom the box refuses.
import type { BrowserContext, Page } from "@playwright/test";
import { preferenceControls, startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import type { BrowserFakeHost } from "../../fake-host";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../chromium";
import { APP_PAGE, expect, test } from "../fixtures";

// The clips play without waiting for a gesture of their own, as they do inside the program.
test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: [...CHROMIUM_ARGS, "--autoplay-policy=no-user-gesture-required"],
  },
});

interface Sounds {
  played: string[];
  ended: string[];
  revoked: string[];
}
type SoundWindow = Window & { velmoraSounds: Sounds };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openSettingsAs(
  context: BrowserContext,
  host: BrowserFakeHost,
  profile: "p-ana" | "p-luis",
  design: "classic" | "v3",
): Promise<Page> {
  const refresh = box.state.issueRefresh(profile, null);
  await context.addInitScript(
    ([base, rt, v3]) => {
      // Every clip started and played to its end, and every object URL given back.
      const sounds: Sounds = { played: [], ended: [], revoked: [] };
      (window as unknown as SoundWindow).velmoraSounds = sounds;
      const revoke = URL.revokeObjectURL.bind(URL);
      URL.revokeObjectURL = (url: string) => {
        sounds.revoked.push(url);
        revoke(url);
      };
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        const src = this.src;
        sounds.played.push(src);
        this.addEventListener("ended", () => sounds.ended.push(src), { once: true });
        return play.call(this);
      };
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      if (v3 === "1") {
        window.localStorage.setItem("ui_v3", "1");
        window.localStorage.setItem("v3_config_sec", "voice");
      }
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, design === "v3" ? "1" : "0"] as const,
  );
  const main = await host.openWindow("main", APP_PAGE);
  if (design === "classic") {
    await main
      .getByRole("complementary", { name: "Barra lateral" })
      .getByRole("button", { name: "Configuración" })
      .click();
    await main
      .getByRole("navigation", { name: "Secciones" })
      .getByRole("button", { name: /^Voz/ })
      .click();
    await expect(main.getByRole("heading", { name: "Voz y TTS" })).toBeVisible();
  } else {
    await main
      .getByRole("navigation", { name: "Navegación" })
      .getByRole("button", { name: /^Configuración/ })
      .click();
    await expect(main.getByRole("heading", { name: "Micrófono" })).toBeVisible();
  }
  return main;
}

const sounds = (page: Page) =>
  page.evaluate(() => (window as unknown as SoundWindow).velmoraSounds);

/** Waits for `count` clips to have played to their end, each from a `blob:` URL given back. */
async function expectPlayedAndFreed(page: Page, count: number) {
  // A recorded sample lasts a few seconds.
  await expect.poll(async () => (await sounds(page)).ended.length, { timeout: 20_000 }).toBe(count);
  await expect
    .poll(async () => {
      const { played, revoked } = await sounds(page);
      return played.filter((url) => !revoked.includes(url));
    })
    .toEqual([]);
  const { played, ended } = await sounds(page);
  expect(ended).toEqual(played);
  expect(played.every((src) => src.startsWith("blob:"))).toBe(true);
}

test("classic: a trial, Qwen3-TTS downloaded to its voices and a voice saved", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  // The download walks its phases in four seconds, so the first poll after it finds it done.
  voiceControls(box).qwen3.phaseMs = 1_000;
  const main = await openSettingsAs(context, host, "p-ana", "classic");
  await expect(main.getByRole("radio", { name: /^Santa/ })).toHaveAttribute("aria-checked", "true");
  await main.getByRole("button", { name: "Probar" }).first().click();
  await expectPlayedAndFreed(main, 1);
  expect(voiceControls(box).texts.at(-1)).toMatchObject({
    text: "Hola, este es mi sistema de voz.",
    voice: "ef_dora",
    engine: "kokoro",
    lang: "es",
  });

  await main.getByRole("radio", { name: /^Qwen3-TTS/ }).click();
  await expect(main.getByRole("button", { name: "Guardar" })).toBeDisabled();
  await main.getByRole("button", { name: "Descargar Qwen3-TTS" }).click();
  await expect(main.getByText("En cola…")).toBeVisible();
  await expect(main.getByRole("radio", { name: /^Velisa/ })).toHaveAttribute(
    "aria-checked",
    "true",
    { timeout: 20_000 },
  );
  await main.getByRole("radio", { name: /^Tomaro/ }).click();
  await main.getByRole("button", { name: "Guardar" }).click();
  await expect(main.getByText("Guardado")).toBeVisible();
  expect(preferenceControls(box).voice).toEqual({ voice_id: "clon_tomaro", tts_engine: "qwen3" });
  await expect(main.getByText("Motor activo: Qwen3-TTS")).toBeVisible();
});

test("v3: a recorded sample and a preview play from blob: URLs, and a voice is chosen", async ({
  context,
  host,
}) => {
  const main = await openSettingsAs(context, host, "p-ana", "v3");
  await expect(main.getByText("Ahora hablo como Santa con Kokoro")).toBeVisible();
  // Chromium here has no capture device.
  await expect(main.getByText("No hay micrófono conectado")).toBeVisible();

  await main.getByRole("button", { name: "Qwen3 · voces mexicanas" }).click();
  await expect(main.getByText("Qwen3 no está descargado")).toBeVisible();
  voiceControls(box).qwen3.installed = true;
  await main.getByRole("button", { name: "Kokoro · rápido" }).click();
  await main.getByRole("button", { name: "Qwen3 · voces mexicanas" }).click();
  const velisa = main.locator(".cf-row").filter({ hasText: "Velisa" });
  await expect(velisa.getByText("Femenina · español · muestra grabada")).toBeVisible();
  await velisa.getByRole("button", { name: "Escuchar" }).click();
  await expectPlayedAndFreed(main, 1);
  expect(preferenceControls(box).samples).toEqual([]);

  await main.getByRole("button", { name: "Kokoro · rápido" }).click();
  const dora = main.locator(".cf-row").filter({ hasText: "Dora" });
  await dora.getByRole("button", { name: "Escuchar" }).click();
  await expectPlayedAndFreed(main, 2);
  expect(preferenceControls(box).samples).toMatchObject([
    {
      path: "voice/preview",
      text: "Hola, soy Velmora. Así sueno con la voz de Dora.",
      voice: "ef_dora",
    },
  ]);
  await dora.getByRole("button", { name: "Elegir" }).click();
  await expect(main.getByText("Ahora hablo como Dora", { exact: true })).toBeVisible();
  await expect.poll(() => preferenceControls(box).voice?.voice_id).toBe("ef_dora");
});

// An owner of the workspace without the administrator's role reaches the settings.
function luisOwnsTheWorkspace() {
  const luis = box.state.profiles.find((p) => p.id === "p-luis");
  if (!luis) throw new Error("no Luis in the demo profiles");
  luis.workspace_role = "owner";
}

test("Luis sees the classic choices off", async ({ context, host }) => {
  luisOwnsTheWorkspace();
  const main = await openSettingsAs(context, host, "p-luis", "classic");
  await expect(
    main.getByText("Solo el administrador puede cambiar la configuración de voz."),
  ).toBeVisible();
  await expect(main.getByRole("radio", { name: /^Dora/ })).toBeDisabled();
  await expect(main.getByRole("radio", { name: /^Qwen3-TTS/ })).toBeDisabled();
  await expect(main.getByRole("button", { name: "Guardar" })).toHaveCount(0);
});

test("the box refuses Luis's v3 choice and the page puts the voice back", async ({
  context,
  host,
}) => {
  luisOwnsTheWorkspace();
  const main = await openSettingsAs(context, host, "p-luis", "v3");
  const alex = main.locator(".cf-row").filter({ hasText: "Alex" });
  await alex.getByRole("button", { name: "Elegir" }).click();
  await expect(
    main.getByText("No pude cambiarla: Solo el administrador cambia la voz"),
  ).toBeVisible();
  await expect(
    main.locator(".cf-row").filter({ hasText: "Santa" }).getByText("En uso"),
  ).toBeVisible();
  expect(preferenceControls(box).voice).toEqual({ voice_id: "em_santa", tts_engine: "kokoro" });
});
