// The real program on a computer with no microphone at all, and with one that goes away mid-turn.
// First the suite's sound server offers no source the web view can capture from, from before the
// program starts: a touch on the home's orb, the talk hotkey and the dictation hotkey, with main
// shown and hidden, each say so in Spanish, and none of them leaves a voice bar listening to
// nothing. With the microphone plugged back the next hotkey records. Then the microphone is
// unplugged, and its streams cut off, while the user speaks: the turn ends and the next one hears
// the user again. Prints how long each word took to show after its press; asserts no timing.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startProgram, type Program, type WindowLabel } from "./driver";
import {
  cutMicrophoneStreams,
  plugMicrophone,
  pressHotkey,
  sayOneTurn,
  unplugMicrophone,
  withVoiceWatch,
  xdotool,
} from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;
let mainWindow = "";

const scene = useScene(() => program);

beforeAll(() => {
  unplugMicrophone();
});

afterAll(async () => {
  plugMicrophone();
});

const NO_MICROPHONE = "No hay micrófono conectado";
const NOTICE = `document.querySelector("[data-microphone-problem]")`;

/**
 * Notes, in the window's page, the first moment after now that it shows the no-microphone text;
 * `shownAt` answers that moment (0 while not shown).
 */
async function watchFor(label: WindowLabel): Promise<() => Promise<number>> {
  await program.run(
    label,
    `window.__velmoraNoMic = 0;
    const look = () => {
      if (!window.__velmoraNoMic && document.body.innerText.includes(${JSON.stringify(NO_MICROPHONE)}))
        window.__velmoraNoMic = Date.now();
    };
    const watch = { subtree: true, childList: true, characterData: true };
    new MutationObserver(look).observe(document.body, watch);
    return true;`,
  );
  return () => program.run<number>(label, "return window.__velmoraNoMic;");
}

/** Waits until main's notice from an earlier attempt has gone, so the next one is seen anew. */
const noticeGone = () =>
  program.waitFor("main", `return !${NOTICE};`, "the earlier notice gone", 15_000);

// The chime comes before the microphone is asked for, so a press with none to open still has one.
const press = (keys: string) => pressHotkey(program, keys, 5_000);

async function shownAfter(shownAt: () => Promise<number>, pressedAt: number, what: string) {
  const at = await eventually(shownAt, (moment) => moment > 0, what, 10_000);
  return at - pressedAt;
}

describe("the real program with no microphone", () => {
  it("says so for the orb, the talk hotkey and dictation with main shown, and never listens", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await signInAna(program);
    mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowfocus", "--sync", mainWindow);

    const orbShown = await watchFor("main");
    const touchedAt = Date.now();
    await program.run(
      "main",
      `document.querySelector('[role="button"][aria-label="Hablar"]').click(); return true;`,
    );
    const orbMs = await shownAfter(orbShown, touchedAt, "the word after the orb");
    const problem = `return ${NOTICE}.getAttribute("data-microphone-problem");`;
    expect(await program.run<string>("main", problem)).toBe("ninguno");
    const listens = `return document.body.textContent.includes("Te escucho");`;
    expect(await program.run<boolean>("main", listens)).toBe(false);

    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click(); return true;`);
    await noticeGone();
    const talkShown = await watchFor("main");
    const talkMs = await shownAfter(
      talkShown,
      await press("ctrl+shift+space"),
      "the word after the talk hotkey",
    );

    await noticeGone();
    const dictationShown = await watchFor("main");
    const dictationMs = await shownAfter(
      dictationShown,
      await press("ctrl+shift+d"),
      "the word after the dictation hotkey",
    );
    const bar = await program.run<string[]>("main", "return window.__velmoraBar;");
    expect(bar).not.toContain("listening");
    console.log(
      `the no-microphone word shown in main: after the orb ${orbMs} ms, the talk hotkey ${talkMs} ms, ` +
        `the dictation hotkey ${dictationMs} ms`,
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("says so on the island for the talk hotkey with main hidden", async () => {
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(
      () => program.run<string>("main", "return document.visibilityState;"),
      (state) => state === "hidden",
      "main hidden",
    );
    // The island was told of every earlier attempt too, and shows those now that main is away.
    await eventually(
      () => program.run<string>("island", "return document.body.innerText;"),
      (text) => !text.includes(NO_MICROPHONE),
      "the island's earlier notices gone",
      15_000,
    );
    const islandShown = await watchFor("island");
    const ms = await shownAfter(islandShown, await press("ctrl+shift+space"), "the island's word");
    console.log(
      `the no-microphone word shown on the island, main hidden: ${ms} ms after the hotkey`,
    );
    xdotool("windowmap", "--sync", mainWindow);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("records the next turn once the microphone is plugged back", async () => {
    plugMicrophone();
    await noticeGone();
    await sayOneTurn(program, scene.box);
    expect(await pageErrors(program)).toEqual([]);
  });

  /** Presses the talk hotkey and waits until the bar listens. */
  async function listening(): Promise<void> {
    await program.run("main", "window.__velmoraBar = []; return true;");
    await press("ctrl+shift+space");
    await program.waitFor(
      "main",
      `return window.__velmoraBar.includes("listening");`,
      "listening after the hotkey",
    );
  }

  /** The ms until the bar leaves listening, then waits for the turn to be over. */
  async function turnEnds(): Promise<number> {
    const from = Date.now();
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] !== "listening";`,
      "the turn's end",
      20_000,
    );
    const ms = Date.now() - from;
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] === "gone";`,
      "the bar gone",
    );
    return ms;
  }

  it("ends the turn of a microphone unplugged mid-turn, says there is none, and hears once it is back", async () => {
    await listening();
    unplugMicrophone();
    const endedMs = await turnEnds();
    await noticeGone();
    const shown = await watchFor("main");
    await shownAfter(shown, await press("ctrl+shift+space"), "the word after the unplug");
    plugMicrophone();
    await noticeGone();
    await sayOneTurn(program, scene.box);
    console.log(`a microphone unplugged mid-turn: the turn left listening after ${endedMs} ms`);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("hears the next turn after the sound server cut the microphone's stream off mid-turn", async () => {
    await listening();
    cutMicrophoneStreams();
    // The web view's track stays live and gives silence: only the 7 s rule ends this turn.
    const endedMs = await turnEnds();
    await sayOneTurn(program, scene.box);
    console.log(`a stream cut off mid-turn: the turn left listening after ${endedMs} ms`);
    expect(await pageErrors(program)).toEqual([]);
  });
});
