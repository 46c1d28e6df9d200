// The fallback recorder's page half: a worklet node on the microphone's source, its blocks kept as
// they arrive (about 2 MB for a minute) and made into a WAV file when the recording finishes.
import levelWorkletUrl from "../engine/levelWorklet.ts?worker&url";
import { PCM_PROCESSOR, PCM_RATE } from "./blocks";
import type { PcmMessage } from "./processor";
import { WAV_TYPE, wavBlob } from "./wav";

/** What a recorder hands over; shared with the web view's own recorder. */
export interface Recording {
  /**
   * Stops recording and gives the file; an empty one when the recorder cannot be stopped or fails
   * while stopping.
   */
  finish(): Promise<Blob>;
  /** Stops recording without waiting; what it held is dropped. */
  cancel(): void;
}

/** How long a finish waits for the audio thread's last block before it gives what it has. */
export const FINISH_WAIT_MS = 1_000;

const loads = new WeakMap<BaseAudioContext, Promise<boolean>>();
const loaded = new WeakSet<BaseAudioContext>();

/** Adds the page's worklet module to the context once; false where the web view cannot load it. */
export function loadAudioWorklet(
  context: BaseAudioContext,
  url: string = levelWorkletUrl,
): Promise<boolean> {
  let load = loads.get(context);
  if (!load) {
    load = (async () => {
      if (!context.audioWorklet || typeof AudioWorkletNode === "undefined") return false;
      await context.audioWorklet.addModule(url);
      loaded.add(context);
      return true;
    })().catch((error: unknown) => {
      console.warn("El worklet de audio no cargó:", String(error));
      return false;
    });
    loads.set(context, load);
  }
  return load;
}

/** Whether the context's worklet module is loaded, so a recording can start at once. */
export const audioWorkletLoaded = (context: BaseAudioContext): boolean => loaded.has(context);

/**
 * Records the source through the worklet from now on. The context's module must be loaded
 * (`audioWorkletLoaded`); null when the node cannot be made.
 */
export function startPcmRecording(
  context: BaseAudioContext,
  source: AudioNode,
  wait: (callback: () => void, ms: number) => void = (callback, ms) => setTimeout(callback, ms),
): Recording | null {
  let node: AudioWorkletNode;
  const sink = context.createGain();
  try {
    node = new AudioWorkletNode(context, PCM_PROCESSOR, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      channelCount: 1,
      channelCountMode: "explicit",
      channelInterpretation: "speakers",
    });
  } catch (error) {
    console.warn("La grabadora de respaldo no arrancó:", String(error));
    return null;
  }
  // A node that leads nowhere is not pulled; a silent gain takes it to the speakers unheard.
  sink.gain.value = 0;
  source.connect(node).connect(sink).connect(context.destination);
  const blocks: Int16Array<ArrayBuffer>[] = [];
  let done: (() => void) | null = null;
  node.port.onmessage = (event: MessageEvent<PcmMessage>) => {
    if (event.data.block.length > 0) blocks.push(event.data.block);
    if (event.data.done) done?.();
  };
  const release = () => {
    node.port.onmessage = null;
    try {
      source.disconnect(node);
    } catch {
      // Already apart: the context closed under the recording.
    }
    node.disconnect();
    sink.disconnect();
  };
  let finished: Promise<Blob> | null = null;
  return {
    finish() {
      finished ??= new Promise<Blob>((resolve) => {
        let over = false;
        done = () => {
          if (over) return;
          over = true;
          release();
          resolve(wavBlob(blocks, PCM_RATE));
        };
        // A context that no longer runs answers no message: what arrived is the recording.
        if (context.state !== "running") {
          done();
          return;
        }
        node.port.postMessage("finish");
        wait(() => done?.(), FINISH_WAIT_MS);
      });
      return finished;
    },
    cancel() {
      blocks.length = 0;
      release();
      node.port.postMessage("finish");
      finished ??= Promise.resolve(new Blob([], { type: WAV_TYPE }));
    },
  };
}

const audioContextClass = (): typeof AudioContext | undefined =>
  window.AudioContext ??
  (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;

/**
 * The fallback for a stream that has no context of its own yet (dictation, the voice note and the
 * voice conversation): one is made for the recording and closed with it. The first blocks wait for
 * the worklet module to load; a module that cannot load gives an empty file.
 */
export function recordStreamPcm(
  stream: MediaStream,
  createContext: () => AudioContext | null = () => {
    const Context = audioContextClass();
    return Context ? new Context() : null;
  },
): Recording | null {
  let context: AudioContext | null;
  let source: MediaStreamAudioSourceNode;
  try {
    context = createContext();
    if (!context) return null;
    source = context.createMediaStreamSource(stream);
  } catch (error) {
    console.warn("La grabadora de respaldo no arrancó:", String(error));
    return null;
  }
  const own = context;
  // Opened by a hotkey, with no click on the page: a context that starts suspended is woken.
  void own.resume().catch(() => undefined);
  const started = loadAudioWorklet(own).then((ok) => (ok ? startPcmRecording(own, source) : null));
  const close = () => void own.close().catch(() => undefined);
  return {
    async finish() {
      const recording = await started;
      const audio = recording ? await recording.finish() : new Blob([], { type: WAV_TYPE });
      close();
      return audio;
    },
    cancel() {
      void started.then((recording) => {
        recording?.cancel();
        close();
      });
    },
  };
}
