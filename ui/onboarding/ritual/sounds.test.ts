import { afterEach, describe, expect, it } from "vitest";
import { setAudioContextMaker } from "./audioContext";
import { playSound, soundsOn, type SoundName } from "./sounds";

/** A context that records which sounds reached it (one oscillator or buffer source each time). */
function recordingContext() {
  let made = 0;
  const param = () => ({
    value: 0,
    setValueAtTime: () => undefined,
    exponentialRampToValueAtTime: () => undefined,
    linearRampToValueAtTime: () => undefined,
  });
  const node = (): Record<string, unknown> => {
    const n: Record<string, unknown> = {
      gain: param(),
      frequency: param(),
      Q: param(),
      connect: (next: unknown) => next,
      start: () => undefined,
      stop: () => undefined,
    };
    return n;
  };
  const ctx = {
    state: "running",
    currentTime: 0,
    sampleRate: 8000,
    destination: {},
    resume: async () => undefined,
    createGain: node,
    createBiquadFilter: node,
    createConvolver: node,
    createOscillator: () => {
      made += 1;
      return node();
    },
    createBufferSource: () => {
      made += 1;
      return node();
    },
    createBuffer: (channels: number, length: number) => ({
      getChannelData: () => new Float32Array(length * channels),
    }),
  };
  return { ctx: ctx as unknown as AudioContext, made: () => made };
}

const ALL: SoundName[] = ["tap", "advance", "chord", "birth", "lift", "thump"];

describe("the sound effects", () => {
  afterEach(() => {
    setAudioContextMaker(null);
    window.localStorage.clear();
  });

  it("with the switch off, only the swipe's thump reaches the audio context", () => {
    const reached = ALL.filter((name) => {
      const { ctx, made } = recordingContext();
      setAudioContextMaker(() => ctx);
      playSound(name, false);
      return made() > 0;
    });
    expect(reached).toEqual(["thump"]);
  });

  it("with the switch on, every one of them sounds", () => {
    const reached = ALL.filter((name) => {
      const { ctx, made } = recordingContext();
      setAudioContextMaker(() => ctx);
      playSound(name, true);
      return made() > 0;
    });
    expect(reached).toEqual(ALL);
  });

  it.each([
    [null, true],
    ["off", false],
    ["on", true],
    ["OFF", true],
    ["0", true],
  ])("onb_sfx %s reads as on: %s", (stored, on) => {
    if (stored !== null) window.localStorage.setItem("onb_sfx", stored);
    expect(soundsOn()).toBe(on);
  });
});
