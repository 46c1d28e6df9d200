// The ritual's sound effects, made with Web Audio on the shared context. Each passes through one
// shared reverb but the swipe's thump, which sounds dry and even while effects are switched off:
// it is the one confirmation that the swipe took.
import { readStorage, writeStorage } from "../../platform";
import { ritualAudioContext } from "./audioContext";

export const SFX_KEY = "onb_sfx";

/** Anything but "off" counts as on. */
export const soundsOn = () => readStorage(SFX_KEY) !== "off";
export const storeSoundsOn = (on: boolean) => void writeStorage(SFX_KEY, on ? "on" : "off");

const reverbs = new WeakMap<BaseAudioContext, AudioNode>();

function reverbOf(ctx: AudioContext): AudioNode {
  const found = reverbs.get(ctx);
  if (found) return found;
  const seconds = 1.2;
  const length = Math.max(1, Math.floor(ctx.sampleRate * seconds));
  const impulse = ctx.createBuffer(2, length, ctx.sampleRate);
  for (let channel = 0; channel < 2; channel += 1) {
    const data = impulse.getChannelData(channel);
    for (let i = 0; i < length; i += 1)
      data[i] = (Math.random() * 2 - 1) * Math.pow(1 - i / length, 2.6);
  }
  const convolver = ctx.createConvolver();
  convolver.buffer = impulse;
  const lowpass = ctx.createBiquadFilter();
  lowpass.type = "lowpass";
  lowpass.frequency.value = 2600;
  const wet = ctx.createGain();
  wet.gain.value = 0.32;
  convolver.connect(lowpass).connect(wet).connect(ctx.destination);
  reverbs.set(ctx, convolver);
  return convolver;
}

/** Where a sound goes: the speakers and the shared reverb, or only the speakers when dry. */
function output(ctx: AudioContext, dry = false): AudioNode {
  const bus = ctx.createGain();
  bus.connect(ctx.destination);
  if (!dry) bus.connect(reverbOf(ctx));
  return bus;
}

interface Tone {
  from: number;
  to?: number;
  seconds: number;
  level: number;
  lowpass?: number;
  attack?: number;
  delay?: number;
  type?: OscillatorType;
}

function tone(ctx: AudioContext, out: AudioNode, t: Tone): void {
  const start = ctx.currentTime + (t.delay ?? 0);
  const end = start + t.seconds;
  const osc = ctx.createOscillator();
  osc.type = t.type ?? "sine";
  osc.frequency.setValueAtTime(t.from, start);
  if (t.to !== undefined) osc.frequency.exponentialRampToValueAtTime(t.to, start + t.seconds * 0.8);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(t.level, start + Math.max(0.002, t.attack ?? 0.002));
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  let node: AudioNode = osc;
  if (t.lowpass) {
    const filter = ctx.createBiquadFilter();
    filter.type = "lowpass";
    filter.frequency.value = t.lowpass;
    node = node.connect(filter);
  }
  node.connect(gain).connect(out);
  osc.start(start);
  osc.stop(end + 0.05);
}

function noise(ctx: AudioContext, seconds: number): AudioBufferSourceNode {
  const length = Math.max(1, Math.floor(ctx.sampleRate * seconds));
  const buffer = ctx.createBuffer(1, length, ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < length; i += 1) data[i] = Math.random() * 2 - 1;
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  return source;
}

function click(
  ctx: AudioContext,
  out: AudioNode,
  ms: number,
  level: number,
  band: number,
  q: number,
) {
  const start = ctx.currentTime;
  const source = noise(ctx, ms / 1000);
  const filter = ctx.createBiquadFilter();
  filter.type = "bandpass";
  filter.frequency.value = band;
  filter.Q.value = q;
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(level, start);
  gain.gain.linearRampToValueAtTime(0, start + ms / 1000);
  source.connect(filter).connect(gain).connect(out);
  source.start(start);
}

function sweep(ctx: AudioContext, out: AudioNode): void {
  const start = ctx.currentTime;
  const source = noise(ctx, 0.55);
  const filter = ctx.createBiquadFilter();
  filter.type = "bandpass";
  filter.Q.value = 0.8;
  filter.frequency.setValueAtTime(520, start);
  filter.frequency.exponentialRampToValueAtTime(2600, start + 0.5);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(0.04, start + 0.12);
  gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.55);
  source.connect(filter).connect(gain).connect(out);
  source.start(start);
}

function birth(ctx: AudioContext, out: AudioNode): void {
  const t0 = ctx.currentTime;
  const master = ctx.createGain();
  master.gain.value = 0.55;
  master.connect(out);
  const voice = (
    glides: { from: number; to: number; over: number; level: number }[],
    lowpass: { from: number; to?: number; over?: number },
    peak: number,
    peakAt: number,
    downAt: number,
  ) => {
    const filter = ctx.createBiquadFilter();
    filter.type = "lowpass";
    filter.frequency.setValueAtTime(lowpass.from, t0);
    if (lowpass.to)
      filter.frequency.exponentialRampToValueAtTime(lowpass.to, t0 + (lowpass.over ?? 1));
    const env = ctx.createGain();
    env.gain.setValueAtTime(0.0001, t0);
    env.gain.exponentialRampToValueAtTime(peak, t0 + peakAt);
    env.gain.exponentialRampToValueAtTime(0.0001, t0 + downAt);
    filter.connect(env).connect(master);
    for (const g of glides) {
      const osc = ctx.createOscillator();
      osc.frequency.setValueAtTime(g.from, t0);
      osc.frequency.exponentialRampToValueAtTime(g.to, t0 + g.over);
      const level = ctx.createGain();
      level.gain.value = g.level;
      osc.connect(level).connect(filter);
      osc.start(t0);
      osc.stop(t0 + downAt + 0.05);
    }
  };
  voice(
    [
      { from: 24, to: 54, over: 1.1, level: 1 },
      { from: 40, to: 88, over: 1.0, level: 0.5 },
    ],
    { from: 110, to: 520, over: 1.4 },
    1,
    0.3,
    2.7,
  );
  voice([{ from: 110, to: 172, over: 1.1, level: 1 }], { from: 900 }, 0.32, 0.75, 2.48);
  voice([{ from: 392, to: 587.33, over: 1.2, level: 1 }], { from: 1700 }, 0.085, 0.95, 2.57);
}

function thump(ctx: AudioContext, out: AudioNode): void {
  const t0 = ctx.currentTime;
  const filter = ctx.createBiquadFilter();
  filter.type = "lowpass";
  filter.frequency.value = 190;
  filter.Q.value = 0.7;
  const env = ctx.createGain();
  env.gain.setValueAtTime(0.0001, t0);
  env.gain.exponentialRampToValueAtTime(0.55, t0 + 0.006);
  env.gain.exponentialRampToValueAtTime(0.0001, t0 + 0.6);
  filter.connect(env).connect(out);
  for (const [from, to, over, level] of [
    [80, 38, 0.18, 1],
    [120, 50, 0.16, 0.5],
  ]) {
    const osc = ctx.createOscillator();
    osc.frequency.setValueAtTime(from, t0);
    osc.frequency.exponentialRampToValueAtTime(to, t0 + over);
    const gain = ctx.createGain();
    gain.gain.value = level;
    osc.connect(gain).connect(filter);
    osc.start(t0);
    osc.stop(t0 + 0.65);
  }
  const burst = noise(ctx, 0.03);
  const gain = ctx.createGain();
  gain.gain.value = 0.25;
  burst.connect(gain).connect(filter);
  burst.start(t0);
}

export type SoundName = "tap" | "advance" | "chord" | "birth" | "lift" | "thump";

const SOUNDS: Record<SoundName, (ctx: AudioContext) => void> = {
  tap: (ctx) => {
    const out = output(ctx);
    click(ctx, out, 16, 0.028, 1900, 0.5);
    tone(ctx, out, {
      from: 247,
      to: 220,
      seconds: 0.16,
      level: 0.05,
      lowpass: 1100,
      attack: 0.004,
    });
    tone(ctx, out, {
      from: 494,
      seconds: 0.12,
      level: 0.012,
      lowpass: 2200,
      attack: 0.004,
      delay: 0.004,
    });
  },
  advance: (ctx) => {
    const out = output(ctx);
    click(ctx, out, 16, 0.02, 1500, 0.5);
    tone(ctx, out, {
      from: 330,
      to: 300,
      seconds: 0.34,
      level: 0.058,
      lowpass: 1900,
      attack: 0.006,
    });
    tone(ctx, out, {
      from: 660,
      seconds: 0.26,
      level: 0.02,
      lowpass: 2600,
      attack: 0.006,
      delay: 0.004,
    });
  },
  chord: (ctx) => {
    const out = output(ctx);
    tone(ctx, out, { from: 196, seconds: 1.6, level: 0.04, lowpass: 1600, attack: 0.22 });
    tone(ctx, out, {
      from: 261.63,
      seconds: 1.6,
      level: 0.034,
      lowpass: 1700,
      attack: 0.26,
      delay: 0.1,
    });
    tone(ctx, out, {
      from: 329.63,
      seconds: 1.7,
      level: 0.028,
      lowpass: 1800,
      attack: 0.3,
      delay: 0.2,
    });
  },
  birth: (ctx) => birth(ctx, output(ctx)),
  lift: (ctx) => {
    const out = output(ctx);
    tone(ctx, out, { from: 196, to: 392, seconds: 0.7, level: 0.05, lowpass: 2100, attack: 0.04 });
    tone(ctx, out, {
      from: 523.25,
      seconds: 0.7,
      level: 0.03,
      lowpass: 2400,
      attack: 0.08,
      delay: 0.34,
    });
    sweep(ctx, out);
  },
  thump: (ctx) => thump(ctx, output(ctx, true)),
};

/** Plays a sound when effects are on (the thump always); a page without audio stays silent. */
export function playSound(name: SoundName, on = soundsOn()): void {
  if (!on && name !== "thump") return;
  const ctx = ritualAudioContext();
  if (!ctx) return;
  try {
    SOUNDS[name](ctx);
  } catch {
    // A sound that cannot be made is not worth stopping the ritual for.
  }
}
