// The voice paths in Chromium with a MediaRecorder that refuses to start, as Debian 12's WebKitGTK's
// does ("The MediaRecorder is unsupported on this platform"): every recording then goes up as the
// audio worklet's WAV, and the fake box reads how long it lasts. The fake microphone speaks a WAV
// made by espeak-ng and sox, then 3 s of quiet, in a loop.
import type { Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { openClassicChat } from "../chat/classicChat";
import { openV3Chat } from "../chat/v3Chat";
import { expect, test } from "../fixtures";
import { fakeMicrophoneLaunch, hideMain, spokenMicrophone } from "./fakeMicrophone";

const { spoken, microphone } = spokenMicrophone("pcm", "¿Qué tiempo hace hoy?", 3);
const speechSeconds = Number(execFileSync("soxi", ["-D", spoken], { encoding: "utf8" }));

test.use(fakeMicrophoneLaunch(microphone, { autoplay: true }));

/** WebKitGTK's recorder: no type supported, and a start that throws. */
function refusingRecorder() {
  MediaRecorder.isTypeSupported = () => false;
  MediaRecorder.prototype.start = () => {
    throw new DOMException(
      "The MediaRecorder is unsupported on this platform",
      "NotSupportedError",
    );
  };
}

/** A web view whose audio worklet cannot load a module. */
function noWorklet() {
  AudioWorklet.prototype.addModule = () => Promise.reject(new DOMException("no", "AbortError"));
}

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
  await context.addInitScript(refusingRecorder);
});

test.afterEach(async () => {
  await box.stop();
});

const uploads = (stem: string) =>
  voiceControls(box).transcriptions.filter((t) => t.fileName.startsWith(`${stem}.`));

test("the talk hotkey in a hidden main sends a WAV as long as the speech and the silence that ended it", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const main = await openClassicChat(context, host, box);
  await hideMain(main);
  host.emit("desktop:hotkey-mic");
  await expect.poll(() => uploads("recording").length, { timeout: 30_000 }).toBe(1);
  const [upload] = uploads("recording");
  expect(upload).toMatchObject({ fileName: "recording.wav", type: "audio/wav", language: "es" });
  // 16 kHz 16-bit mono: two bytes a sample after the 44-byte header.
  expect(upload.bytes).toBe(44 + 2 * Math.round((upload.seconds ?? 0) * 16_000));
  // The recording runs from the chime to 1.5 s of quiet after the speech, wherever in the loop the
  // hotkey fell: never shorter than the quiet that ends it, never longer than a whole loop and it.
  expect(upload.seconds).toBeGreaterThan(1.5);
  expect(upload.seconds).toBeLessThan(speechSeconds + 3 + speechSeconds + 1.5 + 1);
  await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(1);
  expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
    message: "¿Qué tiempo hace hoy?",
  });
});

test("the voice note sends a WAV file as long as the take", async ({ context, host }) => {
  test.setTimeout(60_000);
  const classic = await openClassicChat(context, host, box);
  await classic.getByRole("button", { name: "Grabar mensaje de voz" }).click();
  const stop = classic.getByRole("button", { name: "Detener grabación" });
  await expect(stop).toBeVisible();
  await classic.waitForTimeout(1_500);
  await stop.click();
  await expect.poll(() => uploads("recording").length, { timeout: 15_000 }).toBe(1);
  const [note] = uploads("recording");
  expect(note).toMatchObject({ fileName: "recording.wav", type: "audio/wav" });
  // The take lasts from the click to the stop; the worklet's module loads in between.
  expect(note.seconds).toBeGreaterThan(1);
  expect(note.seconds).toBeLessThan(10);
});

test("the v3 chat's dictation sends a WAV file as long as the take", async ({ context, host }) => {
  test.setTimeout(60_000);
  const v3 = await openV3Chat(context, host, box);
  await v3.getByRole("button", { name: "Dictar" }).click();
  await v3.waitForTimeout(1_500);
  await v3.getByRole("button", { name: "Dejar de dictar" }).click();
  await expect.poll(() => uploads("dictado").length, { timeout: 15_000 }).toBe(1);
  const [dictated] = uploads("dictado");
  expect(dictated).toMatchObject({ fileName: "dictado.wav", type: "audio/wav" });
  expect(dictated.seconds).toBeGreaterThan(1);
  expect(dictated.seconds).toBeLessThan(10);
});

test("the global dictation in a hidden main pastes what the box heard in its WAV", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  const main = await openClassicChat(context, host, box);
  await hideMain(main);
  voiceControls(box).pathReplies["quick/voice/transcribe"].push({
    status: 200,
    body: { text: "Recuérdame comprar pan" },
  });
  host.emit("desktop:dictation-toggle");
  await main.waitForTimeout(2_000);
  host.emit("desktop:dictation-toggle");
  await expect
    .poll(() => host.callsTo("desktop_paste_text").map((call) => call.args), { timeout: 15_000 })
    .toEqual([{ text: "Recuérdame comprar pan" }]);
  const sent = box.requests("POST", "quick/voice/transcribe");
  expect(sent).toHaveLength(1);
  const [upload] = uploads("recording");
  expect(upload).toMatchObject({ fileName: "recording.wav", type: "audio/wav" });
  expect(upload.seconds).toBeGreaterThan(1);
});

function voiceBar(page: Page) {
  return page.evaluate(() =>
    document.querySelector("[data-voice-now]")?.getAttribute("data-voice-now"),
  );
}

test("with no audio worklet a turn ends in its error, sends nothing, and the next hotkey tries again", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  await context.addInitScript(noWorklet);
  const warnings: string[] = [];
  const main = await openClassicChat(context, host, box);
  main.on("console", (message) => {
    if (message.type() === "warning") warnings.push(message.text());
  });
  for (let press = 1; press <= 2; press += 1) {
    host.emit("desktop:hotkey-mic");
    await expect
      .poll(() => warnings.filter((w) => w.includes("No se pudo empezar a grabar")).length, {
        timeout: 15_000,
      })
      .toBe(press);
    await expect.poll(() => voiceBar(main)).not.toBe("listening");
  }
  expect(uploads("recording")).toEqual([]);
});
