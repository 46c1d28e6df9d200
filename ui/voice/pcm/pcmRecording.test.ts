// @vitest-environment node
// The fallback recorder's page half against a stand-in worklet node: the blocks the audio thread
// sends become one WAV file, the finish waits for the block begun, and a context that no longer
// runs or never answers still gives what was heard.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PCM_RATE } from "./blocks";
import { startPcmRecording } from "./pcmRecording";
import { readWav } from "./wav";

class FakeNode {
  connect<T>(next: T) {
    return next;
  }
  disconnect() {}
}

class FakeWorkletNode extends FakeNode {
  static made: FakeWorkletNode[] = [];
  readonly sent: unknown[] = [];
  port = {
    onmessage: null as ((event: { data: unknown }) => void) | null,
    postMessage: (message: unknown) => this.sent.push(message),
  };
  constructor() {
    super();
    FakeWorkletNode.made.push(this);
  }
  /** What the audio thread would post. */
  send(samples: number, done = false) {
    this.port.onmessage?.({ data: { block: new Int16Array(samples), done } });
  }
}

const context = (state: AudioContextState) =>
  ({
    state,
    destination: new FakeNode(),
    createGain: () => Object.assign(new FakeNode(), { gain: { value: 1 } }),
  }) as unknown as BaseAudioContext;

const secondsOf = async (blob: Blob) =>
  readWav(new Uint8Array(await blob.arrayBuffer()))?.seconds ?? null;

beforeEach(() => {
  FakeWorkletNode.made = [];
  vi.stubGlobal("AudioWorkletNode", FakeWorkletNode);
});
afterEach(() => vi.unstubAllGlobals());

describe("the fallback recording on the page", () => {
  it("joins the blocks and the last one begun into a file as long as what was heard", async () => {
    const recording = startPcmRecording(context("running"), new FakeNode() as AudioNode);
    const node = FakeWorkletNode.made[0];
    node.send(4_096);
    node.send(4_096);
    const audio = recording?.finish();
    expect(node.sent).toEqual(["finish"]);
    node.send(1_808, true);
    const blob = await audio;
    expect(blob?.type).toBe("audio/wav");
    expect(await secondsOf(blob as Blob)).toBe(10_000 / PCM_RATE);
  });

  it("gives what arrived at once when the context no longer runs", async () => {
    const recording = startPcmRecording(context("closed"), new FakeNode() as AudioNode);
    FakeWorkletNode.made[0].send(4_096);
    expect(await secondsOf((await recording?.finish()) as Blob)).toBe(4_096 / PCM_RATE);
  });

  it("gives what arrived when the audio thread never answers the finish", async () => {
    const late: Array<() => void> = [];
    const recording = startPcmRecording(
      context("running"),
      new FakeNode() as AudioNode,
      (callback) => late.push(callback),
    );
    FakeWorkletNode.made[0].send(4_096);
    const audio = recording?.finish();
    late.forEach((callback) => callback());
    expect(await secondsOf((await audio) as Blob)).toBe(4_096 / PCM_RATE);
  });

  it("drops what it held when cancelled", async () => {
    const recording = startPcmRecording(context("running"), new FakeNode() as AudioNode);
    FakeWorkletNode.made[0].send(4_096);
    recording?.cancel();
    expect((await recording?.finish())?.size).toBe(0);
  });

  it("gives no recording where the worklet node cannot be made", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.stubGlobal("AudioWorkletNode", function refuses() {
      throw new DOMException("no processor", "InvalidStateError");
    });
    expect(startPcmRecording(context("running"), new FakeNode() as AudioNode)).toBeNull();
  });
});
