// Global dictation in the real program, signed in as Ana on the classic chat. Xvfb has no capture
// device, so the main page's microphone is an oscillator whose gain the test switches; the
// dictation hotkey is typed on the display twice, so the host's own grab, bridge, island window,
// clipboard and key presses carry it, and the text lands in the chat's "Mensaje", which holds the
// keyboard.
import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { voiceControls } from "../fakebox/routes/voice";
import type { FakeBox } from "../fakebox/server";
import { startProgram, type Program } from "./driver";
import { withStandInMicrophone } from "./microphone";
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
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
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
  it("types what was dictated into the focused chat: dictating, thinking, idle on the island, one m4a upload in Spanish", async () => {
    program = await startProgram(DRIVER, withStandInMicrophone(profile.environment()));
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor("main", `return !!${MESSAGE};`, "the chat");
    if (!(await program.run<boolean>("main", "return window.__velmoraCanRecord;"))) {
      console.log("this web view's MediaRecorder refuses to record: no dictation to check");
      return;
    }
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

    await program.run("main", "window.__velmoraTone(true); return true;");
    await pressDictation();
    await program.waitFor(
      "island",
      `return window.__realIslandEvents.some((e) => e.event === "island:state" && e.payload === "dictating");`,
      "the island dictating",
    );
    await sleep(1_500);
    await pressDictation();
    await program.run("main", "window.__velmoraTone(false); return true;");
    await program.waitFor(
      "main",
      `return ${MESSAGE}.value === "Recuérdame comprar pan";`,
      "the dictated text in Mensaje",
      20_000,
    );

    const states = (await islandStates()).filter((state, i, all) => state !== all[i - 1]);
    expect(states.slice(states.indexOf("dictating"))).toEqual(["dictating", "thinking", "idle"]);
    // The wake word listens on the same microphone and may send a clip of the tone of its own.
    const dictated = voiceControls(box).transcriptions.filter(
      (t) => !t.fileName.startsWith("wake."),
    );
    expect(dictated).toHaveLength(1);
    expect(dictated[0]).toMatchObject({
      fileName: "recording.m4a",
      type: "audio/mp4",
      language: "es",
    });
    expect(box.requests("POST", "quick/voice/transcribe")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });
});
