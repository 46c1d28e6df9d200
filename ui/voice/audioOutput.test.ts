import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPageAudioOutput, levelFromBins, playInElement } from "./audioOutput";

/** An audio element whose play() does what the case says. */
function fakeElement(start: () => Promise<void> = () => Promise.resolve()) {
  const element = {
    src: "",
    paused: true,
    onended: null as (() => void) | null,
    onerror: null as (() => void) | null,
    play: vi.fn(() => {
      element.paused = false;
      return start();
    }),
    pause: vi.fn(() => {
      element.paused = true;
    }),
  };
  return element;
}

/** Just enough of an AudioContext to see what the output asks of it. */
function fakeContext(state: AudioContextState = "running") {
  const tones: { gain: number; starts: number; stops: number }[] = [];
  const context = {
    state,
    currentTime: 10,
    destination: {},
    resume: vi.fn(() => Promise.resolve()),
    close: vi.fn(() => Promise.resolve()),
    analyser: null as null | { fftSize: number; smoothingTimeConstant: number },
    createAnalyser() {
      context.analyser = {
        fftSize: 0,
        smoothingTimeConstant: 0,
        frequencyBinCount: 128,
        connect: vi.fn(),
        getByteFrequencyData: (bins: Uint8Array) => bins.fill(17),
      } as never;
      return context.analyser;
    },
    createMediaElementSource: vi.fn(() => ({ connect: vi.fn(), disconnect: vi.fn() })),
    createGain() {
      const gain = { gain: { value: 1 }, connect: (to: unknown) => to, disconnect: vi.fn() };
      return gain;
    },
    createOscillator() {
      const tone = { gain: 0, starts: 0, stops: 0 };
      tones.push(tone);
      return {
        connect: (gain: { gain: { value: number } }) => {
          tone.gain = gain.gain.value;
          return gain;
        },
        start: (at: number) => (tone.starts = at),
        stop: (at: number) => (tone.stops = at),
        onended: null,
      };
    },
  };
  return { context, tones };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("levelFromBins", () => {
  it.each([
    ["no bins", [], 0],
    ["silence", [0, 0, 0, 0], 0],
    ["a sixth of full scale", [255, 0, 0, 0, 0, 0], 1],
    [
      "a twelfth of full scale",
      [255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
      0.5,
    ],
    ["full scale, capped", [255, 255], 1],
  ])("gives %s the level %d", (_, bins, level) => {
    expect(levelFromBins(bins)).toBeCloseTo(level, 6);
  });
});

describe("playInElement", () => {
  it.each([
    ["ended", (e: ReturnType<typeof fakeElement>) => e.onended?.(), "ended"],
    ["error", (e: ReturnType<typeof fakeElement>) => e.onerror?.(), "error"],
  ] as const)("settles on the element's %s event", async (_, fire, end) => {
    const element = fakeElement();
    const clip = playInElement(element as unknown as HTMLAudioElement, "blob:x");
    expect(element.src).toBe("blob:x");
    fire(element);
    expect(await clip.done).toBe(end);
  });

  it.each([
    ["NotAllowedError", "refused"],
    ["NotSupportedError", "error"],
  ])("settles a play() rejected with %s as %s", async (name, end) => {
    const element = fakeElement(() => Promise.reject(new DOMException("no", name)));
    expect(await playInElement(element as unknown as HTMLAudioElement, "blob:x").done).toBe(end);
  });

  it("pauses on stop and settles once", async () => {
    const element = fakeElement();
    const clip = playInElement(element as unknown as HTMLAudioElement, "blob:x");
    clip.stop();
    element.onended?.();
    expect(await clip.done).toBe("stopped");
    expect(element.pause).toHaveBeenCalled();
  });
});

describe("createPageAudioOutput", () => {
  function output(state: AudioContextState = "running") {
    const { context, tones } = fakeContext(state);
    const createContext = vi.fn(() => context as unknown as AudioContext);
    const target = new EventTarget();
    const speakers = createPageAudioOutput({
      createContext,
      createElement: () => fakeElement() as unknown as HTMLAudioElement,
      target,
    });
    return { speakers, context, tones, createContext, target };
  }

  it("makes one context and meter, on the first metered clip only", () => {
    const { speakers, context, createContext } = output();
    speakers.play("blob:spoken", false);
    expect(createContext).not.toHaveBeenCalled();
    expect(speakers.level()).toBe(0);
    speakers.play("blob:1", true);
    speakers.play("blob:2", true);
    expect(createContext).toHaveBeenCalledTimes(1);
    expect(context.analyser).toMatchObject({ fftSize: 256, smoothingTimeConstant: 0.8 });
    expect(context.createMediaElementSource).toHaveBeenCalledTimes(2);
    expect(speakers.level()).toBeCloseTo(0.4);
  });

  it("plays a prepared clip in the element that loaded it, without loading it again", () => {
    const elements: (ReturnType<typeof fakeElement> & {
      preload: string;
      removeAttribute: ReturnType<typeof vi.fn>;
    })[] = [];
    const speakers = createPageAudioOutput({
      createContext: () => fakeContext().context as unknown as AudioContext,
      createElement: () => {
        const element = Object.assign(fakeElement(), { preload: "", removeAttribute: vi.fn() });
        elements.push(element);
        return element as unknown as HTMLAudioElement;
      },
    });
    speakers.prepare?.("blob:next");
    speakers.prepare?.("blob:later");
    expect(elements.map((element) => [element.src, element.preload])).toEqual([
      ["blob:next", "auto"],
      ["blob:later", "auto"],
    ]);
    speakers.play("blob:next", true);
    expect(elements).toHaveLength(2);
    expect(elements[0].play).toHaveBeenCalledTimes(1);
    speakers.forget?.("blob:later");
    expect(elements[1].removeAttribute).toHaveBeenCalledWith("src");
    speakers.play("blob:later", true);
    expect(elements).toHaveLength(3);
  });

  it("resumes a suspended context on a click, a key or a touch", () => {
    const { speakers, context, target } = output("suspended");
    speakers.play("blob:1", true);
    context.resume.mockClear();
    for (const name of ["click", "keydown", "touchstart"]) target.dispatchEvent(new Event(name));
    expect(context.resume).toHaveBeenCalledTimes(3);
    speakers.release();
    target.dispatchEvent(new Event("click"));
    expect(context.resume).toHaveBeenCalledTimes(3);
    expect(context.close).toHaveBeenCalled();
  });

  it("keeps the device awake with an inaudible tone every 45 s while the context runs", () => {
    const { speakers, context, tones } = output();
    speakers.play("blob:1", true);
    vi.advanceTimersByTime(44_999);
    expect(tones).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(tones).toEqual([{ gain: 0.0000001, starts: 10, stops: 10.1 }]);
    context.state = "suspended";
    vi.advanceTimersByTime(45_000);
    expect(tones).toHaveLength(1);
  });

  it("plays the clips unmeasured when no audio context can be made", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const elements: ReturnType<typeof fakeElement>[] = [];
    const speakers = createPageAudioOutput({
      createContext: () => {
        throw new Error("no audio device");
      },
      createElement: () => {
        const element = fakeElement();
        elements.push(element);
        return element as unknown as HTMLAudioElement;
      },
    });
    speakers.play("blob:1", true);
    speakers.play("blob:2", true);
    expect(elements.map((element) => element.play.mock.calls.length)).toEqual([1, 1]);
    expect(speakers.level()).toBe(0);
    expect(warn).toHaveBeenCalledTimes(1);
  });
});
