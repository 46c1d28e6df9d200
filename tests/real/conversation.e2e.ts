// The hands-free voice in the real program, signed in as Ana on the classic chat, spoken into the
// suite's sound server: conversation mode from its hotkey to the user's goodbye and to seven
// seconds of quiet, and the chat's own voice note and voice conversation overlay. Each turn must
// reach the box as the whole phrase played.
import { describe, expect, it } from "vitest";
import { voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { expectHeard, pressHotkey, speak, uploadsOf, withVoiceWatch, xdotool } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const bar = () => program.run<string[]>("main", "return window.__velmoraBar;");
const chats = () => scene.box.requests("POST", "chat/stream");
const heard = (text: string) =>
  voiceControls(scene.box).engineReplies.recording.push({ status: 200, body: { text } });

/** Waits for one more recording to reach the box than `before`, and gives it. */
async function nextUpload(before: number) {
  await eventually(
    async () => uploadsOf(scene.box, "recording").length,
    (count) => count > before,
    "the recording's upload",
    20_000,
  );
  return uploadsOf(scene.box, "recording")[before];
}

const pressConversation = () => pressHotkey(program, "ctrl+shift+alt+space");

/** The bar's states from its second time listening on, or none before it. */
function fromSecondListening(states: string[]): string[] {
  const first = states.indexOf("listening");
  const second = first < 0 ? -1 : states.indexOf("listening", first + 1);
  return second < 0 ? [] : states.slice(second);
}

describe("conversation mode in the real program", () => {
  it("takes a turn, listens again by itself, and ends at the user's goodbye", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('textarea[aria-label="Mensaje"]');`,
      "the chat",
    );
    const mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowfocus", "--sync", mainWindow);
    await program.run("main", "window.__velmoraBar = []; return true;");
    const before = uploadsOf(scene.box, "recording").length;
    heard("¿Qué tiempo hace hoy?");
    heard("Gracias, adiós.");

    await pressConversation();
    await program.waitFor("main", `return window.__velmoraBar.includes("listening");`, "listening");
    const first = await speak("question");
    expectHeard(await nextUpload(before), "recording", first);
    // The answer spoken, the microphone opens again with no press.
    await eventually(
      bar,
      (states) => fromSecondListening(states).length > 0,
      "listening again",
      30_000,
    );
    const second = await speak("question");
    expectHeard(await nextUpload(before + 1), "recording", second);
    await eventually(
      bar,
      (states) => {
        const last = fromSecondListening(states);
        return last.includes("speaking") && last.at(-1) === "gone";
      },
      "the goodbye's answer to its end",
      30_000,
    );
    const ended = (await bar()).length;
    // Over: nothing listens any more.
    await sleep(4_000);
    expect((await bar()).slice(ended - 1)).toEqual(["gone"]);
    expect(chats().map((chat) => (chat.body as { message: string }).message)).toEqual([
      "¿Qué tiempo hace hoy?",
      "Gracias, adiós.",
    ]);
    expect(uploadsOf(scene.box, "recording")).toHaveLength(before + 2);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("ends after seven seconds in which the user says nothing, sending nothing", async () => {
    const uploads = uploadsOf(scene.box, "recording").length;
    const asked = chats().length;
    await program.run("main", "window.__velmoraBar = []; return true;");
    await pressConversation();
    await program.waitFor("main", `return window.__velmoraBar.includes("listening");`, "listening");
    const from = Date.now();
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] === "gone";`,
      "the conversation closed",
      20_000,
    );
    const quietMs = Date.now() - from;
    const states = await bar();
    expect(states.filter((state) => state !== "gone" && state !== "idle")).toEqual(["listening"]);
    expect(uploadsOf(scene.box, "recording")).toHaveLength(uploads);
    expect(chats()).toHaveLength(asked);
    console.log(`conversation mode closed ${quietMs} ms after it began listening to a quiet room`);
    expect(await pageErrors(program)).toEqual([]);
  });
});

describe("the classic chat's voice in the real program", () => {
  const click = (label: string) =>
    program.run(
      "main",
      `document.querySelector('button[aria-label="${label}"]').click(); return true;`,
    );

  it("sends a voice note as the message the box heard", async () => {
    const before = uploadsOf(scene.box, "recording").length;
    const asked = chats().length;
    heard("Recuérdame comprar pan");
    await click("Grabar mensaje de voz");
    await program.waitFor(
      "main",
      `return !!document.querySelector('button[aria-label="Detener grabación"]');`,
      "the voice note recording",
    );
    const played = await speak("long");
    await click("Detener grabación");
    const upload = await nextUpload(before);
    expectHeard(upload, "recording", played);
    await eventually(
      async () => chats().length,
      (count) => count > asked,
      "the chat request",
    );
    expect(chats()[asked].body).toMatchObject({ message: "Recuérdame comprar pan" });
    expect(await pageErrors(program)).toEqual([]);
  });

  it("talks through the voice conversation overlay until Terminar", async () => {
    const before = uploadsOf(scene.box, "recording").length;
    const asked = chats().length;
    heard("¿Qué tiempo hace hoy?");
    await click("Conversación por voz");
    await program.waitFor(
      "main",
      `const d = document.querySelector('[role="dialog"][aria-label="Conversación por voz"]');
      return !!d && d.textContent.includes("Escuchando...");`,
      "the overlay listening",
    );
    const played = await speak("question");
    expectHeard(await nextUpload(before), "recording", played);
    await eventually(
      async () => chats().length,
      (count) => count > asked,
      "the chat request",
    );
    expect(chats()[asked].body).toMatchObject({ message: "¿Qué tiempo hace hoy?" });
    await program.waitFor(
      "main",
      `const d = document.querySelector('[role="dialog"][aria-label="Conversación por voz"]');
      return !!d && d.textContent.includes("¿Qué tiempo hace hoy?");`,
      "the heard text in the overlay",
    );
    await program.run("main", `${HELPERS} byText("button", "Terminar").click(); return true;`);
    await program.waitFor(
      "main",
      `return !document.querySelector('[role="dialog"][aria-label="Conversación por voz"]');`,
      "the overlay closed",
    );
    expect(await pageErrors(program)).toEqual([]);
  });
});
