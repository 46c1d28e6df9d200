// The classic home screens in the real program, against the fake box: the landing Ana arrives on
// (its heading and the learning pill counting the box's demo run), one spoken turn from a touch on
// its orb, spoken into the suite's sound server, and the dashboard's live health and its question for
// chat.
import { describe, expect, it } from "vitest";
import { chatLine } from "../fakebox/routes/chat";
import { voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { expectHeard, speak, withVoiceWatch } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const PILL = "Te estoy conociendo mejor… ";

/** The count the learning pill shows, or null while it is not there. */
const pillCount = () =>
  program.run<number | null>(
    "main",
    `const pill = [...document.querySelectorAll('[role="status"]')]
      .find((e) => e.textContent.startsWith(${JSON.stringify(PILL)}));
    return pill ? Number(pill.textContent.slice(${PILL.length}).split(" ")[0]) : null;`,
  );

describe("the classic home screens in the real program", () => {
  it("lands Ana on the landing with its heading, and the pill counts the box's learning until it ends", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await signInAna(program);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("h1", "¿En qué te puedo ayudar?") && !!byText("button", "abrir chat");`,
      "the landing's heading",
    );
    const first = await eventually(pillCount, (count) => count !== null, "the learning pill");
    const later = await eventually(
      pillCount,
      (count) => count === null || (first !== null && count > first),
      "a higher count",
    );
    expect(later === null || (first !== null && later > first)).toBe(true);
    await eventually(pillCount, (count) => count === null, "the pill gone once done", 45_000);
    expect(scene.box.requests("GET", "onboarding/identity/deep-progress").length).toBeGreaterThan(
      1,
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("takes one spoken turn from a touch on the orb and shows the answer in the conversation", async () => {
    scene.box.script("POST", "chat/stream", {
      chunks: [
        chatLine({ type: "text", content: "Hoy hace sol " }),
        chatLine({ type: "text", content: "y 24 grados." }),
        chatLine({ type: "done" }),
      ],
      chunkDelayMs: 20,
    });
    await program.run(
      "main",
      `document.querySelector('[role="button"][aria-label="Hablar"]').click(); return true;`,
    );
    await program.waitFor(
      "main",
      `return document.body.textContent.includes("Te escucho · habla con naturalidad");`,
      "listening",
    );
    const played = await speak("question");
    await eventually(
      async () => scene.box.requests("POST", "chat/stream").length,
      (count) => count > 0,
      "the chat request",
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("*", "¿Qué tiempo hace hoy?") &&
        document.body.textContent.includes("Hoy hace sol y 24 grados.");`,
      "the turn in the conversation",
    );
    expect(voiceControls(scene.box).transcriptions).toHaveLength(1);
    expectHeard(voiceControls(scene.box).transcriptions[0], "recording", played);
    expect(scene.box.requests("POST", "chat/stream")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("shows the four tiles and the source badge under Métricas", async () => {
    await program.run("main", `${HELPERS} byText("button", "Métricas").click(); return true;`);
    await program.waitFor(
      "main",
      `${HELPERS} return ["CPU", "Memoria", "GPU", "VRAM"].every((name) =>
          !!document.querySelector('li[aria-label="' + name + '"]')) &&
        !!byText("span", "Host real · linux");`,
      "the tiles and the badge",
    );
    const asked = scene.box.requests("GET", "system/metrics").length;
    await eventually(
      async () => scene.box.requests("GET", "system/metrics").length,
      (count) => count > asked,
      "the next ask",
      15_000,
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("opens the chat with an ask-box question in its field", async () => {
    const question = "¿Qué reuniones tengo esta semana?";
    await program.run(
      "main",
      `${HELPERS}
      const field = document.querySelector('input[aria-label^="Pregúntale algo a tu"]');
      type(field, ${JSON.stringify(`  ${question}  `)});
      await new Promise((resolve) => setTimeout(resolve));
      field.form.requestSubmit();
      return true;`,
    );
    await program.waitFor(
      "main",
      `const input = document.querySelector('textarea[aria-label="Mensaje"]');
      return !!input && input.value === ${JSON.stringify(question)};`,
      "the chat with the question",
    );
    expect(await pageErrors(program)).toEqual([]);
  });
});
