// The page microphone against a scripted getUserMedia and audio context: an opening that a close
// overtakes keeps nothing live, and a context the web view holds suspended is asked again until it
// runs, since no level block arrives before.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { tellMicrophoneProblem } from "../microphoneProblem";
import { createPageMicrophone } from "./microphone";

vi.mock("../microphoneProblem", async (original) => ({
  ...(await original<typeof import("../microphoneProblem")>()),
  tellMicrophoneProblem: vi.fn(),
}));

class FakeNode {
  connect(next: unknown) {
    return next;
  }
  disconnect() {}
}

class FakeContext {
  static made: FakeContext[] = [];
  /** Whether resume() takes; a web view waiting for a gesture leaves it pending. */
  static resumeTakes = true;
  state: AudioContextState = "suspended";
  currentTime = 0;
  sampleRate = 48_000;
  destination = new FakeNode();
  resumes = 0;
  static workletLoads = false;
  audioWorklet = {
    addModule: () =>
      FakeContext.workletLoads ? Promise.resolve() : Promise.reject(new Error("sin worklet")),
  };
  constructor() {
    FakeContext.made.push(this);
  }
  resume() {
    this.resumes += 1;
    if (!FakeContext.resumeTakes) return new Promise<void>(() => undefined);
    this.state = "running";
    return Promise.resolve();
  }
  close() {
    this.state = "closed";
    return Promise.resolve();
  }
  createMediaStreamSource() {
    return new FakeNode();
  }
  createAnalyser() {
    return Object.assign(new FakeNode(), { fftSize: 0, smoothingTimeConstant: 0 });
  }
  createGain() {
    return Object.assign(new FakeNode(), { gain: { value: 1 } });
  }
  createScriptProcessor() {
    return Object.assign(new FakeNode(), { onaudioprocess: null });
  }
}

function fakeStream() {
  const ended: Array<() => void> = [];
  const track = {
    stop: vi.fn(),
    getSettings: () => ({ deviceId: "sala" }),
    addEventListener: (name: string, listener: () => void) => {
      if (name === "ended") ended.push(listener);
    },
    /** The device goes away: the web view ends the track. */
    end: () => ended.forEach((listener) => listener()),
  };
  return { track, stream: { getTracks: () => [track] } as unknown as MediaStream };
}

let pending: Array<(stream: MediaStream) => void> = [];
let refusals: Array<(error: unknown) => void> = [];
/**
 * The system's audio inputs as enumerateDevices lists them, read anew at each open and device
 * change; null: a web view that does not list them.
 */
let inputs: string[] | null = null;
let devices: EventTarget;

beforeEach(() => {
  vi.useFakeTimers();
  FakeContext.made = [];
  FakeContext.resumeTakes = true;
  FakeContext.workletLoads = false;
  pending = [];
  refusals = [];
  vi.mocked(tellMicrophoneProblem).mockClear();
  vi.stubGlobal("AudioContext", FakeContext);
  inputs = null;
  devices = Object.assign(new EventTarget(), {
    getUserMedia: () =>
      new Promise<MediaStream>((resolve, reject) => {
        pending.push(resolve);
        refusals.push(reject);
      }),
  });
  Object.defineProperty(devices, "enumerateDevices", {
    get: () =>
      inputs &&
      (async () => [
        { kind: "audiooutput", deviceId: "altavoces" },
        ...(inputs ?? []).map((deviceId) => ({ kind: "audioinput", deviceId })),
      ]),
  });
  Object.defineProperty(navigator, "mediaDevices", { configurable: true, value: devices });
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("an opening a close overtakes", () => {
  it("stops the late stream's tracks, makes no context and lets the next open ask anew", async () => {
    const microphone = createPageMicrophone();
    const first = microphone.open();
    microphone.close();
    const late = fakeStream();
    pending[0](late.stream);
    expect(await first).toBe(false);
    expect(late.track.stop).toHaveBeenCalled();
    expect(FakeContext.made).toHaveLength(0);

    const second = microphone.open();
    expect(pending).toHaveLength(2);
    pending[1](fakeStream().stream);
    expect(await second).toBe(true);
    expect(FakeContext.made).toHaveLength(1);
  });

  it("keeps a second opening started after the close when the first one fails late", async () => {
    const microphone = createPageMicrophone();
    const first = microphone.open();
    microphone.close();
    const second = microphone.open();
    pending[0](fakeStream().stream);
    expect(await first).toBe(false);
    // The first's end must not forget the second: a third open shares it.
    expect(microphone.open()).toBe(second);
    pending[1](fakeStream().stream);
    expect(await second).toBe(true);
  });
});

describe("a context the web view holds suspended", () => {
  it("is asked again every second until it runs, then no more", async () => {
    FakeContext.resumeTakes = false;
    const microphone = createPageMicrophone();
    const opened = microphone.open();
    pending[0](fakeStream().stream);
    expect(await opened).toBe(true);
    const [context] = FakeContext.made;
    expect(context.resumes).toBe(1);
    vi.advanceTimersByTime(3_000);
    expect(context.resumes).toBe(4);
    FakeContext.resumeTakes = true;
    vi.advanceTimersByTime(1_000);
    expect(context.state).toBe("running");
    const asked = context.resumes;
    vi.advanceTimersByTime(5_000);
    expect(context.resumes).toBe(asked);
  });

  it("is asked at once by a later open, and no more once closed", async () => {
    FakeContext.resumeTakes = false;
    const microphone = createPageMicrophone();
    const opened = microphone.open();
    pending[0](fakeStream().stream);
    await opened;
    const [context] = FakeContext.made;
    await microphone.open();
    expect(context.resumes).toBe(2);
    microphone.close();
    vi.advanceTimersByTime(5_000);
    expect(context.resumes).toBe(2);
  });
});

class FakeWorkletNode extends FakeNode {
  static made: FakeWorkletNode[] = [];
  readonly name: string;
  port = {
    onmessage: null as ((event: { data: unknown }) => void) | null,
    postMessage: (message: unknown) => {
      // The fallback's processor answers a finish with the block begun and its word.
      if (message === "finish") {
        this.port.onmessage?.({ data: { block: new Int16Array(1_000), done: true } });
      }
    },
  };
  constructor(_context: unknown, name: string) {
    super();
    this.name = name;
    FakeWorkletNode.made.push(this);
  }
}

class RefusingRecorder {
  static isTypeSupported = () => false;
  start() {
    throw new DOMException(
      "The MediaRecorder is unsupported on this platform",
      "NotSupportedError",
    );
  }
}

describe("a web view whose recorder refuses to record", () => {
  beforeEach(() => {
    FakeWorkletNode.made = [];
    vi.stubGlobal("AudioWorkletNode", FakeWorkletNode);
    vi.stubGlobal("MediaRecorder", RefusingRecorder);
  });

  async function openedMicrophone() {
    const microphone = createPageMicrophone();
    const opened = microphone.open();
    const { stream, track } = fakeStream();
    pending[0](stream);
    expect(await opened).toBe(true);
    return Object.assign(microphone, { unplug: () => track.end() });
  }

  it("records the turn as WAV through the worklet on the microphone's own context", async () => {
    FakeContext.workletLoads = true;
    const microphone = await openedMicrophone();
    const stopped: Blob[] = [];
    const levels: number[] = [];
    const recording = microphone.record({
      onLevel: (rms) => levels.push(rms),
      onStop: (audio) => stopped.push(audio),
    });
    expect(FakeWorkletNode.made.map((node) => node.name)).toEqual(["velmora-level", "velmora-pcm"]);
    expect(FakeContext.made).toHaveLength(1);
    // The level tap still feeds the turn's end of speech while the fallback records.
    FakeWorkletNode.made[0].port.onmessage?.({ data: { rms: 0.3, atMs: 10, loudness: 20 } });
    expect(levels).toEqual([0.3]);
    recording?.stop();
    await vi.waitFor(() => expect(stopped).toHaveLength(1));
    expect(stopped[0]).toMatchObject({ type: "audio/wav", size: 44 + 2_000 });
  });

  it("starts no recording where the worklet cannot load, so the turn ends in its error", async () => {
    const microphone = await openedMicrophone();
    expect(microphone.record({ onLevel: () => undefined, onStop: () => undefined })).toBeNull();
  });

  it("ends the turn with what was heard when the microphone goes away, and the next open asks anew", async () => {
    FakeContext.workletLoads = true;
    const microphone = await openedMicrophone();
    const stopped: Blob[] = [];
    microphone.record({ onLevel: () => undefined, onStop: (audio) => stopped.push(audio) });
    microphone.unplug();
    await vi.waitFor(() => expect(stopped).toHaveLength(1));
    expect(stopped[0].type).toBe("audio/wav");
    expect(FakeContext.made[0].state).toBe("closed");
    const again = microphone.open();
    expect(pending).toHaveLength(2);
    pending[1](fakeStream().stream);
    expect(await again).toBe(true);
  });

  it.each([
    // Nothing to move to: closed, and the next open asks anew (and hears there is none).
    ["its device leaves, no input left", [], 1, "closed", 2],
    // The stream now hears another input: renewed at the next open.
    ["its device leaves, another input left", ["audifonos"], 1, "running", 2],
    ["another device comes or goes", ["sala", "audifonos"], 0, "running", 1],
  ])("on a device change where %s: turns ended, the context, streams asked", async (...row) => {
    const [, listed, ends, state, asked] = row;
    FakeContext.workletLoads = true;
    const microphone = await openedMicrophone();
    const stopped: Blob[] = [];
    microphone.record({ onLevel: () => undefined, onStop: (audio) => stopped.push(audio) });
    inputs = listed;
    devices.dispatchEvent(new Event("devicechange"));
    await vi.advanceTimersByTimeAsync(10);
    expect(stopped).toHaveLength(ends);
    expect(FakeContext.made[0].state).toBe(state);
    void microphone.open();
    await vi.advanceTimersByTimeAsync(10);
    expect(pending).toHaveLength(asked);
  });

  it("says at once there is no microphone in a window that is away and the system lists none", async () => {
    inputs = [];
    const hidden = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    expect(await createPageMicrophone().open()).toBe(false);
    expect(pending).toHaveLength(0);
    expect(vi.mocked(tellMicrophoneProblem)).toHaveBeenCalledWith("ninguno", { inMain: true });
    // On screen the request is made: a web view may list nothing before its first grant.
    hidden.mockReturnValue("visible");
    void createPageMicrophone().open();
    await vi.advanceTimersByTimeAsync(10);
    expect(pending).toHaveLength(1);
  });

  it("asks for a stream anew after a recording that heard nothing, once nothing records", async () => {
    FakeContext.workletLoads = true;
    const microphone = await openedMicrophone();
    microphone.heardNothing?.();
    const clip = microphone.record({ onLevel: () => undefined, onStop: () => undefined });
    // A stop word's clip still records: the stream it records from stays.
    void microphone.open();
    expect(pending).toHaveLength(1);
    clip?.stop();
    const fresh = microphone.open();
    expect(FakeContext.made[0].state).toBe("closed");
    expect(pending).toHaveLength(2);
    pending[1](fakeStream().stream);
    expect(await fresh).toBe(true);
    // Heard once more, the new stream is kept.
    void microphone.open();
    expect(pending).toHaveLength(2);
  });

  it("keeps the stream of a window that is away: a new request there waits for the window", async () => {
    FakeContext.workletLoads = true;
    const microphone = await openedMicrophone();
    microphone.heardNothing?.();
    const hidden = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    void microphone.open();
    expect(pending).toHaveLength(1);
    hidden.mockReturnValue("visible");
    void microphone.open();
    expect(pending).toHaveLength(2);
  });
});

describe("a microphone that cannot be opened", () => {
  const told = () => vi.mocked(tellMicrophoneProblem).mock.calls;

  it.each([
    ["no capture device", "NotFoundError", "ninguno"],
    // WebKitGTK's answer when the sound server offers no source at all.
    ["an empty device list", "OverconstrainedError", "ninguno"],
    ["a device another program holds", "NotReadableError", "ninguno"],
    ["a refusal", "NotAllowedError", "denegado"],
  ])("tells %s as %s, in main for the user's own attempt", async (_case, name, problem) => {
    const microphone = createPageMicrophone();
    const opening = microphone.open();
    refusals[0](new DOMException("no", name));
    expect(await opening).toBe(false);
    expect(told()).toEqual([[problem, { inMain: true }]]);
  });

  it("tells the wake word's own attempt on the island only, unless a press joins it", async () => {
    const microphone = createPageMicrophone();
    const alone = microphone.open({ byUser: false });
    refusals[0](new DOMException("no", "NotFoundError"));
    await alone;
    const joined = microphone.open({ byUser: false });
    expect(microphone.open()).toBe(joined);
    refusals[1](new DOMException("no", "NotFoundError"));
    await joined;
    expect(told()).toEqual([
      ["ninguno", { inMain: false }],
      ["ninguno", { inMain: true }],
    ]);
  });

  it("tells nothing for an opening a close overtook, and tells a web view without capture", async () => {
    const microphone = createPageMicrophone();
    const overtaken = microphone.open();
    microphone.close();
    refusals[0](new DOMException("no", "NotFoundError"));
    expect(await overtaken).toBe(false);
    expect(told()).toEqual([]);

    Object.defineProperty(navigator, "mediaDevices", { configurable: true, value: undefined });
    expect(await microphone.open()).toBe(false);
    expect(told()).toEqual([["ninguno", { inMain: true }]]);
  });
});
