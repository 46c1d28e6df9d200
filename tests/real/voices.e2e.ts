// The v3 voice settings in the real program: Ana signs in to the v3 design and opens the voice
// page; the microphone row tells what the web engine reports (the suite's sound server's), a Kokoro
// voice is chosen and saved on the box, and a preview plays from a `blob:` URL that is given back.
import { describe, expect, it } from "vitest";
import { preferenceControls } from "../fakebox";
import { startProgram, type Program } from "./driver";
import { signInAnaV3 } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

// A voice row's enabled button, found by the row's own name.
const VOICE_ROWS = `
  const rowButton = (voice, label) => {
    const row = [...document.querySelectorAll(".cf-row")]
      .find((r) => r.querySelector(".cf-row-t")?.textContent === voice);
    return row && [...row.querySelectorAll("button")].find((b) => b.textContent === label && !b.disabled);
  };
`;

async function signInV3(): Promise<void> {
  await program.waitFor("main", "return document.readyState === 'complete';", "the page loaded");
  await program.run(
    "main",
    `localStorage.setItem("ui_v3", "1"); localStorage.setItem("v3_config_sec", "voice"); setTimeout(() => location.reload());`,
  );
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("button", "Iniciar sesión");`,
    "the v3 kiosk's sign-in",
  );
  await signInAnaV3(program);
}

describe("the voice settings in the real program", () => {
  it("shows the microphone as the web engine reports it on the v3 voice page", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInV3();
    const settings = `byText('[aria-label="Navegación"] button', "Configuración")`;
    await program.waitFor("main", `${HELPERS} return !!${settings};`, "the v3 shell");
    await program.run("main", `${HELPERS} ${settings}.click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("span", "Ahora hablo como Santa con Kokoro");`,
      "the voice card",
    );
    const microphone = await program.run<string>(
      "main",
      `const card = [...document.querySelectorAll("section")].find((s) => s.querySelector("h3")?.textContent === "Micrófono");
      return card?.querySelector(".cf-row")?.textContent ?? "";`,
    );
    // The sound server offers one input, "Microfono"; its name shows once the page may read it.
    expect(microphone).toMatch(/^Micrófono/);
    expect(microphone).not.toContain("No hay micrófono conectado");
    expect(await pageErrors(program)).toEqual([]);
  });

  it("chooses a Kokoro voice, saved on the box, and tells who speaks now", async () => {
    await program.waitFor(
      "main",
      `${VOICE_ROWS} return !!rowButton("Dora", "Elegir");`,
      "Dora's Elegir",
    );
    await program.run("main", `${VOICE_ROWS} rowButton("Dora", "Elegir").click();`);
    await eventually(
      async () => scene.box.requests("PUT", "settings/voice").map((r) => r.body),
      (bodies) => bodies.length === 1,
      "the voice put",
    );
    expect(preferenceControls(scene.box).voice).toEqual({
      voice_id: "ef_dora",
      tts_engine: "kokoro",
    });
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("*", "Ahora hablo como Dora");`,
      "the notice of the new voice",
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("plays Dora's preview from a blob: URL and gives the URL back once it settles", async () => {
    // Every clip's address, and every address given back, from here on.
    await program.run(
      "main",
      `window.__voicePlayed = []; window.__voiceRevoked = [];
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () { window.__voicePlayed.push(this.src); return play.call(this); };
      const revoke = URL.revokeObjectURL.bind(URL);
      URL.revokeObjectURL = (url) => { window.__voiceRevoked.push(url); revoke(url); };`,
    );
    await program.run("main", `${VOICE_ROWS} rowButton("Dora", "Escuchar").click();`);
    const sounds = await eventually(
      () =>
        program.run<{ played: string[]; revoked: string[] }>(
          "main",
          "return { played: window.__voicePlayed, revoked: window.__voiceRevoked };",
        ),
      ({ played, revoked }) => played.length === 1 && revoked.includes(played[0]),
      "the preview played and its URL given back",
    );
    expect(sounds.played[0]).toMatch(/^blob:/);
    expect(preferenceControls(scene.box).samples).toMatchObject([
      {
        path: "voice/preview",
        text: "Hola, soy Velmora. Así sueno con la voz de Dora.",
        voice: "ef_dora",
        engine: "kokoro",
      },
    ]);
    expect(await pageErrors(program)).toEqual([]);
  });
});
