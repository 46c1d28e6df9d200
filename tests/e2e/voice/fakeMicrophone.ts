// Chromium's fake capture device plays one WAV in a loop as the microphone, so the file has to
// exist before the browser starts: these run at a spec file's top level.
import type { Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../chromium";

/** `words` said by espeak-ng, then `quietSeconds` of silence, as 48 kHz mono 16-bit. */
export function spokenMicrophone(stem: string, words: string, quietSeconds: number) {
  const folder = mkdtempSync(join(tmpdir(), `velmora-${stem}-`));
  const spoken = join(folder, "espeak.wav");
  const microphone = join(folder, "microfono.wav");
  execFileSync("espeak-ng", ["-v", "es", "-w", spoken, words]);
  const pad = ["pad", "0", String(quietSeconds)];
  execFileSync("sox", [spoken, "-r", "48000", "-c", "1", "-b", "16", microphone, ...pad]);
  return { spoken, microphone };
}

/**
 * What `test.use` takes for a browser that hears `microphone`. A voice turn started by the
 * host's hotkey plays its answer with no click on the page, as in the program: `autoplay`.
 */
export const fakeMicrophoneLaunch = (microphone: string, { autoplay }: { autoplay: boolean }) => ({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: [
      ...CHROMIUM_ARGS,
      "--use-fake-device-for-media-stream",
      `--use-file-for-fake-audio-capture=${microphone}`,
      ...(autoplay ? ["--autoplay-policy=no-user-gesture-required"] : []),
    ],
  },
});

/** From now on the page reads as hidden and no animation frame fires, as in a hidden `main`. */
export const hideMain = (page: Page) =>
  page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { get: () => "hidden" });
    Object.defineProperty(document, "hidden", { get: () => true });
    window.requestAnimationFrame = () => 0;
    document.dispatchEvent(new Event("visibilitychange"));
  });
