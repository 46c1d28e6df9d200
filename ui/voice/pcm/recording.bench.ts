// @vitest-environment node
// What recording costs the page's main thread, for both recorders: the fallback keeps the 16 kHz
// blocks the audio worklet sent (about four a second) and makes them into one WAV file at the end;
// the web view's recorder keeps its encoded blocks and joins them. The benches time a minute of audio
// each; the line printed after them gives the main thread's time per second of audio (the aim is
// under 2 ms). The worklet's own joining, on the audio thread, is timed beside them. Run with
// `npx vitest bench ui/voice/pcm`.
import { afterAll, bench, describe } from "vitest";
import { PCM_BLOCK, PCM_RATE, PcmBlocks } from "./blocks";
import { wavBlob } from "./wav";

const MINUTE_BLOCKS = Math.ceil((60 * PCM_RATE) / PCM_BLOCK);
const arrived = Array.from({ length: MINUTE_BLOCKS }, () => new Int16Array(PCM_BLOCK));
// The web view's recorder hands over one block at its stop, or one a second when asked to.
const encoded = Array.from({ length: 60 }, () => new Blob([new Uint8Array(4_000)]));

function fallbackMinute(): Blob {
  const kept: Int16Array<ArrayBuffer>[] = [];
  for (const block of arrived) kept.push(block);
  return wavBlob(kept, PCM_RATE);
}

function recorderMinute(): Blob {
  const chunks: Blob[] = [];
  for (const block of encoded) if (block.size > 0) chunks.push(block);
  return new Blob(chunks, { type: "audio/webm" });
}

describe("the main thread, for a minute of recording", () => {
  bench("the fallback: its blocks kept as they arrive and made into one WAV file", () => {
    fallbackMinute();
  });
  bench("the web view's recorder: its encoded blocks kept and joined", () => {
    recorderMinute();
  });
});

const quantum = Float32Array.from({ length: 128 }, (_, i) => 0.3 * Math.sin(i / 5));
const blocks = new PcmBlocks(48_000);

describe("the audio thread, for a second of recording at 48 kHz", () => {
  bench("the worklet's joining: 375 quanta of 128 samples into 16 kHz blocks", () => {
    for (let i = 0; i < 375; i += 1) blocks.push(quantum);
  });
});

afterAll(() => {
  const perSecond = (minute: () => Blob) => {
    const runs = 50;
    const start = performance.now();
    for (let i = 0; i < runs; i += 1) minute();
    return (performance.now() - start) / runs / 60;
  };
  console.log(
    `main-thread time per second of recording: fallback ${perSecond(fallbackMinute).toFixed(3)} ms, ` +
      `web view's recorder ${perSecond(recorderMinute).toFixed(3)} ms (the aim: under 2 ms)`,
  );
});
