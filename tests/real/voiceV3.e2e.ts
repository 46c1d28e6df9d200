// The v3 design's own ways of speaking in the real program, spoken into the suite's sound server:
// a touch on the v3 kiosk's orb before anyone signs in, and the v3 chat's "Dictar" after Ana has.
// Each recording must reach the box as the whole phrase played.
import { describe, expect, it } from "vitest";
import { voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { expectHeard, speak, withVoiceWatch } from "./microphone";
import { signInAnaV3 } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

/** The uploads of one stem ("recording", "dictado"), the wake word's clips left out. */
const uploads = (stem: string) =>
  voiceControls(scene.box).transcriptions.filter((upload) =>
    upload.fileName.startsWith(`${stem}.`),
  );

async function nextUpload(stem: string, before: number) {
  await eventually(
    async () => uploads(stem).length,
    (count) => count > before,
    `the ${stem} upload`,
    20_000,
  );
  return uploads(stem)[before];
}

const ORB = `document.querySelector('button[aria-label="Hablar"]')`;
/** The orb's width at rest, read before its first touch. */
let idleWidth = "";

describe("the v3 design's voice in the real program", () => {
  it("takes a spoken turn from a touch on the v3 kiosk's orb", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Herramientas rápidas");`,
      "the classic kiosk of a new profile",
    );
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("p", "Espacio de") && !!${ORB};`,
      "the v3 kiosk",
    );
    const before = uploads("recording").length;
    const asked = scene.box.requests("POST", "quick/chat/stream").length;
    // The orb grows and moves while it listens: its size is the page's word that it does.
    idleWidth = await program.run<string>("main", `return ${ORB}.style.width;`);
    await program.run("main", `${ORB}.click(); return true;`);
    await program.waitFor(
      "main",
      `return ${ORB}.style.width !== ${JSON.stringify(idleWidth)};`,
      "the orb listening",
    );
    const played = await speak("question");
    expectHeard(await nextUpload("recording", before), "recording", played);
    await eventually(
      async () => scene.box.requests("POST", "quick/chat/stream").length,
      (count) => count > asked,
      "the kiosk's chat request",
    );
    expect(scene.box.requests("POST", "quick/chat/stream")[asked].body).toMatchObject({
      message: "¿Qué tiempo hace hoy?",
    });
    expect(await pageErrors(program)).toEqual([]);
  });

  it("puts what was dictated with «Dictar» into the v3 chat's message", async () => {
    await program.waitFor(
      "main",
      `return ${ORB}.style.width === ${JSON.stringify(idleWidth)};`,
      "the kiosk's orb at rest after its answer",
    );
    await signInAnaV3(program);
    const assistant = `byText('[aria-label="Navegación"] button', "Asistente")`;
    await program.waitFor("main", `${HELPERS} return !!${assistant};`, "the v3 shell");
    await program.run("main", `${HELPERS} ${assistant}.click();`);
    const input = `document.querySelector('[aria-label="Chat"] textarea[aria-label="Mensaje"]')`;
    await program.waitFor("main", `return !!${input};`, "the v3 chat's input");

    const before = uploads("dictado").length;
    voiceControls(scene.box).transcribeReplies.push({
      status: 200,
      body: { text: "Recuérdame comprar pan" },
    });
    const button = (label: string) => `document.querySelector('button[aria-label="${label}"]')`;
    await program.run("main", `${button("Dictar")}.click(); return true;`);
    await program.waitFor("main", `return !!${button("Dejar de dictar")};`, "dictating");
    const played = await speak("long");
    await program.run("main", `${button("Dejar de dictar")}.click(); return true;`);
    expectHeard(await nextUpload("dictado", before), "dictado", played);
    await program.waitFor(
      "main",
      `return ${input}.value.includes("Recuérdame comprar pan");`,
      "the dictated text in Mensaje",
    );
    expect(await pageErrors(program)).toEqual([]);
  });
});
