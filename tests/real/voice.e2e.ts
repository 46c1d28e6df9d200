// The voice engine in the real program with its main window hidden, from a profile of its own. The
// web view records from the suite's sound server, into which the test speaks; the window is unmapped
// on the display and the talk hotkey is typed there, so the host's own grab, bridge, web view and
// capture path carry the turn. Prints how long the turn took to reach the box hidden and
// shown, and how late a 200 ms timer runs in the hidden page over a minute; asserts no timing.
import { describe, expect, it } from "vitest";
import { chatLine } from "../fakebox/routes/chat";
import { makeWavBase64, voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { expectHeard, sayOneTurn, speak, uploadsOf, withVoiceWatch, xdotool } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;
let mainWindow = "";

const scene = useScene(() => program);

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const visibility = () => program.run<string>("main", "return document.visibilityState;");
const barStates = () => program.run<string[]>("main", "return window.__velmoraBar;");

/** One spoken turn from the typed hotkey: the question, then quiet; ms from its end to the upload. */
async function spokenTurn(): Promise<number> {
  const chats = scene.box.requests("POST", "chat/stream").length;
  const tookMs = await sayOneTurn(program, scene.box);
  await eventually(
    async () => scene.box.requests("POST", "chat/stream").length,
    (count) => count > chats,
    "the chat request",
  );
  await program.waitFor(
    "main",
    `const s = window.__velmoraBar; return s[s.length - 1] === "gone" && s.includes("speaking");`,
    "the voice bar through the answer to gone",
  );
  // An answer the web view refuses to play still passes through "speaking"; only the page says so.
  const warnings = await program.run<string[]>("main", "return window.__velmoraWarnings;");
  expect(warnings.filter((warning) => warning.includes("no se pudo reproducir"))).toEqual([]);
  return tookMs;
}

describe("the voice engine in the real program", () => {
  it("takes a turn from the talk hotkey with main hidden and shown: the whole question reaches the box, one chat asks for speech", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('textarea[aria-label="Mensaje"]');`,
      "the chat",
    );
    mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(visibility, (state) => state === "hidden", "main hidden");

    const hiddenMs = await spokenTurn();
    // A quiet room until the question: the wake word sent no clip.
    expect(voiceControls(scene.box).transcriptions).toHaveLength(1);
    expect(voiceControls(scene.box).transcriptions[0]).toMatchObject({ language: "es" });
    const chats = scene.box.requests("POST", "chat/stream");
    expect(chats).toHaveLength(1);
    // The assistant's settings are read again at the sign-in, so the request names the profile's voice.
    expect(chats[0].body).toMatchObject({
      message: "¿Qué tiempo hace hoy?",
      voice: scene.box.state.voiceId,
    });
    expect(await barStates()).toEqual(
      expect.arrayContaining(["listening", "processing", "speaking", "gone"]),
    );

    xdotool("windowmap", "--sync", mainWindow);
    await eventually(visibility, (state) => state === "visible", "main shown");
    const shownMs = await spokenTurn();
    expect(uploadsOf(scene.box, "recording")).toHaveLength(2);
    console.log(`from the words' end to the upload: hidden ${hiddenMs} ms, shown ${shownMs} ms`);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("keeps a 200 ms timer going in the hidden page for a minute", async () => {
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(visibility, (state) => state === "hidden", "main hidden");
    await program.run(
      "main",
      `window.__velmoraLate = [];
      const step = (due) => setTimeout(() => {
        window.__velmoraLate.push(performance.now() - due);
        if (window.__velmoraLate.length < 300) step(performance.now() + 200);
      }, 200);
      step(performance.now() + 200);
      return true;`,
    );
    await sleep(61_000);
    const late = await program.run<number[]>("main", "return window.__velmoraLate;");
    const sorted = [...late].sort((a, b) => a - b);
    const at = (q: number) =>
      Math.round(sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN);
    console.log(
      `a 200 ms timer in the hidden page over a minute: ${late.length} runs, late by median ${at(0.5)} ms, ` +
        `p95 ${at(0.95)} ms, most ${at(1)} ms`,
    );
    expect(late.length).toBeGreaterThan(0);
    xdotool("windowmap", "--sync", mainWindow);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("sends the island the level while main is hidden, printed per second", async () => {
    await program.run(
      "island",
      `window.__velmoraLevels = [];
      window.__VELMORA_EVENTS__.subscribe((event) => {
        if (event === "island:amplitude") window.__velmoraLevels.push(performance.now());
      });
      return true;`,
    );
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(visibility, (state) => state === "hidden", "main hidden");
    await spokenTurn();
    const levels = await program.run<number[]>("island", "return window.__velmoraLevels;");
    const seconds = levels.length > 1 ? (levels[levels.length - 1] - levels[0]) / 1000 : 0;
    console.log(
      `the island heard ${levels.length} levels with main hidden` +
        (seconds > 0 ? `, ${(levels.length / seconds).toFixed(1)} per second` : ""),
    );
    expect(levels.length).toBeGreaterThan(0);
    xdotool("windowmap", "--sync", mainWindow);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("wakes on a sound the box hears as its name and stops on one it hears as a stop word, with main hidden", async () => {
    // The wake word and the stop words hear the room's microphone; the box is told what each clip says.
    const clips = (from: number) =>
      voiceControls(scene.box)
        .transcriptions.slice(from)
        .map((upload) => [upload.fileName, upload.type]);
    const from = voiceControls(scene.box).transcriptions.length;
    const chats = scene.box.requests("POST", "chat/stream").length;
    const answerMs = 5_000;
    scene.box.script("POST", "chat/stream", {
      chunks: [
        chatLine({ type: "text", content: "Te cuento algo largo." }),
        chatLine({ type: "audio", content: makeWavBase64(answerMs) }),
      ],
    });
    const { engineReplies } = voiceControls(scene.box);
    engineReplies.wake.push({ status: 200, body: { text: "Oye, Velmora." } });
    engineReplies.stop.push({ status: 200, body: { text: "Para, por favor." } });
    await program.run(
      "main",
      `window.__velmoraBar = []; window.__velmoraPlayed = [];
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () {
        this.addEventListener("ended", () => window.__velmoraPlayed.push("ended"), { once: true });
        return play.call(this);
      };
      return true;`,
    );
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(visibility, (state) => state === "hidden", "main hidden");
    const burst = async () => {
      const played = await speak("call");
      return { played, at: Date.now() };
    };

    const wake = await burst();
    await eventually(
      async () => clips(from).length,
      (count) => count > 0,
      "the wake clip's upload",
      20_000,
    );
    const wakeMs = Date.now() - wake.at;
    await program.waitFor(
      "main",
      `return window.__velmoraBar.includes("listening");`,
      "listening after the wake",
    );
    const turn = await speak("question");
    await program.waitFor(
      "main",
      `return window.__velmoraBar.includes("speaking");`,
      "the answer spoken",
    );
    const stop = await burst();
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s.indexOf("idle") > s.indexOf("speaking");`,
      "idle after the stop word",
    );
    expect(await program.run<string[]>("main", "return window.__velmoraPlayed;")).toEqual([]);
    expect(clips(from)).toEqual([
      ["wake.wav", "audio/wav"],
      ["recording.wav", "audio/wav"],
      ["stop.wav", "audio/wav"],
    ]);
    const [wakeClip, recording, stopClip] = voiceControls(scene.box).transcriptions.slice(from);
    // A clip starts 250 ms into the loud words and ends 600 ms after them, at most 3 s long.
    for (const [clip, stem, played] of [
      [wakeClip, "wake", wake.played],
      [stopClip, "stop", stop.played],
    ] as const) {
      expect(clip).toMatchObject({ fileName: `${stem}.wav` });
      expect(clip.seconds).toBeGreaterThan(0.5);
      expect(clip.seconds).toBeLessThanOrEqual(Math.min(3.2, played + 1));
    }
    expectHeard(recording, "recording", turn);
    expect(scene.box.requests("POST", "chat/stream")).toHaveLength(chats + 1);
    console.log(`from the burst's end to the wake clip's upload, main hidden: ${wakeMs} ms`);
    xdotool("windowmap", "--sync", mainWindow);
    expect(await pageErrors(program)).toEqual([]);
  });
});
