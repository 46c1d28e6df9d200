// The demo's beach video: 40 s of a sun-coloured ball over a sea-blue picture with the hush of the
// surf (pink noise), VP8 and Vorbis in WebM, which Chromium and WebKitGTK's GStreamer both play and
// seek. GStreamer's gst-launch-1.0 makes it once into a cache file named after its pipeline, so a
// changed pipeline makes a new one. Without the tool there is no video, and the fake box keeps its
// few stub bytes: nothing but `npm run fakebox` asks for it.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdir, readFile, rename, rm } from "node:fs/promises";
import { join } from "node:path";

export const DEMO_VIDEO_SECONDS = 40;
const FPS = 15;
const AUDIO_RATE = 44_100;
const AUDIO_BUFFER = AUDIO_RATE / 10;

/** gst-launch-1.0's arguments that write the video to `target` (one argument, spaces and all). */
export function demoVideoPipeline(target: string): string[] {
  const words = (text: string) => text.split(/\s+/).filter(Boolean);
  return [
    "-q",
    ...words("webmmux name=mux ! filesink"),
    `location=${target}`,
    ...words(`videotestsrc num-buffers=${DEMO_VIDEO_SECONDS * FPS} pattern=ball
      background-color=0xff3c8cc8 foreground-color=0xfff0d070
      ! video/x-raw,width=480,height=270,framerate=${FPS}/1
      ! vp8enc deadline=1 cpu-used=8 target-bitrate=300000 ! mux.`),
    ...words(`audiotestsrc num-buffers=${(DEMO_VIDEO_SECONDS * AUDIO_RATE) / AUDIO_BUFFER}
      samplesperbuffer=${AUDIO_BUFFER} wave=pink-noise volume=0.05
      ! audio/x-raw,rate=${AUDIO_RATE},channels=1 ! audioconvert ! vorbisenc ! mux.`),
  ];
}

// What a machine may take for the first run; past it the tool is stopped and there is no video.
const MAKE_LIMIT_MS = 120_000;

function run(command: string, args: string[]): Promise<string | null> {
  return new Promise((resolve) => {
    let errors = "";
    const child = spawn(command, args, { stdio: ["ignore", "ignore", "pipe"] });
    const timer = setTimeout(() => child.kill("SIGKILL"), MAKE_LIMIT_MS);
    child.stderr.on("data", (chunk: Buffer) => (errors += chunk.toString()));
    child.on("error", (error) => {
      clearTimeout(timer);
      resolve(error.message);
    });
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      resolve(code === 0 ? null : errors.trim() || `${command}: ${signal ?? `code ${code}`}`);
    });
  });
}

/**
 * The video's bytes from the cache folder, made there first when it holds none; with `why` when
 * there is no video (no tool, or the tool failed), nothing half-written left behind.
 */
export async function demoVideo(
  cacheFolder: string,
  command = "gst-launch-1.0",
): Promise<{ bytes: Uint8Array } | { why: string }> {
  const name = createHash("sha256").update(demoVideoPipeline("").join(" ")).digest("hex");
  const file = join(cacheFolder, `video-playa-${name.slice(0, 12)}.webm`);
  const cached = await readFile(file).catch(() => null);
  if (cached && cached.length > 0) return { bytes: cached };
  await mkdir(cacheFolder, { recursive: true });
  const partial = `${file}.${process.pid}.part`;
  const failed = await run(command, demoVideoPipeline(partial));
  if (failed !== null) {
    await rm(partial, { force: true });
    return { why: failed };
  }
  await rename(partial, file);
  return { bytes: await readFile(file) };
}
