// Dictation into the v3 chat in Chromium with a fake microphone that speaks a WAV made by espeak-ng
// and sox: what reaches the box's transcription, the text put into the input, and the two ways it
// goes wrong the user can see (nothing heard, no permission).
import { startFakeBox, type FakeBox } from "../../fakebox";
import { TRANSCRIPT_TEXT, voiceControls } from "../../fakebox/routes/voice";
import { expect, test } from "../fixtures";
import { fakeMicrophoneLaunch, spokenMicrophone } from "../voice/fakeMicrophone";
import { openV3Chat } from "./v3Chat";

// The browser starts with this file as its microphone, so it is made before the browser is.
const { microphone } = spokenMicrophone("dictado", "Recuérdame comprar pan", 2);

test.use(fakeMicrophoneLaunch(microphone, { autoplay: false }));

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("a dictation goes up as webm with Spanish, and its text joins what was typed", async ({
  context,
  host,
  baseURL,
}) => {
  await context.grantPermissions(["microphone"], { origin: new URL(String(baseURL)).origin });
  const main = await openV3Chat(context, host, box);
  const input = main.getByRole("textbox", { name: "Mensaje" });
  await input.fill("Oye,");
  await main.getByRole("button", { name: "Dictar" }).click();
  const stop = main.getByRole("button", { name: "Dejar de dictar" });
  await expect(stop).toBeVisible();
  await main.waitForTimeout(1_500);
  await stop.click();
  await expect(input).toHaveValue(`Oye, ${TRANSCRIPT_TEXT}`);
  // The voice engine's wake word hears the same microphone; its clips are not the dictation's.
  const [sent] = voiceControls(box).transcriptions.filter((t) => t.fileName.startsWith("dictado."));
  expect(sent).toMatchObject({ fileName: "dictado.webm", type: "audio/webm", language: "es" });
  expect(sent.bytes).toBeGreaterThan(0);

  voiceControls(box).transcribeReplies.push({ status: 200, body: { text: "" } });
  await main.getByRole("button", { name: "Dictar" }).click();
  await main.waitForTimeout(500);
  await main.getByRole("button", { name: "Dejar de dictar" }).click();
  await expect(main.getByText("No te entendí; vuelve a intentarlo")).toBeVisible();
  await expect(input).toHaveValue(`Oye, ${TRANSCRIPT_TEXT}`);
});

test("a refused microphone says so and sends nothing", async ({ context, host }) => {
  const main = await openV3Chat(context, host, box);
  await main.getByRole("button", { name: "Dictar" }).click();
  await expect(main.getByText("No tengo permiso del micrófono")).toBeVisible();
  await expect(main.getByRole("button", { name: "Dictar" })).toBeEnabled();
  expect(voiceControls(box).transcriptions).toEqual([]);
});
