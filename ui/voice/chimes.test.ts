import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { END_CHIME, playChime, START_CHIME } from "./chimes";

/** Records each tone as [frequency, start, stop] and its gain envelope as [kind, value, time]. */
function recordingContext() {
  const tones: {
    frequency: number;
    type: string;
    start: number;
    stop: number;
    envelope: unknown[];
  }[] = [];
  const context = {
    currentTime: 2,
    destination: {},
    close: vi.fn(() => Promise.resolve()),
    createGain() {
      const envelope: unknown[] = [];
      const gain = {
        envelope,
        gain: {
          setValueAtTime: (v: number, t: number) => envelope.push(["set", v, t]),
          linearRampToValueAtTime: (v: number, t: number) => envelope.push(["linear", v, t]),
          exponentialRampToValueAtTime: (v: number, t: number) => envelope.push(["exp", v, t]),
        },
        connect: (to: unknown) => to,
      };
      return gain;
    },
    createOscillator() {
      const tone = { frequency: 0, type: "", start: 0, stop: 0, envelope: [] as unknown[] };
      tones.push(tone);
      const oscillator = {
        set type(value: string) {
          tone.type = value;
        },
        frequency: {
          set value(hz: number) {
            tone.frequency = hz;
          },
        },
        connect: (gain: { envelope: unknown[] }) => {
          tone.envelope = gain.envelope;
          return gain;
        },
        start: (at: number) => (tone.start = at),
        stop: (at: number) => (tone.stop = at),
      };
      return oscillator;
    },
  };
  return { context, tones };
}

const round = (value: unknown) =>
  typeof value === "number" ? Math.round(value * 1000) / 1000 : value;

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout"] }));
afterEach(() => vi.useRealTimers());

describe("chimes", () => {
  it.each([
    [
      "start",
      START_CHIME,
      700,
      [
        [
          523.25,
          2,
          2.25,
          [
            ["set", 0, 2],
            ["linear", 0.3, 2.02],
            ["exp", 0.001, 2.22],
          ],
        ],
        [
          659.25,
          2.1,
          2.35,
          [
            ["set", 0, 2.1],
            ["linear", 0.3, 2.12],
            ["exp", 0.001, 2.32],
          ],
        ],
      ],
    ],
    [
      "end",
      END_CHIME,
      600,
      [
        [
          659.25,
          2,
          2.22,
          [
            ["set", 0, 2],
            ["linear", 0.25, 2.02],
            ["exp", 0.001, 2.18],
          ],
        ],
        [
          523.25,
          2.12,
          2.34,
          [
            ["set", 0, 2.12],
            ["linear", 0.25, 2.14],
            ["exp", 0.001, 2.3],
          ],
        ],
      ],
    ],
  ] as const)(
    "plays the %s chime's two sine tones and closes its context after %i ms",
    (_, chime, closeMs, expected) => {
      const { context, tones } = recordingContext();
      playChime(chime, () => context as unknown as AudioContext);
      expect(
        tones.map((t) => [
          t.frequency,
          round(t.start),
          round(t.stop),
          t.envelope.map((step) => (step as unknown[]).map(round)),
        ]),
      ).toEqual(expected);
      expect(tones.every((t) => t.type === "sine")).toBe(true);
      vi.advanceTimersByTime(closeMs - 1);
      expect(context.close).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(context.close).toHaveBeenCalledTimes(1);
    },
  );

  it("stays silent without Web Audio", () => {
    expect(() =>
      playChime(START_CHIME, () => {
        throw new Error("no AudioContext");
      }),
    ).not.toThrow();
  });
});
