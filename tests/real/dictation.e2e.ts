// Global dictation in the real program, signed in as Ana on the classic chat. The web view records
// from the suite's sound server, into which the test speaks between the two presses of the
// dictation hotkey typed on the display, so the host's own grab, bridge, island window, clipboard,
// key presses and capture path carry it, and the text lands in the chat's "Mensaje", which holds
// the keyboard.
import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { voiceControls } from "../fakebox/routes/voice";
import type { FakeBox } from "../fakebox/server";
import { startProgram, type Program } from "./driver";
import { expectHeard, speak, withVoiceWatch } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, closeScene, openScene, pageErrors, type Profile } from "./scene";

let box: FakeBox;
let profile: Profile;
let program: Program;

beforeAll(async () => {
  ({ box, profile } = await openScene());
});

afterAll(() => closeScene({ box, profile }, program));

const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const MESSAGE = `document.querySelector('textarea[aria-label="Mensaje"]')`;

/** Types the dictation hotkey; again only when no beep says the first press arrived. */
async function pressDictation(): Promise<void> {
  const beeps = await program.run<number>("main", "return window.__velmoraChimes;");
  xdotool("key", "--clearmodifiers", "ctrl+shift+d");
  await program
    .waitFor("main", `return window.__velmoraChimes > ${beeps};`, "the beep", 10_000)
    .catch(() => xdotool("key", "--clearmodifiers", "ctrl+shift+d"));
}

const islandStates = () =>
  program.run<string[]>(
    "island",
    `return window.__realIslandEvents.filter((e) => e.event === "island:state").map((e) => e.payload);`,
  );

describe("global dictation in the real program", () => {
  it("types what was dictated into the focused chat: dictating, thinking, idle on the island, the whole take uploaded in Spanish", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(profile.environment()));
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor("main", `return !!${MESSAGE};`, "the chat");
    await program.run(
      "island",
      `window.__realIslandEvents = [];
      window.__VELMORA_EVENTS__.subscribe((event, payload) => window.__realIslandEvents.push({ event, payload }));
      return true;`,
    );
    const mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowfocus", "--sync", mainWindow);
    await program.run("main", `${MESSAGE}.focus(); return true;`);
    voiceControls(box).pathReplies["quick/voice/transcribe"].push({
      status: 200,
      body: { text: "<|channel|>final<|message|>Recuérdame\ncomprar pan" },
    });

    await pressDictation();
    await program.waitFor(
      "island",
      `return window.__realIslandEvents.some((e) => e.event === "island:state" && e.payload === "dictating");`,
      "the island dictating",
    );
    const played = await speak("long");
    await pressDictation();
    await program.waitFor(
      "main",
      `return ${MESSAGE}.value === "Recuérdame comprar pan";`,
      "the dictated text in Mensaje",
      20_000,
    );

    const states = (await islandStates()).filter((state, i, all) => state !== all[i - 1]);
    expect(states.slice(states.indexOf("dictating"))).toEqual(["dictating", "thinking", "idle"]);
    // The wake word listens on the same microphone and may send a clip of the words of its own.
    const dictated = voiceControls(box).transcriptions.filter(
      (t) => !t.fileName.startsWith("wake."),
    );
    expect(dictated).toHaveLength(1);
    expect(dictated[0]).toMatchObject({ language: "es" });
    expectHeard(dictated[0], "recording", played);
    expect(box.requests("POST", "quick/voice/transcribe")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });
});
