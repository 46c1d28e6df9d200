// Speaking instead of typing in Chromium with a fake microphone that speaks a WAV made by espeak-ng
// and sox: the global dictation's toggles from the fake host with main hidden (no animation frame
// ever fires), the classic chat's voice note with its two alerts, and the voice conversation.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import type { BrowserFakeHost } from "../../fake-host";
import { openClassicChat } from "../chat/classicChat";
import { expect, test } from "../fixtures";
import { fakeMicrophoneLaunch, hideMain, spokenMicrophone } from "./fakeMicrophone";
import { answerAsk } from "../asks";

// The browser starts with this file as its microphone (played in a loop): words, then 3 s of quiet.
const { microphone } = spokenMicrophone("voz", "Recuérdame comprar pan", 3);

// The hotkey comes with no click on the page, as in the program.
test.use(fakeMicrophoneLaunch(microphone, { autoplay: true }));

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const emitted = (host: BrowserFakeHost, event: string) =>
  host
    .callsTo("shell.event.emit")
    .filter((call) => call.args.event === event)
    .map((call) => call.args.payload);

// The wake word hears the same microphone and sends clips of its own ("wake.webm") beside the
// recordings ("recording.webm"), so a walk scripts and counts the recordings only.
const recordings = () =>
  voiceControls(box).transcriptions.filter((t) => t.fileName.startsWith("recording."));

test("two dictation toggles in a hidden main: dictating with a level, thinking, idle, one cleaned paste", async ({
  context,
  host,
  baseURL,
}) => {
  test.setTimeout(60_000);
  const origin = new URL(String(baseURL)).origin;
  await context.grantPermissions(["microphone"], { origin });
  const main = await openClassicChat(context, host, box);
  await hideMain(main);
  voiceControls(box).pathReplies["quick/voice/transcribe"].push({
    status: 200,
    body: { text: "<|channel|>final<|message|>Recuérdame\ncomprar pan" },
  });
  const before = emitted(host, "island:state").length;
  const states = () => emitted(host, "island:state").slice(before);

  host.emit("desktop:dictation-toggle");
  await expect.poll(states, { timeout: 15_000 }).toEqual(["dictating"]);
  await main.waitForTimeout(1_500);
  const levels = emitted(host, "island:amplitude").length;
  host.emit("desktop:dictation-toggle");
  await expect.poll(states, { timeout: 15_000 }).toEqual(["dictating", "thinking", "idle"]);

  expect(levels).toBeGreaterThan(0);
  expect(host.callsTo("desktop_paste_text").map((call) => call.args)).toEqual([
    { text: "Recuérdame comprar pan" },
  ]);
  const [upload] = recordings();
  expect(upload).toMatchObject({ fileName: "recording.webm", type: "audio/webm", language: "es" });
  expect(box.requests("POST", "quick/voice/transcribe")).toHaveLength(1);
});

test.describe("the voice note", () => {
  /** Records for a moment and stops; gives the dialogs the page raised meanwhile. */
  async function voiceNote(main: Page, refused = false): Promise<string[]> {
    await main.getByRole("button", { name: "Grabar mensaje de voz" }).click();
    const card = main.getByRole("alertdialog");
    if (refused) {
      await expect(card).toBeVisible();
    } else {
      const stop = main.getByRole("button", { name: "Detener grabación" });
      await expect(stop).toBeVisible();
      await main.waitForTimeout(1_000);
      await stop.click();
    }
    await expect(main.getByRole("button", { name: "Grabar mensaje de voz" })).toBeEnabled();
    return (await card.count()) > 0 ? [await answerAsk(main, "Entendido")] : [];
  }

  test("sends what the box heard as a message", async ({ context, host, baseURL }) => {
    await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
    const main = await openClassicChat(context, host, box);
    voiceControls(box).engineReplies.recording.push({
      status: 200,
      body: { text: "Recuérdame comprar pan" },
    });
    expect(await voiceNote(main)).toEqual([]);
    await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(1);
    expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
      message: "Recuérdame comprar pan",
    });
    expect(recordings()[0]).toMatchObject({
      fileName: "recording.webm",
      type: "audio/webm",
      language: "es",
    });
  });

  const spoiled = [
    {
      name: "a failed transcription",
      reply: { status: 500, body: { detail: "caído" } },
      alerts: ["Error al transcribir el audio."],
    },
    { name: "an empty text", reply: { status: 200, body: { text: "" } }, alerts: [] },
  ];
  for (const { name, reply, alerts } of spoiled) {
    test(`after ${name} sends nothing and alerts ${JSON.stringify(alerts)}`, async ({
      context,
      host,
      baseURL,
    }) => {
      await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
      const main = await openClassicChat(context, host, box);
      voiceControls(box).engineReplies.recording.push(reply);
      expect(await voiceNote(main)).toEqual(alerts);
      expect(recordings()).toHaveLength(1);
      expect(box.requests("POST", "chat/stream")).toEqual([]);
    });
  }

  test("alerts when the microphone is refused, and sends nothing", async ({ context, host }) => {
    const main = await openClassicChat(context, host, box);
    expect(await voiceNote(main, true)).toEqual([
      "No se pudo acceder al micrófono. Verifica los permisos.",
    ]);
    expect(recordings()).toEqual([]);
  });
});

test("the voice conversation calibrates, listens, sends what it heard with the voice, and ends on Terminar", async ({
  context,
  host,
  baseURL,
}) => {
  test.setTimeout(60_000);
  await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
  const main = await openClassicChat(context, host, box);
  voiceControls(box).engineReplies.recording.push({
    status: 200,
    body: { text: "Recuérdame comprar pan" },
  });
  await main.getByRole("button", { name: "Conversación por voz" }).click();
  const overlay = main.getByRole("dialog", { name: "Conversación por voz" });
  await expect(overlay.getByText("Escuchando...")).toBeVisible({ timeout: 10_000 });
  await expect.poll(() => box.requests("POST", "chat/stream").length, { timeout: 20_000 }).toBe(1);
  expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
    message: "Recuérdame comprar pan",
    voice: "em_santa",
  });
  await expect(overlay.getByText("Recuérdame comprar pan")).toBeVisible();
  // Once the answer has been spoken it listens again and sends the next recording.
  await expect.poll(() => recordings().length, { timeout: 20_000 }).toBe(2);
  await overlay.getByRole("button", { name: "Terminar" }).click();
  await expect(overlay).toBeHidden();
  const uploads = recordings().length;
  await main.waitForTimeout(2_500);
  expect(recordings()).toHaveLength(uploads);
  await expect(main.getByText("Recuérdame comprar pan").first()).toBeVisible();
});
