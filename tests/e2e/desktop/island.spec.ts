// The island window beside the signed-in classic main window under the fake host, on Playwright's
// clock: whichever of the two pages loads first, the island ends up showing what main has (its voice
// state, its captions, whether it is away, its accent). Prints the island page's script time per
// second while it shows "Te escucho"; asserts no timing.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { storeSignedIn } from "../chat/v3Chat";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../chromium";
import { APP_PAGE, expect, test } from "../fixtures";

// The hotkey comes with no click on the page, as in the program.
test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: [...CHROMIUM_ARGS, "--autoplay-policy=no-user-gesture-required"],
  },
});

/** A microphone that hears a steady tone: main goes on listening while the test looks. */
function steadyMicrophone() {
  const getUserMedia = async () => {
    const context = new AudioContext();
    const tone = context.createOscillator();
    const gain = context.createGain();
    gain.gain.value = 0.5;
    const out = context.createMediaStreamDestination();
    tone.connect(gain).connect(out);
    tone.start();
    await context.resume();
    return out.stream;
  };
  Object.defineProperty(navigator, "mediaDevices", { value: { getUserMedia } });
}

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** Main counts as minimized from now on; the other windows keep the host's answers. */
function minimizeMain(host: BrowserFakeHost) {
  host.handle("shell.window.is_minimized", (_, window) => window === "main");
}

/** Main signed in, with the page's clock moved on (when it is Playwright's) while it boots. */
async function openMain(host: BrowserFakeHost, context?: BrowserContext): Promise<Page> {
  const main = await host.openWindow("main", APP_PAGE);
  const shell = main.getByRole("button", { name: "Ajustes" });
  await expect
    .poll(
      async () => {
        if (await shell.isVisible()) return true;
        await context?.clock.fastForward(100);
        return false;
      },
      { timeout: 15_000 },
    )
    .toBe(true);
  return main;
}

async function openIsland(host: BrowserFakeHost): Promise<Page> {
  return host.openWindow("island", `${APP_PAGE}#island`);
}

/** Records in every page, from before its own script runs, the last payload of each event. */
async function recordLastEvents(context: BrowserContext) {
  await context.addInitScript(() => {
    const last: Record<string, unknown> = {};
    (window as unknown as { lastEvents: typeof last }).lastEvents = last;
    // The fake host's bridge is put on the page after this script: listen from the moment it is.
    let events: unknown;
    Object.defineProperty(window, "__VELMORA_EVENTS__", {
      configurable: true,
      get: () => events,
      set(value: { subscribe(l: (event: string, payload: unknown) => void): void }) {
        events = value;
        value.subscribe((event, payload) => (last[event] = payload));
      },
    });
  });
}

const lastEvents = (page: Page) =>
  page.evaluate(() => (window as unknown as { lastEvents: Record<string, unknown> }).lastEvents);

/** The last payload main sent under this event name. */
function lastSentByMain(host: BrowserFakeHost, event: string): unknown {
  return host
    .callsTo("shell.event.emit")
    .filter((c) => c.window === "main" && c.args.event === event)
    .at(-1)?.args.payload;
}

/** What main has: its voice state as it last told it, and its theme's accent. */
async function mainHas(main: Page, host: BrowserFakeHost) {
  return {
    state: lastSentByMain(host, "island:state"),
    accent: await main.evaluate(() =>
      getComputedStyle(document.documentElement).getPropertyValue("--accent").trim(),
    ),
  };
}

/** What the island shows: its capsule's text and accent, or nothing. */
async function islandShows(island: Page) {
  return island.evaluate(() => {
    const capsule = document.querySelector<HTMLElement>("[data-island-capsule]");
    return capsule
      ? {
          text: capsule.textContent,
          accent: capsule.parentElement?.style.getPropertyValue("--island-accent") ?? "",
        }
      : null;
  });
}

/**
 * Moves both pages' clock on in half-second jumps: each jump runs every timer due in it once, so the
 * hellos, the visibility checks and the one-second rule run in order without replaying every 33 ms
 * of the level.
 */
async function later(context: BrowserContext, ms: number) {
  for (let left = ms; left > 0; left -= 500) await context.clock.fastForward(Math.min(500, left));
}

/** The talk hotkey, with the page's clock moved on (when it is Playwright's) until main listens. */
async function listen(host: BrowserFakeHost, context?: BrowserContext) {
  host.emit("desktop:hotkey-mic");
  await expect
    .poll(
      async () => {
        if (lastSentByMain(host, "island:state") === "listening") return true;
        await context?.clock.fastForward(100);
        return false;
      },
      { timeout: 15_000 },
    )
    .toBe(true);
}

for (const order of ["main first", "island first"] as const) {
  test(`the island converges with main when ${order === "main first" ? "the island" : "main"} loads 2 s later`, async ({
    context,
    host,
  }) => {
    // The pages boot and open the microphone on a paused clock moved on in steps: slow on a busy machine.
    test.setTimeout(120_000);
    await storeSignedIn(context, box, { darkMode: "false" });
    await recordLastEvents(context);
    await context.addInitScript(steadyMicrophone);
    await context.clock.install();
    minimizeMain(host);

    let main: Page;
    let island: Page;
    if (order === "main first") {
      main = await openMain(host, context);
      await listen(host, context);
      await later(context, 2_000);
      island = await openIsland(host);
    } else {
      island = await openIsland(host);
      await later(context, 2_000);
      main = await openMain(host, context);
      await listen(host, context);
    }
    // The island's hellos and main's one-second rule for a window that went away.
    await later(context, 2_000);
    await host.delivered();

    const has = await mainHas(main, host);
    expect(has.state).toBe("listening");
    await expect
      .poll(() => islandShows(island))
      .toEqual({ text: "Te escucho", accent: has.accent });
    const heard = await lastEvents(island);
    expect(heard).toMatchObject({
      "island:state": "listening",
      "island:main-visible": false,
      "island:accent": has.accent,
      "island:voz": { oye: "", dice: "", hace: "" },
    });

    // Main back in front: the island learns it at the next check and hides.
    host.handle("shell.window.is_minimized", () => false);
    await later(context, 700);
    await host.delivered();
    await expect.poll(() => islandShows(island)).toBeNull();
  });
}

test("the island page's script time while it shows the level, printed", async ({
  context,
  host,
}) => {
  await storeSignedIn(context, box, { darkMode: "false" });
  await context.addInitScript(steadyMicrophone);
  minimizeMain(host);
  await openMain(host);
  const island = await openIsland(host);
  await listen(host);
  await expect(island.getByText("Te escucho")).toBeVisible({ timeout: 5_000 });
  const cdp = await context.newCDPSession(island);
  await cdp.send("Performance.enable");
  const scriptSeconds = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "ScriptDuration")?.value ?? 0;
  };
  const before = await scriptSeconds();
  const started = Date.now();
  await island.waitForTimeout(3_000);
  const perSecond = ((await scriptSeconds()) - before) / ((Date.now() - started) / 1000);
  console.log(
    `island page script time while listening: ${(perSecond * 1000).toFixed(1)} ms per second`,
  );
  expect(await islandShows(island)).toMatchObject({ text: "Te escucho" });
});
