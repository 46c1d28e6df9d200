// The stand-in microphone of the real-program scenarios. Xvfb has no capture device, so the main
// page's microphone is an oscillator whose gain a test switches (window.__velmoraTone(on)); the
// script also counts the chimes, keeps the page's warnings, says whether the recorder can record
// and writes down every state the voice bar shows. The stand-in is set on navigator.mediaDevices
// itself, above whatever the page's bridge puts on the prototype, and that object is held: WebKit
// collects an unheld wrapper and hands out a new one, and a property set on the old one goes with it.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { voiceControls } from "../fakebox/routes/voice";
import type { FakeBox } from "../fakebox/server";
import type { Program } from "./driver";
import { eventually } from "./scene";

export const FAKE_MICROPHONE = `
  const context = new AudioContext();
  const tone = context.createOscillator();
  tone.frequency.value = 440;
  const gain = context.createGain();
  gain.gain.value = 0;
  tone.connect(gain);
  tone.start();
  window.__velmoraTone = (on) => { void context.resume(); gain.gain.value = on ? 0.5 : 0; };
  // Each open gets a stream of its own, as from a real device: one closed (its tracks stopped)
  // leaves the others live.
  const newStream = () => {
    const out = context.createMediaStreamDestination();
    gain.connect(out);
    return out.stream;
  };
  const getUserMedia = async () => { void context.resume(); return newStream(); };
  if (navigator.mediaDevices) {
    window.__velmoraMediaDevices = navigator.mediaDevices;
    navigator.mediaDevices.getUserMedia = getUserMedia;
  }
  else Object.defineProperty(navigator, "mediaDevices", { value: { getUserMedia } });
  window.__velmoraChimes = 0;
  const oscillator = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () { window.__velmoraChimes += 1; return oscillator.call(this); };
  window.__velmoraWarnings = [];
  const warn = console.warn.bind(console);
  console.warn = (...args) => { window.__velmoraWarnings.push(args.map(String).join(" ")); warn(...args); };
  window.__velmoraCanRecord = (() => {
    try {
      const recorder = new MediaRecorder(newStream());
      recorder.start();
      recorder.stop();
      return true;
    } catch {
      return false;
    }
  })();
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

/**
 * The program's environment with the stand-in put into every load of main from its start, so
 * that whatever opens the microphone first (the wake word, as the signed-in engine starts) gets
 * the tone. A scenario then never runs FAKE_MICROPHONE itself: a second stand-in would be a
 * second tone, and the test would switch the one no one hears.
 */
export function withStandInMicrophone(environment: NodeJS.ProcessEnv): NodeJS.ProcessEnv {
  const folder = environment.HOME ?? tmpdir();
  const path = join(folder, "stand-in-microphone.js");
  writeFileSync(path, FAKE_MICROPHONE);
  return { ...environment, VELMORA_REAL_MAIN_SCRIPT: path };
}

export const xdotool = (...args: string[]) =>
  execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Says one turn through the typed talk hotkey: 1 s of tone, then quiet. Resolves once the
 * recording reached the box, with the ms from the tone's end to the upload.
 */
export async function sayOneTurn(program: Program, box: FakeBox): Promise<number> {
  const uploads = voiceControls(box).transcriptions.length;
  await program.run("main", "window.__velmoraBar = []; return true;");
  const chimes = await program.run<number>("main", "return window.__velmoraChimes;");
  xdotool("key", "--clearmodifiers", "ctrl+shift+space");
  // A key typed on a busy display now and then never reaches the program's grab; a user presses
  // again, and so does the test, only when no chime says the first press arrived.
  await program
    .waitFor("main", `return window.__velmoraChimes > ${chimes};`, "the chime", 10_000)
    .catch(() => xdotool("key", "--clearmodifiers", "ctrl+shift+space"));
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
  await program.run("main", "window.__velmoraTone(true); return true;");
  await sleep(1_000);
  await program.run("main", "window.__velmoraTone(false); return true;");
  const toneEnd = Date.now();
  await eventually(
    async () => voiceControls(box).transcriptions.length,
    (count) => count > uploads,
    "the recording's upload",
    20_000,
  );
  return Date.now() - toneEnd;
}
