// The wake word in Chromium: a fake microphone that says "oye velmora" and then a question (a WAV made
// by espeak-ng and sox), the fake box hearing the name in the first wake clip, and the turn that
// follows. Debian's Chromium has a recognizer that fails here, so the engine must fall back to the
// level detector by itself; once with main shown, once hidden (visibility "hidden", no animation
// frame ever fires). A scripted recognizer drives the recognizer's path. Prints the wake latency
// (from the last loud block of the phrase to the start chime, on the audio clock); asserts no timing.
import type { Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { expect, test } from "../fixtures";
import { fakeMicrophoneLaunch } from "./fakeMicrophone";
import { openClassicChat } from "../chat/classicChat";

// Played in a loop: 1 s of quiet, the wake phrase, 1.5 s of quiet, a question, 4 s of quiet.
const folder = mkdtempSync(join(tmpdir(), "velmora-despertar-"));
const say = (name: string, text: string) => {
  const path = join(folder, `${name}.wav`);
  execFileSync("espeak-ng", ["-v", "es", "-w", path, text]);
  const even = join(folder, `${name}-48k.wav`);
  execFileSync("sox", [path, "-r", "48000", "-c", "1", "-b", "16", even]);
  return even;
};
const wake = say("oye", "Oye Velmora");
const question = say("pregunta", "¿Qué tiempo hace hoy?");
const quiet = (name: string, seconds: number) => {
  const path = join(folder, `${name}.wav`);
  execFileSync("sox", [
    "-n",
    "-r",
    "48000",
    "-c",
    "1",
    "-b",
    "16",
    path,
    "trim",
    "0",
    String(seconds),
  ]);
  return path;
};
const microphone = join(folder, "microfono.wav");
execFileSync("sox", [
  quiet("antes", 1),
  wake,
  quiet("entre", 1.5),
  question,
  quiet("despues", 4),
  microphone,
]);

test.use(fakeMicrophoneLaunch(microphone, { autoplay: true }));

interface Seen {
  /** Audio times (ms): the last block louder than the level detector's threshold, the last block. */
  lastLoudAt: number | null;
  lastBlockAt: number | null;
  /** The same two when the start chime played. */
  chimes: { lastLoudAt: number | null; lastBlockAt: number | null }[];
  bar: string[];
}

/** Notes the level blocks, the chimes and the voice bar; with `hidden`, the page reads as hidden. */
function watch(hidden: boolean) {
  const seen: Seen = { lastLoudAt: null, lastBlockAt: null, chimes: [], bar: [] };
  (window as unknown as { voiceSeen: Seen }).voiceSeen = seen;
  if (hidden) {
    Object.defineProperty(document, "visibilityState", { get: () => "hidden" });
    Object.defineProperty(document, "hidden", { get: () => true });
    window.requestAnimationFrame = () => 0;
  }
  const look = () => {
    const state = document.querySelector("[data-voice-now]")?.getAttribute("data-voice-now");
    if (seen.bar.at(-1) !== (state ?? "gone")) seen.bar.push(state ?? "gone");
  };
  document.addEventListener("DOMContentLoaded", () =>
    new MutationObserver(look).observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
    }),
  );
  const oscillator = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function (this: AudioContext) {
    seen.chimes.push({ lastLoudAt: seen.lastLoudAt, lastBlockAt: seen.lastBlockAt });
    return oscillator.call(this);
  };
  const Node = AudioWorkletNode;
  window.AudioWorkletNode = class extends Node {
    constructor(context: BaseAudioContext, name: string, options?: AudioWorkletNodeOptions) {
      super(context, name, options);
      this.port.addEventListener(
        "message",
        (event: MessageEvent<{ atMs: number; loudness: number }>) => {
          seen.lastBlockAt = event.data.atMs;
          if (event.data.loudness > 12) seen.lastLoudAt = event.data.atMs;
        },
      );
    }
  };
}

/** A recognizer that hears "oye velmora" once, a moment after its first start, then nothing. */
function scriptedRecognizer() {
  const said = { started: 0, woke: false };
  (window as unknown as { recognizerSaid: typeof said }).recognizerSaid = said;
  class Recognizer {
    continuous = false;
    interimResults = false;
    lang = "";
    maxAlternatives = 1;
    onresult: ((event: unknown) => void) | null = null;
    onerror: ((event: unknown) => void) | null = null;
    onend: (() => void) | null = null;
    private timer = 0;
    start() {
      said.started += 1;
      if (said.woke) return;
      this.timer = window.setTimeout(() => {
        said.woke = true;
        this.onresult?.({
          resultIndex: 0,
          results: [[{ transcript: "oye bel mora" }, { transcript: "Oye, Velmora" }]],
        });
      }, 1_500);
    }
    abort() {
      window.clearTimeout(this.timer);
      window.setTimeout(() => this.onend?.(), 0);
    }
    stop() {
      this.abort();
    }
  }
  Object.assign(window, { SpeechRecognition: Recognizer, webkitSpeechRecognition: Recognizer });
}

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const seenOf = (page: Page) =>
  page.evaluate(() => (window as unknown as { voiceSeen: Seen }).voiceSeen);
const uploadsOf = (stem: string) =>
  voiceControls(box).transcriptions.filter((upload) => upload.fileName.startsWith(`${stem}.`));

for (const hidden of [false, true]) {
  test(`the wake word with main ${hidden ? "hidden" : "shown"}: the recognizer gives way, a wake clip wakes, the turn runs`, async ({
    context,
    host,
    baseURL,
  }) => {
    test.setTimeout(120_000);
    await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
    await context.addInitScript(watch, hidden);
    voiceControls(box).engineReplies.wake.push({ status: 200, body: { text: "Oye, Velmora." } });
    const main = await openClassicChat(context, host, box);

    await expect.poll(() => uploadsOf("recording").length, { timeout: 60_000 }).toBe(1);
    const [clip] = uploadsOf("wake");
    expect(clip).toMatchObject({ fileName: "wake.webm", type: "audio/webm", language: "es" });
    expect(clip.bytes).toBeGreaterThan(400);
    await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(1);
    await expect
      .poll(async () => (await seenOf(main)).bar, { timeout: 30_000 })
      .toEqual(expect.arrayContaining(["listening", "processing", "speaking", "idle"]));

    const seen = await seenOf(main);
    const chime = seen.chimes[0];
    expect(chime).toBeDefined();
    if (chime.lastLoudAt !== null && chime.lastBlockAt !== null) {
      console.log(
        `wake latency with main ${hidden ? "hidden" : "shown"}: ` +
          `${Math.round(chime.lastBlockAt - chime.lastLoudAt)} ms of audio from the phrase's last loud block to the start chime`,
      );
    }
  });
}

test("a recognizer that hears the name wakes the engine without any clip", async ({
  context,
  host,
  baseURL,
}) => {
  test.setTimeout(90_000);
  await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
  await context.addInitScript(watch, false);
  await context.addInitScript(scriptedRecognizer);
  const main = await openClassicChat(context, host, box);

  await expect.poll(() => uploadsOf("recording").length, { timeout: 60_000 }).toBe(1);
  await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(1);
  expect(uploadsOf("wake")).toEqual([]);
  const said = await main.evaluate(
    () => (window as unknown as { recognizerSaid: { started: number } }).recognizerSaid,
  );
  // Once for the wake word, and again for the stop words while the answer is on its way.
  expect(said.started).toBeGreaterThanOrEqual(2);
});
