import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { makeWavBase64, voiceControls } from "../../fakebox/routes/voice";
import { loadUiModule } from "../bundle";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../chromium";
import { expect, test } from "../fixtures";

type VoicePage = typeof import("../../../ui/voice/testing/voicePage");
type PageWindow = Window & { velmoraVoice: VoicePage };

// Every access token is a JWT, and a JWT's first part always starts with these three characters.
const JWT_START = "eyJ";

// The streamed chunks must play with no user gesture first, as they do inside the program.
test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: [...CHROMIUM_ARGS, "--autoplay-policy=no-user-gesture-required"],
  },
});

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openVoicePage(page: Page): Promise<string[]> {
  const console: string[] = [];
  page.on("console", (message) => console.push(message.text()));
  const polls = box.requests("GET", "silent-mode").length;
  await page.goto("/index.html");
  await loadUiModule(page, "voice/testing/voicePage.tsx", "velmoraVoice");
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([url, access, refresh]) =>
      (window as unknown as PageWindow).velmoraVoice.mount(url, access, refresh),
    [box.url, String(reply.access_token), String(reply.refresh_token)],
  );
  await expect.poll(() => box.requests("GET", "silent-mode").length).toBeGreaterThan(polls);
  return console;
}

const recorded = (page: Page) =>
  page.evaluate(() => (window as unknown as PageWindow).velmoraVoice.recorded);

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

test("an answer's streamed chunks play in order, back to back, and every URL is given back", async ({
  page,
}) => {
  const console = await openVoicePage(page);
  const lengths = [300, 400, 500];
  const chunks = lengths.map((ms) => makeWavBase64(ms));
  // The first chunk starts while the rest of the stream is still arriving.
  const loudest = await page.evaluate(async (texts) => {
    const queue = (window as unknown as PageWindow).velmoraVoice.current();
    let level = 0;
    const sampler = setInterval(() => (level = Math.max(level, queue.getTTSAmplitude())), 20);
    queue.addToQueue(texts[0]);
    await new Promise((resolve) => setTimeout(resolve, 50));
    queue.addToQueue(texts[1]);
    queue.addToQueue(texts[2]);
    await new Promise((resolve) => setTimeout(resolve, 1_500));
    clearInterval(sampler);
    return level;
  }, chunks);
  await expect(page.getByTestId("speech")).toHaveText("quiet", { timeout: 10_000 });
  // The orb's level follows the streamed voice.
  expect(loudest).toBeGreaterThan(0);

  const { clips, created, revoked } = await recorded(page);
  expect(clips.map((clip) => Math.round((clip.duration ?? 0) * 10) / 10)).toEqual([0.3, 0.4, 0.5]);
  expect(clips.every((clip) => clip.src.startsWith("blob:"))).toBe(true);
  expect(clips.map((clip) => clip.src)).toEqual(created);
  expect([...revoked].sort()).toEqual([...created].sort());
  // Each chunk starts after the one before it ended: never two voices at once.
  for (let i = 1; i < clips.length; i += 1) {
    expect(clips[i].called).toBeGreaterThanOrEqual(clips[i - 1].ended ?? Infinity);
  }
  const gaps = clips
    .slice(1)
    .map((clip, i) => (clip.playing ?? clip.called) - (clips[i].ended ?? 0));
  process.stdout.write(
    `speech: gap between streamed chunks median ${median(gaps).toFixed(1)} ms, worst ${Math.max(...gaps).toFixed(1)} ms\n`,
  );
  expect(console.join("\n")).not.toContain(JWT_START);
});

test("a long text is spoken in requests of at most 250 characters, with stop and toggle", async ({
  page,
}) => {
  await openVoicePage(page);
  voiceControls(box).synthClipMs = 300;
  const sentence = (letter: string) => `${letter.repeat(98)}. `;
  const long = ["a", "b", "c", "d", "e", "f"].map(sentence).join("");
  // A streamed chunk first, so the meter exists while the text is spoken.
  await page.evaluate(
    (chunk) => (window as unknown as PageWindow).velmoraVoice.current().addToQueue(chunk),
    makeWavBase64(200),
  );
  await expect(page.getByTestId("speech")).toHaveText("quiet");
  await page.waitForTimeout(300);

  const asked = await page.evaluate(async (text) => {
    const voice = (window as unknown as PageWindow).velmoraVoice;
    const startedAt = performance.now();
    const playing = voice.current().play(text, 1);
    const page = window as unknown as { loudest: number };
    page.loudest = 0;
    const sampler = setInterval(
      () => (page.loudest = Math.max(page.loudest, voice.current().getTTSAmplitude())),
      20,
    );
    void playing.finally(() => clearInterval(sampler));
    return startedAt + performance.timeOrigin;
  }, long);
  await expect.poll(() => voiceControls(box).texts.length).toBe(1);
  const firstRequestMs = voiceControls(box).texts[0].at - asked;
  await expect(page.getByTestId("speech")).toHaveText("quiet", { timeout: 10_000 });
  // Spoken text does not pass the meter: the orb stays still while it plays.
  expect(await page.evaluate(() => (window as unknown as { loudest: number }).loudest)).toBe(0);
  const sent = voiceControls(box).texts.map((record) => record.text.length);
  expect(sent).toEqual([199, 199, 199]);
  process.stdout.write(`speech: play to first synthesis request ${firstRequestMs.toFixed(1)} ms\n`);

  // Asking for the same item again while it speaks stops it; nothing more is requested.
  await page.evaluate((text) => {
    void (window as unknown as PageWindow).velmoraVoice.current().play(text, 2);
  }, long);
  await expect.poll(() => voiceControls(box).texts.length).toBe(4);
  await expect(page.getByTestId("speech")).toHaveText("speaking");
  await page.evaluate((text) => {
    void (window as unknown as PageWindow).velmoraVoice.current().play(text, 2);
  }, long);
  await expect(page.getByTestId("speech")).toHaveText("quiet");
  await page.waitForTimeout(800);
  expect(voiceControls(box).texts).toHaveLength(4);
  const { created, revoked } = await recorded(page);
  expect([...revoked].sort()).toEqual([...created].sort());
});

test("the mute set on one page silences a second page, and silent mode keeps both quiet", async ({
  page,
  context,
}) => {
  await openVoicePage(page);
  const second = await context.newPage();
  await openVoicePage(second);

  await page.evaluate(() => (window as unknown as PageWindow).velmoraVoice.setVoiceMuted(true));
  await expect
    .poll(() =>
      second.evaluate(() => (window as unknown as PageWindow).velmoraVoice.isVoiceMuted()),
    )
    .toBe(true);
  await second.evaluate((chunk) => {
    const queue = (window as unknown as PageWindow).velmoraVoice.current();
    queue.addToQueue(chunk);
    void queue.play("Esto no debe oírse.");
  }, makeWavBase64(200));
  expect((await recorded(second)).clips).toEqual([]);
  expect(voiceControls(box).texts).toEqual([]);

  // With the voice back on, a box in silent mode keeps a freshly opened page quiet all the same.
  await second.evaluate(() => (window as unknown as PageWindow).velmoraVoice.setVoiceMuted(false));
  voiceControls(box).silence = "until_off";
  const third = await context.newPage();
  await openVoicePage(third);
  await third.waitForTimeout(300);
  await third.evaluate((chunk) => {
    const queue = (window as unknown as PageWindow).velmoraVoice.current();
    queue.addToQueue(chunk);
    void queue.play("Tampoco esto.");
  }, makeWavBase64(200));
  await third.waitForTimeout(300);
  expect((await recorded(third)).clips).toEqual([]);
  expect(voiceControls(box).texts).toEqual([]);
});

test("the REM notice plays once per press, and its fallback speaks when the box has none", async ({
  page,
  context,
}) => {
  await openVoicePage(page);
  await page.evaluate(() => (window as unknown as PageWindow).velmoraVoice.initRemNotice());
  await expect.poll(() => box.requests("GET", "rem/audio").length).toBe(1);
  const pressTwice = (target: Page) =>
    target.evaluate(async () => {
      window.dispatchEvent(new Event("rem-blocked"));
      await new Promise((resolve) => setTimeout(resolve, 300));
      window.dispatchEvent(new Event("rem-blocked"));
    });
  await pressTwice(page);
  await expect.poll(async () => (await recorded(page)).clips.length).toBe(1);
  const [notice] = (await recorded(page)).clips;
  expect(notice.src).toMatch(/^blob:/);
  await expect.poll(async () => (await recorded(page)).clips[0].ended).not.toBeNull();
  expect((await recorded(page)).spoken).toEqual([]);

  // A box that prepares no notice: the press speaks the text instead, once.
  voiceControls(box).rem.status = 404;
  const other = await context.newPage();
  await openVoicePage(other);
  await other.evaluate(() => (window as unknown as PageWindow).velmoraVoice.initRemNotice());
  await expect.poll(() => box.requests("GET", "rem/audio").length).toBe(2);
  await pressTwice(other);
  await expect
    .poll(async () => (await recorded(other)).spoken)
    .toEqual(["Estoy en Fase REM, vuelvo en unos minutos."]);
  await other.waitForTimeout(500);
  expect((await recorded(other)).spoken).toHaveLength(1);
  expect((await recorded(other)).clips).toEqual([]);
});
