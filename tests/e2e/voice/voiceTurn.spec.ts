// One spoken turn in Chromium with the main window hidden (visibility "hidden", no animation frame
// ever fires): the talk hotkey from the fake host, a fake microphone that speaks a WAV made by
// espeak-ng and sox, the fake box's transcription and answer, the answer's speech, and what the
// island is told on the way. Prints the end-of-speech delay; asserts no timing.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { expect, test } from "../fixtures";
import { fakeMicrophoneLaunch, spokenMicrophone } from "./fakeMicrophone";
import type { BrowserFakeHost } from "../../fake-host";
import { openClassicChat } from "../chat/classicChat";

// The browser starts with this file as its microphone (played in a loop): a question, then 3 s of
// quiet, more than the 1.5 s that end an utterance.
const { microphone } = spokenMicrophone("turno", "¿Qué tiempo hace hoy?", 3);

// The hotkey comes with no click on the page, as in the program.
test.use(fakeMicrophoneLaunch(microphone, { autoplay: true }));

interface Seen {
  marks: { what: string; at: number }[];
  /** Audio times (ms) of the level blocks: the last one over the speech threshold, the last one. */
  lastSpeechAt: number | null;
  lastBlockAt: number | null;
  /** The same two when the recorder was stopped. */
  stoppedAtBlock: number | null;
  speechBeforeStop: number | null;
  /** Every state the voice bar showed, "gone" while it is not on screen. */
  bar: string[];
}

/**
 * Writes down the chimes, the recorder, the level blocks, the playback and the voice bar, and offers
 * the hide: from then on the page reads as hidden and no animation frame fires.
 */
function watch() {
  const seen: Seen = {
    marks: [],
    lastSpeechAt: null,
    lastBlockAt: null,
    stoppedAtBlock: null,
    speechBeforeStop: null,
    bar: [],
  };
  (window as unknown as { voiceSeen: Seen }).voiceSeen = seen;
  const mark = (what: string) => seen.marks.push({ what, at: performance.now() });
  (window as unknown as { hideMain(): void }).hideMain = () => {
    Object.defineProperty(document, "visibilityState", { get: () => "hidden" });
    Object.defineProperty(document, "hidden", { get: () => true });
    window.requestAnimationFrame = () => 0;
    document.dispatchEvent(new Event("visibilitychange"));
  };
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
    mark("tone");
    return oscillator.call(this);
  };
  const start = MediaRecorder.prototype.start;
  MediaRecorder.prototype.start = function (this: MediaRecorder, ...args) {
    mark("record");
    return start.apply(this, args);
  };
  const stop = MediaRecorder.prototype.stop;
  MediaRecorder.prototype.stop = function (this: MediaRecorder) {
    mark("recorder stop");
    // The utterance's recorder is the first one stopped after the chime; the others are the
    // detectors' clips.
    if (seen.stoppedAtBlock === null && seen.marks.some((m) => m.what === "tone")) {
      seen.stoppedAtBlock = seen.lastBlockAt;
      seen.speechBeforeStop = seen.lastSpeechAt;
    }
    return stop.call(this);
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
    mark("play");
    this.addEventListener("ended", () => mark("played"), { once: true });
    return play.call(this);
  };
  const Node = AudioWorkletNode;
  window.AudioWorkletNode = class extends Node {
    constructor(context: BaseAudioContext, name: string, options?: AudioWorkletNodeOptions) {
      super(context, name, options);
      this.port.addEventListener(
        "message",
        (event: MessageEvent<{ rms: number; atMs: number }>) => {
          seen.lastBlockAt = event.data.atMs;
          if (event.data.rms > 0.025) seen.lastSpeechAt = event.data.atMs;
        },
      );
    }
  };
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
const emitted = (host: BrowserFakeHost, event: string) =>
  host
    .callsTo("shell.event.emit")
    .filter((call) => call.args.event === event)
    .map((call) => call.args.payload);

test("the talk hotkey in a hidden main window: chime, recording, end of speech, upload, answer, speech, idle", async ({
  context,
  host,
  baseURL,
}) => {
  // The first microphone of a page takes a while to open on a loaded machine.
  test.setTimeout(90_000);
  await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
  await context.addInitScript(watch);
  const main = await openClassicChat(context, host, box);
  await main.evaluate(() => (window as unknown as { hideMain(): void }).hideMain());
  host.emit("desktop:hotkey-mic");

  // The wake word listens to the same microphone before and after the turn; its clips are its own.
  const recordings = () =>
    voiceControls(box).transcriptions.filter((upload) => upload.fileName.startsWith("recording."));
  await expect.poll(() => recordings().length, { timeout: 30_000 }).toBe(1);
  const [upload] = recordings();
  expect(upload).toMatchObject({ fileName: "recording.webm", type: "audio/webm", language: "es" });
  expect(upload.bytes).toBeGreaterThan(400);
  await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(1);
  const [chat] = box.requests("POST", "chat/stream");
  expect(chat.body).toMatchObject({ message: "¿Qué tiempo hace hoy?", voice: "em_santa" });
  await expect.poll(async () => (await seenOf(main)).bar.at(-1), { timeout: 20_000 }).toBe("gone");

  const seen = await seenOf(main);
  // After the answer the bar stays a moment, idle, before it fades out.
  expect(seen.bar).toEqual(["gone", "listening", "processing", "speaking", "idle", "gone"]);
  // While the answer comes, the stop words record clips of their own: the turn's order is that of
  // each step's first mark.
  // A detector's clip that was recording when the chime came stops as the turn begins, so each
  // step is looked for after the one before it.
  const marks = seen.marks.map((m) => m.what);
  const steps = ["tone", "record", "recorder stop", "play", "played"];
  let from = 0;
  const found = steps.map((step) => {
    const at = marks.indexOf(step, from);
    if (at >= 0) from = at + 1;
    return at >= 0 ? step : `${step} missing`;
  });
  expect(found).toEqual(steps);

  const states = emitted(host, "island:state").filter((state, i, all) => state !== all[i - 1]);
  expect(states).toEqual(["idle", "listening", "thinking", "speaking", "idle"]);
  expect(host.callsTo("reposition_island")).toHaveLength(2);
  const heard = emitted(host, "island:voz").map((captions) => (captions as { oye: string }).oye);
  expect(heard).toContain("¿Qué tiempo hace hoy?");
  expect(emitted(host, "island:amplitude").length).toBeGreaterThan(0);

  if (seen.speechBeforeStop !== null && seen.stoppedAtBlock !== null) {
    console.log(
      `end of speech in a hidden page: ${Math.round(seen.stoppedAtBlock - seen.speechBeforeStop)} ms ` +
        "of audio from the last block of speech to the recorder's stop (the rule: over 1,500 ms)",
    );
  }
});
