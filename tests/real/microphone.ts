// The user's voice in the real-program scenarios. The suite runs beside a private sound server
// (scripts/with-sound-server.sh) whose null sink the web view's microphone hears through WebKitGTK's
// own capture path: a scenario plays a phrase spoken by espeak-ng into the sink when the user speaks,
// and plays nothing when it wants quiet. A script put into every load of main counts the chimes,
// keeps the page's warnings and writes down every state the voice bar shows.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "vitest";
import { voiceControls, type TranscriptionRecord } from "../fakebox/routes/voice";
import type { FakeBox } from "../fakebox/server";
import type { Program } from "./driver";
import { eventually } from "./scene";

export const VOICE_WATCH = `
  window.__velmoraChimes = 0;
  const oscillator = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () { window.__velmoraChimes += 1; return oscillator.call(this); };
  window.__velmoraWarnings = [];
  const warn = console.warn.bind(console);
  console.warn = (...args) => { window.__velmoraWarnings.push(args.map(String).join(" ")); warn(...args); };
  window.__velmoraBar = [];
  const look = () => {
    const bar = document.querySelector("[data-voice-now]");
    const state = bar ? bar.getAttribute("data-voice-now") : "gone";
    if (window.__velmoraBar[window.__velmoraBar.length - 1] !== state) window.__velmoraBar.push(state);
  };
  // The document itself: at its start there is no body to watch yet.
  new MutationObserver(look).observe(document, { subtree: true, childList: true, attributes: true });
  look();
`;

/** The program's environment with the watch put into every load of main from its start. */
export function withVoiceWatch(environment: NodeJS.ProcessEnv): NodeJS.ProcessEnv {
  const folder = environment.HOME ?? tmpdir();
  const path = join(folder, "voice-watch.js");
  writeFileSync(path, VOICE_WATCH);
  return { ...environment, VELMORA_REAL_MAIN_SCRIPT: path };
}

/** The sink the microphone hears and the microphone itself, named by scripts/with-sound-server.sh. */
const SINK = process.env.VELMORA_SOUND_SINK ?? "";
const SOURCE = process.env.VELMORA_SOUND_SOURCE ?? "";

const pactl = (...args: string[]) => execFileSync("pactl", args, { encoding: "utf8" }).trim();

/**
 * Takes the microphone away: the sound server then offers only the sinks' monitors, which WebKitGTK
 * never lists, so the web view has no capture device at all.
 */
export function unplugMicrophone(): void {
  if (!SOURCE) throw new Error("no sound server: run the suite through scripts/run-real-suite.sh");
  const module = pactl("list", "short", "modules")
    .split("\n")
    .find((line) => line.includes("module-remap-source") && line.includes(`source_name=${SOURCE}`));
  if (module) pactl("unload-module", module.split("\t")[0]);
}

/**
 * Cuts the web view's recording streams off at the sound server, as a system that takes the
 * microphone away for another program does: the device stays, the streams it fed are gone.
 */
export function cutMicrophoneStreams(): void {
  for (const line of pactl("list", "short", "source-outputs").split("\n")) {
    // The remapped source's own stream from the sink's monitor is the microphone itself.
    if (line.includes("protocol-native")) {
      execFileSync("pacmd", ["kill-source-output", line.split("\t")[0]]);
    }
  }
}

/** Gives the microphone back as scripts/with-sound-server.sh first made it, the default again. */
export function plugMicrophone(): void {
  const listed = pactl("list", "short", "sources").split("\n");
  if (!listed.some((line) => line.split("\t")[1] === SOURCE)) {
    pactl(
      "load-module",
      "module-remap-source",
      `master=${SINK}.monitor`,
      `source_name=${SOURCE}`,
      "source_properties=device.description=Microfono",
    );
  }
  pactl("set-default-source", SOURCE);
}

export type Phrase = "question" | "call" | "long";

/**
 * What each phrase says and how it is spoken. The call is what the wake and stop words hear: their
 * level detector takes a sound for a voice only after a quarter of a second of unbroken loudness,
 * block by 5 ms block, which espeak-ng's quick, soft speech never keeps up; spoken slowly and
 * compressed, as a voice close to the microphone, it does.
 */
const PHRASES: Record<Phrase, { text: string; speed: number; shape: string[] }> = {
  question: { text: "¿Qué tiempo hace hoy?", speed: 150, shape: ["gain", "-n", "-3"] },
  call: {
    text: "Oye Velmora",
    speed: 80,
    shape: [
      "compand",
      "0.002,0.05",
      "-70,-70,-50,-3,0,-3",
      "0",
      "-90",
      "0.005",
      "gain",
      "-n",
      "-1",
    ],
  },
  long: {
    text: "Recuérdame comprar pan, leche y huevos mañana por la mañana, antes de ir a trabajar.",
    speed: 150,
    shape: ["gain", "-n", "-3"],
  },
};

const spokenFolder = mkdtempSync(join(tmpdir(), "velmora-voz-"));

/**
 * The phrase as a WAV, made once a run with espeak-ng: 48 kHz mono like a headset, with 0.2 s of
 * quiet before it so a sink that wakes up loses none of the words. Gives its path and its length.
 */
function spokenWav(phrase: Phrase): { path: string; seconds: number } {
  const path = join(spokenFolder, `${phrase}.wav`);
  if (!existsSync(path)) {
    const { text, speed, shape } = PHRASES[phrase];
    const raw = join(spokenFolder, `${phrase}-espeak.wav`);
    execFileSync("espeak-ng", ["-v", "es", "-s", String(speed), "-w", raw, text]);
    execFileSync("sox", [
      raw,
      "-r",
      "48000",
      "-c",
      "1",
      "-b",
      "16",
      path,
      ...shape,
      "pad",
      "0.2",
      "0",
    ]);
  }
  return { path, seconds: Number(execFileSync("soxi", ["-D", path], { encoding: "utf8" })) };
}

/**
 * Says the phrase into the microphone: resolves once it has been played, with its length in seconds.
 * No sound server (the suite run without scripts/with-sound-server.sh) fails the scenario.
 */
export function speak(phrase: Phrase = "question"): Promise<number> {
  if (!SINK) throw new Error("no sound server: run the suite through scripts/run-real-suite.sh");
  const { path, seconds } = spokenWav(phrase);
  return new Promise((resolve, reject) => {
    const player = spawn("paplay", [`--device=${SINK}`, path], { stdio: "ignore" });
    player.on("error", reject);
    player.on("exit", (code) =>
      code === 0 ? resolve(seconds) : reject(new Error(`paplay ended with ${code}`)),
    );
  });
}

/**
 * The upload is the fallback's WAV, read by the box to its end, and holds at least the phrase played
 * and at most the phrase, the quiet that ended it and `slackSeconds` more (the wait before the words
 * began and after them); and it is not silent: a good part of the phrase's length is loud.
 */
export function expectHeard(
  upload: TranscriptionRecord | undefined,
  stem: string,
  playedSeconds: number,
  slackSeconds = 8,
): void {
  expect(upload).toMatchObject({ fileName: `${stem}.wav`, type: "audio/wav" });
  expect(upload?.seconds).toBeGreaterThanOrEqual(playedSeconds);
  expect(upload?.seconds).toBeLessThanOrEqual(playedSeconds + slackSeconds);
  expect(upload?.voicedSeconds).toBeGreaterThan(playedSeconds * VOICED_SHARE);
}

/** espeak-ng's words with the pauses between them: loud for well over a third of the phrase. */
const VOICED_SHARE = 0.3;

export const xdotool = (...args: string[]) =>
  execFileSync("xdotool", args, { encoding: "utf8" }).trim();

/** The uploads of one stem ("recording", "wake", "stop"), the wake word's clips left out. */
export const uploadsOf = (box: FakeBox, stem: string) =>
  voiceControls(box).transcriptions.filter((upload) => upload.fileName.startsWith(`${stem}.`));

/**
 * Types a hotkey on the display (xdotool's key names) and gives the moment it was typed. A key typed
 * on a busy display now and then never reaches the program's grab; a user presses again, and so
 * does the test, only when no chime or beep says the first press arrived.
 */
export async function pressHotkey(program: Program, keys: string, limitMs = 10_000) {
  const chimes = await program.run<number>("main", "return window.__velmoraChimes;");
  const at = Date.now();
  xdotool("key", "--clearmodifiers", keys);
  await program
    .waitFor("main", `return window.__velmoraChimes > ${chimes};`, "the chime", limitMs)
    .catch(() => xdotool("key", "--clearmodifiers", keys));
  return at;
}

/**
 * Says one turn through the typed talk hotkey: the question spoken once the bar listens, then quiet.
 * Resolves once the recording reached the box, with the ms from the words' end to the upload; fails
 * when the upload is not the whole phrase.
 */
export async function sayOneTurn(program: Program, box: FakeBox): Promise<number> {
  const uploads = uploadsOf(box, "recording").length;
  await program.run("main", "window.__velmoraBar = []; return true;");
  await pressHotkey(program, "ctrl+shift+space");
  await program
    .waitFor(
      "main",
      `return window.__velmoraBar.includes("listening");`,
      "listening after the hotkey",
    )
    .catch(async (error: unknown) => {
      const page = await program.run(
        "main",
        "return { chimes: window.__velmoraChimes, warnings: window.__velmoraWarnings, bar: window.__velmoraBar, visibility: document.visibilityState };",
      );
      throw new Error(`${String(error)}\nthe page: ${JSON.stringify(page)}`);
    });
  const played = await speak("question");
  const wordsEnd = Date.now();
  await eventually(
    async () => uploadsOf(box, "recording").length,
    (count) => count > uploads,
    "the recording's upload",
    20_000,
  );
  const tookMs = Date.now() - wordsEnd;
  expectHeard(uploadsOf(box, "recording").at(-1), "recording", played);
  return tookMs;
}
