import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ClipEnd, PlayingClip } from "./audioOutput";
import { createRemNotice, REM_FALLBACK_TEXT, type RemNotice } from "./remNotice";

type Answer = { status: number; bytes?: number } | "network" | "hang";

let answers: Answer[];
let lastAnswer: Answer;
let session: boolean;
let sessionStart: (() => void) | null;
let fetchTimes: number[];
let clips: { url: string; finish(end: ClipEnd): void; stopped: boolean }[];
let spoken: { text: string; lang: string; rate: number; pitch: number }[];
let cancels: number;
let notice: RemNotice;
let start: number;

function answer(next: Answer): Promise<Response> {
  if (next === "network") return Promise.reject(new TypeError("Failed to fetch"));
  if (next === "hang") return new Promise(() => undefined);
  const headers = { "X-REM-Voice": "es-MX-Dalia", "X-REM-Lang": "es" };
  return Promise.resolve(
    new Response(new Uint8Array(next.bytes ?? 4000), { status: next.status, headers }),
  );
}

// Reading a response body takes a few turns of the real event loop, which fake timers leave alone.
async function settle() {
  for (let i = 0; i < 5; i += 1) await new Promise((resolve) => setImmediate(resolve));
}

async function advance(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
  await settle();
}

const offsets = () => fetchTimes.map((at) => at - start);
const fire = async (name: string) => {
  window.dispatchEvent(new Event(name));
  await settle();
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  start = Date.now();
  answers = [];
  lastAnswer = { status: 200 };
  session = true;
  sessionStart = null;
  fetchTimes = [];
  clips = [];
  spoken = [];
  cancels = 0;
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  let next = 0;
  notice = createRemNotice({
    fetchNotice: () => {
      fetchTimes.push(Date.now());
      return answer(answers.shift() ?? lastAnswer);
    },
    hasSession: () => session,
    onSessionStart: (callback) => {
      sessionStart = callback;
      return () => (sessionStart = null);
    },
    play(url): PlayingClip {
      let resolve: (end: ClipEnd) => void = () => undefined;
      const done = new Promise<ClipEnd>((r) => (resolve = r));
      const clip = { url, stopped: false, finish: (end: ClipEnd) => resolve(end) };
      clips.push(clip);
      return {
        done,
        stop: () => {
          clip.stopped = true;
          resolve("stopped");
        },
      };
    },
    speech: () =>
      ({
        cancel: () => (cancels += 1),
        speak: (utterance: SpeechSynthesisUtterance) => spoken.push({ ...utterance }),
      }) as unknown as SpeechSynthesis,
    utterance: (text) => ({ text, lang: "", rate: 1, pitch: 1 }) as SpeechSynthesisUtterance,
    objectUrls: { create: () => `blob:rem/${(next += 1)}`, revoke: () => undefined },
  });
  notice.start();
});

afterEach(() => {
  notice.dispose();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("fetching the notice", () => {
  it("fetches 100 ms after load, keeps the audio and writes its voice to the console", async () => {
    await advance(99);
    expect(fetchTimes).toEqual([]);
    await advance(1);
    expect(offsets()).toEqual([100]);
    expect(console.info).toHaveBeenCalledWith(expect.any(String), "es-MX-Dalia", "es");
    notice.play();
    expect(clips.map((clip) => clip.url)).toEqual(["blob:rem/1"]);
    expect(spoken).toEqual([]);
  });

  it("retries a failing box after 5, 15, 60 and 300 s, then never again", async () => {
    lastAnswer = { status: 500 };
    answers = ["network", { status: 502 }];
    await advance(3_600_000);
    expect(offsets()).toEqual([100, 5_100, 20_100, 80_100, 380_100]);
  });

  it("counts a body under 200 bytes as a failure", async () => {
    answers = [{ status: 200, bytes: 150 }];
    await advance(5_000);
    expect(offsets()).toEqual([100]);
    await advance(100);
    expect(offsets()).toEqual([100, 5_100]);
    notice.play();
    expect(clips).toHaveLength(1);
  });

  it("stands down at once on 404 and speaks the fallback, with no retry", async () => {
    lastAnswer = { status: 404 };
    await advance(100);
    notice.play();
    await settle();
    expect(spoken).toEqual([{ text: REM_FALLBACK_TEXT, lang: "es-MX", rate: 0.95, pitch: 1 }]);
    expect(cancels).toBe(1);
    // The press itself asks once more; after that only an event does.
    expect(offsets()).toEqual([100, 100]);
    await advance(3_600_000);
    expect(fetchTimes).toHaveLength(2);
  });

  it("starts over at once on a finished nightly run, dropping the pending retry", async () => {
    answers = [{ status: 500 }, { status: 500 }];
    await advance(100);
    await advance(2_000);
    await fire("rem-nce-finished");
    expect(offsets()).toEqual([100, 2_100]);
    await advance(5_000);
    expect(offsets()).toEqual([100, 2_100, 7_100]);
    await advance(3_600_000);
    expect(fetchTimes).toHaveLength(3);
  });

  it("never runs two fetches at once", async () => {
    answers = ["hang"];
    await advance(100);
    await fire("rem-voice-changed");
    await fire("rem-nce-finished");
    notice.play();
    expect(fetchTimes).toHaveLength(1);
  });

  it("asks nothing without a session, and fetches once a session begins", async () => {
    session = false;
    await advance(100);
    await fire("rem-nce-finished");
    notice.play();
    expect(fetchTimes).toEqual([]);
    expect(spoken).toHaveLength(1);
    session = true;
    sessionStart?.();
    await settle();
    expect(fetchTimes).toHaveLength(1);
  });

  it.each([
    ["online with the audio kept", "online", { status: 200 }, 1],
    ["online without audio", "online", { status: 404 }, 2],
    ["the page shown with the audio kept", "visibilitychange", { status: 200 }, 1],
    ["the page shown after standing down", "visibilitychange", { status: 404 }, 2],
  ] as const)("fetches again on %s only when needed", async (_, event, first, count) => {
    answers = [first];
    await advance(100);
    if (event === "online") await fire("online");
    else {
      document.dispatchEvent(new Event("visibilitychange"));
      await settle();
    }
    expect(fetchTimes).toHaveLength(count);
  });
});

describe("playing the notice", () => {
  beforeEach(async () => {
    await advance(100);
  });

  it("plays two presses 1 s apart once", async () => {
    await fire("rem-blocked");
    clips[0].finish("ended");
    await advance(1_000);
    await fire("rem-blocked");
    expect(clips).toHaveLength(1);
    await advance(500);
    await fire("rem-blocked");
    expect(clips).toHaveLength(2);
  });

  it("frees the lock after 8 s when the audio never ends, cutting it", async () => {
    notice.play();
    await advance(7_999);
    notice.play();
    expect(clips).toHaveLength(1);
    await advance(1);
    expect(clips[0].stopped).toBe(true);
    notice.play();
    expect(clips).toHaveLength(2);
  });

  it("drops a refused notice, fetches it again and speaks the fallback", async () => {
    notice.play();
    clips[0].finish("refused");
    await settle();
    expect(spoken.map((s) => s.text)).toEqual([REM_FALLBACK_TEXT]);
    expect(fetchTimes).toHaveLength(2);
    await advance(1_500);
    notice.play();
    expect(clips.map((clip) => clip.url)).toEqual(["blob:rem/1", "blob:rem/2"]);
  });

  it("stays silent, without throwing, where the browser has no speech synthesis", async () => {
    notice.dispose();
    const silent = createRemNotice({
      fetchNotice: () => answer({ status: 404 }),
      hasSession: () => true,
      play: () => {
        throw new Error("no audio expected");
      },
      speech: () => undefined,
    });
    silent.start();
    await advance(100);
    expect(() => silent.play()).not.toThrow();
    silent.dispose();
  });

  it("holds the lock 5 s after a spoken fallback", async () => {
    notice.dispose();
    lastAnswer = { status: 404 };
    notice.start();
    await advance(100);
    notice.play();
    await advance(4_999);
    notice.play();
    expect(spoken).toHaveLength(1);
    await advance(1);
    notice.play();
    expect(spoken).toHaveLength(2);
  });
});
