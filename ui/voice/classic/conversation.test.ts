import { afterEach, describe, expect, it, vi } from "vitest";
import type { Recording } from "../recording";
import { VoiceConversation, type ConversationState } from "./conversation";
import { NO_MICROPHONE_ALERT } from "./classicVoice";

/** Intervals driven by a clock the test moves. */
function clock() {
  let now = 0;
  const intervals = new Set<{ ms: number; next: number; tick: () => void }>();
  return {
    now: () => now,
    every(ms: number, tick: () => void) {
      const interval = { ms, next: now + ms, tick };
      intervals.add(interval);
      return () => intervals.delete(interval);
    },
    /** Moves time on to `to`, firing each interval at its due times in order. */
    runTo(to: number) {
      for (;;) {
        const due = [...intervals].filter((i) => i.next <= to).sort((a, b) => a.next - b.next)[0];
        if (!due) break;
        now = due.next;
        due.next += due.ms;
        due.tick();
      }
      now = to;
    },
    running: () => intervals.size,
  };
}

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function scene(options: { refuse?: boolean } = {}) {
  const time = clock();
  let level = 0;
  const states: ConversationState[] = [];
  const transcripts: string[] = [];
  const log: string[] = [];
  const tracks: { stopped: boolean }[] = [];
  const heard: Deferred<string | null>[] = [];
  const sends: {
    text: string;
    voice: string;
    onAudio(chunk: string): void;
    done: Deferred<void>;
  }[] = [];
  let playing = false;
  let onQueueEmpty: (() => void) | null = null;
  const alerts: string[] = [];
  let closed = 0;
  const conversation = new VoiceConversation({
    openMicrophone: () => {
      if (options.refuse) return Promise.reject(new DOMException("no", "NotAllowedError"));
      const track = {
        stopped: false,
        stop() {
          this.stopped = true;
        },
      };
      tracks.push(track);
      return Promise.resolve({ getTracks: () => [track] } as unknown as MediaStream);
    },
    record: (): Recording => {
      log.push(`record at ${time.now()}`);
      const startedAt = time.now();
      return {
        finish: () => {
          log.push(`recorded ${time.now() - startedAt} ms`);
          return Promise.resolve(new Blob([new Uint8Array(2_000)]));
        },
        cancel: () => log.push("recording cancelled"),
      };
    },
    transcribe: () => {
      const next = deferred<string | null>();
      heard.push(next);
      return next.promise;
    },
    alert: (text) => alerts.push(text),
    openMeter: () => ({ level: () => level, close: () => log.push("meter closed") }),
    every: time.every,
    now: time.now,
    queue: {
      addToQueue: (chunk) => log.push(`queued ${chunk}`),
      isPlaying: () => playing,
      stop: () => {
        log.push("queue stopped");
        playing = false;
      },
      setOnQueueEmpty: (callback) => (onQueueEmpty = callback),
      markStreamFinished: () => log.push("stream finished"),
    },
    sendMessage: (text, voice, onAudio) => {
      const done = deferred<undefined>();
      sends.push({ text, voice, onAudio, done });
      return done.promise;
    },
    voiceId: "es-MX-Dalia",
    onState: (state) => states.push(state),
    onTranscript: (text) => transcripts.push(text),
    onClose: () => (closed += 1),
  });
  return {
    conversation,
    time,
    states,
    transcripts,
    log,
    tracks,
    heard,
    sends,
    alerts,
    closed: () => closed,
    setLevel: (value: number) => (level = value),
    play: () => (playing = true),
    queueEmpty: () => onQueueEmpty,
    /** Opens, calibrates in a room of `room` and is listening from 1,000 ms on. */
    async listening(room = 2) {
      level = room;
      await conversation.open();
      time.runTo(1_000);
      expect(conversation.current).toBe("listening");
      level = 0;
    },
    /** Silence until the utterance ends and the transcription answers `text`. */
    async answer(text: string | null) {
      time.runTo(time.now() + 2_000);
      await flush();
      heard.at(-1)?.resolve(text);
      await flush();
    },
  };
}

afterEach(() => vi.restoreAllMocks());

describe("calibrating and listening", () => {
  it("calibrates for 1,000 ms, then a quiet room ends a recording 2 s after listening began", async () => {
    const s = scene();
    await s.listening(2);
    expect(s.states).toEqual(["calibrating", "listening"]);
    s.time.runTo(2_900);
    expect(s.conversation.current).toBe("listening");
    s.time.runTo(3_000);
    expect(s.conversation.current).toBe("processing");
    expect(s.log).toEqual(["record at 1000", "recorded 2000 ms"]);
  });

  it("takes levels under a room average of 5 (threshold 10) as silence", async () => {
    const s = scene();
    await s.listening(5);
    s.setLevel(9);
    s.time.runTo(3_000);
    expect(s.conversation.current).toBe("processing");
  });

  it("records 10 s of speech without a 1.5 s pause whole", async () => {
    const s = scene();
    await s.listening(2);
    // Speech at the first test of every second, quiet for the other nine tenths.
    for (let at = 1_000; at < 11_000; at += 1_000) {
      s.setLevel(20);
      s.time.runTo(at + 100);
      s.setLevel(0);
      s.time.runTo(at + 1_000);
    }
    s.time.runTo(11_500);
    expect(s.conversation.current).toBe("listening");
    s.time.runTo(11_600);
    expect(s.log).toEqual(["record at 1000", "recorded 10600 ms"]);
  });

  it("stops an answer that still plays once it listens", async () => {
    const s = scene();
    await s.listening();
    s.play();
    s.time.runTo(1_100);
    expect(s.log).toContain("queue stopped");
  });

  it("alerts and closes when the microphone is refused", async () => {
    const s = scene({ refuse: true });
    await s.conversation.open();
    expect(s.alerts).toEqual([NO_MICROPHONE_ALERT]);
    expect(s.closed()).toBe(1);
    expect(s.states).toEqual([]);
  });
});

describe("a turn", () => {
  it("shows the text, sends it with the voice and its chunks, and listens once the answer is spoken", async () => {
    const s = scene();
    await s.listening();
    await s.answer("¿Qué hora es?");
    expect(s.transcripts).toEqual(["", "¿Qué hora es?"]);
    expect(s.states.slice(-2)).toEqual(["processing", "responding"]);
    const [send] = s.sends;
    expect([send.text, send.voice]).toEqual(["¿Qué hora es?", "es-MX-Dalia"]);
    send.onAudio("UklGRg==");
    send.done.resolve(undefined);
    await flush();
    expect(s.log.slice(-2)).toEqual(["queued UklGRg==", "stream finished"]);
    expect(s.conversation.current).toBe("responding");
    s.queueEmpty()?.();
    expect(s.conversation.current).toBe("listening");
    expect(s.log.filter((line) => line.startsWith("record at"))).toHaveLength(2);
  });

  it.each([
    ["an empty text", ""],
    ["a failed transcription", null],
  ])("listens again after %s, sending nothing", async (_name, text) => {
    const s = scene();
    await s.listening();
    await s.answer(text);
    expect(s.conversation.current).toBe("listening");
    expect(s.sends).toEqual([]);
    // A silent room keeps sending a recording about every 2 s.
    await s.answer(text);
    expect(s.heard).toHaveLength(2);
  });

  it("writes a failed send to the console and listens again, without a second listen later", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const s = scene();
    await s.listening();
    await s.answer("hola");
    s.sends[0].done.reject(new Error("sin red"));
    await flush();
    expect(errors).toHaveBeenCalledTimes(1);
    expect(s.conversation.current).toBe("listening");
    expect(s.queueEmpty()).toBeNull();
  });
});

describe("Terminar", () => {
  it("during a transcription: no send and no state change after, everything released", async () => {
    const s = scene();
    await s.listening();
    s.time.runTo(3_000);
    await flush();
    expect(s.conversation.current).toBe("processing");
    const before = [...s.states];
    s.conversation.close();
    s.heard[0].resolve("hola");
    await flush();
    expect(s.sends).toEqual([]);
    expect(s.states).toEqual(before);
    expect(s.tracks.every((track) => track.stopped)).toBe(true);
    expect(s.log).toContain("meter closed");
    expect(s.log).toContain("queue stopped");
    expect(s.queueEmpty()).toBeNull();
    expect(s.time.running()).toBe(0);
    expect(s.closed()).toBe(1);
  });

  it("while an answer streams: its later chunks still reach the chat's queue, nothing listens again", async () => {
    const s = scene();
    await s.listening();
    await s.answer("cuéntame algo");
    s.conversation.close();
    s.sends[0].onAudio("UklGRg==");
    s.sends[0].done.resolve(undefined);
    await flush();
    expect(s.log).toContain("queued UklGRg==");
    expect(s.log).not.toContain("stream finished");
    expect(s.log.filter((line) => line.startsWith("record at"))).toHaveLength(1);
  });

  it("while listening cancels the recording; a second close does nothing", async () => {
    const s = scene();
    await s.listening();
    s.conversation.close();
    s.conversation.close();
    s.time.runTo(5_000);
    expect(s.log).toContain("recording cancelled");
    expect(s.heard).toEqual([]);
    expect(s.closed()).toBe(1);
  });

  it("before the microphone answers: the late stream is stopped at once", async () => {
    const s = scene();
    const opening = s.conversation.open();
    s.conversation.dispose();
    await opening;
    expect(s.tracks.every((track) => track.stopped)).toBe(true);
    expect(s.states).toEqual([]);
  });
});
