import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { makeWavBase64, voiceControls } from "../../tests/fakebox/routes/voice";
import { apiFetch, apiUrl, clearSession, setMeshBase, setSessionTokens } from "../shell/client";
import type { AudioOutput, ClipEnd } from "./audioOutput";
import { SpeechQueue } from "./speechQueue";

interface FakeClip {
  url: string;
  metered: boolean;
  /** What the object URL held when the clip started. */
  blob: Blob | undefined;
  settled: ClipEnd | null;
  finish(end?: ClipEnd): void;
}

/** Speakers that play nothing: each clip waits for `finish`, or ends at once when `autoEnd`. */
function fakeSpeakers(blobs: Map<string, Blob>) {
  const clips: FakeClip[] = [];
  const prepared: string[] = [];
  const forgotten: string[] = [];
  let autoEnd = false;
  const output: AudioOutput = {
    prepare: (url) => prepared.push(url),
    forget: (url) => forgotten.push(url),
    play(url, metered) {
      let resolve: (end: ClipEnd) => void = () => undefined;
      const done = new Promise<ClipEnd>((r) => (resolve = r));
      const clip: FakeClip = {
        url,
        metered,
        blob: blobs.get(url),
        settled: null,
        finish(end = "ended") {
          if (clip.settled) return;
          clip.settled = end;
          resolve(end);
        },
      };
      clips.push(clip);
      if (autoEnd) queueMicrotask(() => clip.finish());
      return { done, stop: () => clip.finish("stopped") };
    },
    level: () => 0,
    release: () => undefined,
  };
  return {
    output,
    clips,
    prepared,
    forgotten,
    set autoEnd(value: boolean) {
      autoEnd = value;
    },
  };
}

function fakeObjectUrls() {
  const blobs = new Map<string, Blob>();
  const revoked: string[] = [];
  let next = 0;
  return {
    blobs,
    revoked,
    live: () => [...blobs.keys()].filter((url) => !revoked.includes(url)),
    urls: {
      create(blob: Blob) {
        const url = `blob:fake/${(next += 1)}`;
        blobs.set(url, blob);
        return url;
      },
      revoke(url: string) {
        revoked.push(url);
      },
    },
  };
}

let box: FakeBox;
let quiet = false;
let objectUrls: ReturnType<typeof fakeObjectUrls>;
let speakers: ReturnType<typeof fakeSpeakers>;
let queue: SpeechQueue;

const texts = () => voiceControls(box).texts.map((record) => record.text);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  quiet = false;
  objectUrls = fakeObjectUrls();
  speakers = fakeSpeakers(objectUrls.blobs);
  queue = new SpeechQueue({
    fetcher: apiFetch,
    synthesizeUrl: () => apiUrl("/voice/synthesize"),
    output: speakers.output,
    isQuiet: () => quiet,
    objectUrls: objectUrls.urls,
  });
});

afterEach(async () => {
  vi.restoreAllMocks();
  await clearSession();
  await box.stop();
});

const sentence = (n: number, letter: string) => `${letter.repeat(n - 2)}. `;

describe("play", () => {
  it.each([
    [
      "code and reasoning blocks",
      "<think>pienso</think>Te muestro.\n```js\nalert(1)\n```\nEso es todo.",
      ["Te muestro. Eso es todo."],
    ],
    ["Markdown marks", "## **Hola** _tú_, ~mira~ `esto`.", ["Hola tú, mira esto."]],
    [
      "six sentences of 100 characters",
      ["a", "b", "c", "d", "e", "f"].map((letter) => sentence(100, letter)).join(""),
      [
        `${sentence(100, "a")}${sentence(100, "b")}`.trim(),
        `${sentence(100, "c")}${sentence(100, "d")}`.trim(),
        `${sentence(100, "e")}${sentence(100, "f")}`.trim(),
      ],
    ],
    ["one sentence of 400 characters", sentence(400, "z"), [sentence(400, "z").trim()]],
    ["a lone full stop", ".", []],
    ["white space", "Hola   a\t\t todos.", ["Hola a todos."]],
  ])("sends the box the spoken text of %s", async (_, text, sent) => {
    speakers.autoEnd = true;
    await queue.play(text);
    expect(texts()).toEqual(sent);
    expect(voiceControls(box).texts.every((record) => record.lang === "es")).toBe(true);
    expect(speakers.clips.map((clip) => clip.metered)).toEqual(sent.map(() => false));
    expect(queue.getState()).toEqual({ playingIndex: null, isPlaying: false });
    expect(objectUrls.live()).toEqual([]);
  });

  it("asks for the next piece only once the previous one has played", async () => {
    const playing = queue.play(`${sentence(200, "a")}${sentence(200, "b")}`);
    await vi.waitFor(() => expect(speakers.clips).toHaveLength(1));
    expect(texts()).toHaveLength(1);
    speakers.clips[0].finish();
    await vi.waitFor(() => expect(speakers.clips).toHaveLength(2));
    expect(texts()).toHaveLength(2);
    speakers.clips[1].finish();
    await playing;
  });

  it("stops the item asked again, and moves from one item to another", async () => {
    const three = queue.play("La respuesta tres.", 3);
    await vi.waitFor(() => expect(speakers.clips).toHaveLength(1));
    expect(queue.getState()).toEqual({ playingIndex: 3, isPlaying: true });

    const four = queue.play("La respuesta cuatro.", 4);
    expect(speakers.clips[0].settled).toBe("stopped");
    await vi.waitFor(() => expect(speakers.clips).toHaveLength(2));
    expect(queue.getState()).toEqual({ playingIndex: 4, isPlaying: true });

    await queue.play("La respuesta cuatro.", 4);
    expect(speakers.clips[1].settled).toBe("stopped");
    expect(queue.getState()).toEqual({ playingIndex: null, isPlaying: false });
    await Promise.all([three, four]);
    expect(texts()).toEqual(["La respuesta tres.", "La respuesta cuatro."]);
  });

  it("never plays an answer that arrives after stop", async () => {
    voiceControls(box).synthDelayMs = 150;
    const playing = queue.play("Tarda en llegar.");
    await vi.waitFor(() => expect(texts()).toHaveLength(1));
    queue.stop();
    await playing;
    expect(speakers.clips).toEqual([]);
    expect(queue.getState().isPlaying).toBe(false);
  });

  it.each([
    ["a failed request", { status: 500, body: { detail: "boom" } }],
    ["an empty answer", { headers: { "Content-Type": "audio/wav" }, chunks: [] }],
    ["an answer that is not audio", { body: { ok: true } }],
  ])("leaves the rest unspoken after %s", async (_, step) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    box.script("POST", "voice/synthesize", step);
    await queue.play(`${sentence(200, "a")}${sentence(200, "b")}`);
    expect(texts()).toEqual([]);
    expect(box.requests("POST", "voice/synthesize")).toHaveLength(1);
    expect(speakers.clips).toEqual([]);
    expect(queue.getState()).toEqual({ playingIndex: null, isPlaying: false });
  });

  it("only stops while the voice must stay quiet", async () => {
    const playing = queue.play("Primero esto.", 1);
    await vi.waitFor(() => expect(speakers.clips).toHaveLength(1));
    quiet = true;
    await queue.play("Y luego esto.", 2);
    expect(speakers.clips[0].settled).toBe("stopped");
    await playing;
    expect(texts()).toEqual(["Primero esto."]);
    expect(queue.getState()).toEqual({ playingIndex: null, isPlaying: false });
  });
});

describe("streamed chunks", () => {
  const chunk = (ms: number) => makeWavBase64(ms);
  const sizes = () => speakers.clips.map((clip) => clip.blob?.size);

  it("plays the chunks one after another through the meter and revokes each URL", async () => {
    const [a, b, c] = [chunk(100), chunk(200), chunk(300)];
    queue.addToQueue(a);
    queue.addToQueue(b);
    queue.addToQueue(c);
    expect(speakers.clips).toHaveLength(1);
    expect(queue.getState().isPlaying).toBe(true);
    for (let i = 0; i < 3; i += 1) {
      speakers.clips[i].finish();
      await settle();
    }
    expect(sizes()).toEqual([a, b, c].map((text) => atob(text).length));
    expect(speakers.clips.map((clip) => [clip.metered, clip.blob?.type])).toEqual(
      Array(3).fill([true, "audio/wav"]),
    );
    expect(objectUrls.live()).toEqual([]);
    expect(queue.getState().isPlaying).toBe(false);
  });

  it("skips a chunk that is not Base64 or will not play, with one console line each", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    queue.addToQueue(chunk(100));
    queue.addToQueue("¡esto no es base64!");
    queue.addToQueue(btoa("<html>no soy audio</html>"));
    queue.addToQueue(chunk(300));
    speakers.clips[0].finish();
    await settle();
    speakers.clips[1].finish("error");
    await settle();
    expect(speakers.clips).toHaveLength(3);
    speakers.clips[2].finish();
    await settle();
    expect(warn).toHaveBeenCalledTimes(2);
    expect(objectUrls.live()).toEqual([]);
  });

  it.each([
    ["before the last chunk ends", true],
    ["after the queue has emptied", false],
  ])("calls back exactly once when the stream is marked finished %s", async (_, early) => {
    const onEmpty = vi.fn();
    queue.setOnQueueEmpty(onEmpty);
    queue.addToQueue(chunk(100));
    queue.addToQueue(chunk(100));
    if (early) queue.markStreamFinished();
    speakers.clips[0].finish();
    await settle();
    speakers.clips[1].finish();
    await settle();
    if (!early) queue.markStreamFinished();
    await settle();
    expect(onEmpty).toHaveBeenCalledTimes(1);
    queue.addToQueue(chunk(100));
    speakers.clips[2].finish();
    await settle();
    expect(onEmpty).toHaveBeenCalledTimes(1);
  });

  it("plays a new answer one chunk at a time right after a stop", async () => {
    queue.addToQueue(chunk(100));
    queue.stop();
    queue.addToQueue(chunk(200));
    queue.addToQueue(chunk(300));
    await settle();
    expect(speakers.clips.map((clip) => clip.settled)).toEqual(["stopped", null]);
    expect(queue.getState().isPlaying).toBe(true);
  });

  it("loads only the chunk after the playing one ahead, and forgets it on stop", async () => {
    queue.addToQueue(chunk(100));
    expect(speakers.prepared).toEqual([]);
    queue.addToQueue(chunk(100));
    queue.addToQueue(chunk(100));
    const [, second, third] = objectUrls.blobs.keys();
    expect(speakers.prepared).toEqual([second]);
    speakers.clips[0].finish();
    await settle();
    expect(speakers.clips[1].url).toBe(second);
    expect(speakers.prepared).toEqual([second, third]);
    queue.addToQueue(chunk(100));
    queue.stop();
    expect(speakers.forgotten).toEqual([third, [...objectUrls.blobs.keys()][3]]);
  });

  it("drops chunks while the voice must stay quiet", () => {
    quiet = true;
    queue.addToQueue(chunk(100));
    expect(speakers.clips).toEqual([]);
    expect(objectUrls.blobs.size).toBe(0);
  });

  it("stop cuts the chunk, revokes the waiting ones and forgets the finished stream", async () => {
    const onEmpty = vi.fn();
    queue.setOnQueueEmpty(onEmpty);
    queue.addToQueue(chunk(100));
    queue.addToQueue(chunk(100));
    queue.markStreamFinished();
    queue.stop();
    await settle();
    expect(speakers.clips).toHaveLength(1);
    expect(speakers.clips[0].settled).toBe("stopped");
    expect(objectUrls.live()).toEqual([]);
    expect(onEmpty).not.toHaveBeenCalled();
    expect(queue.getState()).toEqual({ playingIndex: null, isPlaying: false });
  });
});
