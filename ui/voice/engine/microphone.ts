// The page's microphone for the engine: opened once with echo cancellation and noise suppression, an
// analyser for the level, and a level tap on the audio thread (an audio worklet shipped as a bundle
// file, or a script processor where the worklet cannot load) that keeps measuring while the window is
// hidden. Recordings ask for webm only where the web view records it; where its recorder does not
// record, the same worklet module records the stream as PCM on this context.
import { audioWorkletLoaded, loadAudioWorklet, startPcmRecording } from "../pcm/pcmRecording";
import { microphoneProblemOf, tellMicrophoneProblem } from "../microphoneProblem";
import { createStreamRecorder, pageMediaRecorder, type StreamRecorder } from "../recording";
import { engineRecorderType } from "../transcription";
import { blockLevel, LEVEL_BLOCK, LEVEL_PROCESSOR } from "./endOfSpeech";
import { blockLoudness } from "./levelDetector";
import type { Microphone, RecordingHandlers } from "./port";

export const ANALYSER_FFT_SIZE = 512;
export const ANALYSER_SMOOTHING = 0.3;
/** The level shown on the island and the orb: the RMS amplified, at most 1. */
const LEVEL_GAIN = 5;
/** How often a context that does not run is asked again. */
const RESUME_EVERY_MS = 1_000;

type LevelListener = (rms: number, atMs: number, loudness: number) => void;

export async function levelTap(
  context: AudioContext,
  source: MediaStreamAudioSourceNode,
  onLevel: LevelListener,
): Promise<AudioNode> {
  // Nodes that lead nowhere are not pulled; a silent gain takes them to the speakers unheard.
  const sink = context.createGain();
  sink.gain.value = 0;
  sink.connect(context.destination);
  try {
    if (!(await loadAudioWorklet(context))) throw new Error("sin worklet");
    const node = new AudioWorkletNode(context, LEVEL_PROCESSOR, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      channelCount: 1,
    });
    node.port.onmessage = (event: MessageEvent<{ rms: number; atMs: number; loudness: number }>) =>
      onLevel(event.data.rms, event.data.atMs, event.data.loudness);
    source.connect(node).connect(sink);
    return node;
  } catch {
    const processor = context.createScriptProcessor(LEVEL_BLOCK, 1, 1);
    processor.onaudioprocess = (event) => {
      const samples = event.inputBuffer.getChannelData(0);
      onLevel(
        blockLevel(samples),
        (event.playbackTime + samples.length / context.sampleRate) * 1000,
        blockLoudness(samples),
      );
    };
    source.connect(processor).connect(sink);
    return processor;
  }
}

/** A device list that does not come within this long is taken as unknown. */
const DEVICE_LIST_MS = 300;

/** The system's audio inputs, or null where the web view does not list them in time. */
async function audioInputs(): Promise<MediaDeviceInfo[] | null> {
  const devices = navigator.mediaDevices;
  if (!devices?.enumerateDevices) return null;
  let timer = 0;
  const late = new Promise<null>((resolve) => {
    timer = window.setTimeout(resolve, DEVICE_LIST_MS, null);
  });
  const listed = devices
    .enumerateDevices()
    .then((all) => all.filter((device) => device.kind === "audioinput"))
    .catch(() => null);
  return Promise.race([listed, late]).finally(() => window.clearTimeout(timer));
}

/**
 * Calls `gone` when the stream's device leaves the system's list, with whether any input is left.
 * WebKitGTK does not end the tracks of a source the sound server removed: it moves the stream to
 * another source, a monitor of the speakers as often as not, and the track stays live. Gives the
 * function that stops watching.
 */
function watchDevice(
  stream: MediaStream,
  gone: (othersLeft: boolean) => void,
): (() => void) | null {
  const devices = navigator.mediaDevices;
  const deviceId = stream.getTracks()[0]?.getSettings?.().deviceId;
  if (!deviceId || !devices?.addEventListener) return null;
  const check = () => {
    void audioInputs().then((inputs) => {
      if (inputs && !inputs.some((input) => input.deviceId === deviceId)) gone(inputs.length > 0);
    });
  };
  devices.addEventListener("devicechange", check);
  return () => devices.removeEventListener("devicechange", check);
}

/**
 * A page whose window is away may not be given a new stream until it is back (WebKitGTK holds the
 * request while the view is unmapped), so a stream is renewed only on screen.
 */
const onScreen = () => document.visibilityState !== "hidden";

const audioContextClass = (): typeof AudioContext | undefined =>
  window.AudioContext ??
  (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;

export function createPageMicrophone(): Microphone {
  let stream: MediaStream | null = null;
  let context: AudioContext | null = null;
  let recorder: StreamRecorder | null = null;
  let opening: Promise<boolean> | null = null;
  let lastLevel = 0;
  let recordingLevel: LevelListener | null = null;
  let blockListener: ((atMs: number) => void) | null = null;
  let loudnessListener: ((loudness: number, atMs: number) => void) | null = null;
  let resumeTimer: number | null = null;
  /** Moves on with every close, so an opening that a close overtook knows it is over. */
  let closings = 0;
  /** The stops of the recordings running now, so a microphone that goes away ends them. */
  const running = new Set<() => void>();
  /** A recording heard nothing: the stream may be one the sound server no longer feeds. */
  let renew = false;
  let stopWatchingDevices: (() => void) | null = null;

  const onLevel: LevelListener = (rms, atMs, loudness) => {
    lastLevel = rms;
    recordingLevel?.(rms, atMs, loudness);
    blockListener?.(atMs);
    loudnessListener?.(loudness, atMs);
  };

  /**
   * Asks a context that is not running to run, again every second until it does. The wake word
   * opens the microphone at mount, with no gesture on the page: a web view that starts audio only
   * after one keeps that context suspended, its resume never settling, and no level block arrives,
   * so neither the wake word nor a turn's end of speech would hear anything. A later ask (the talk
   * hotkey's open among them) takes once the web view lets it.
   */
  function keepRunning(running: AudioContext): void {
    const ask = () => {
      if (context !== running || running.state === "running" || running.state === "closed") {
        return false;
      }
      void running.resume().catch(() => undefined);
      return true;
    };
    if (!ask() || resumeTimer !== null) return;
    resumeTimer = window.setInterval(() => {
      if (ask()) return;
      if (resumeTimer !== null) window.clearInterval(resumeTimer);
      resumeTimer = null;
    }, RESUME_EVERY_MS);
  }

  /** Whether the user asked for the opening running now, not only a detector. */
  let userAsked = false;

  async function openOnce(): Promise<boolean> {
    const Context = audioContextClass();
    if (!navigator.mediaDevices?.getUserMedia || !Context) {
      tellMicrophoneProblem("ninguno", { inMain: userAsked });
      return false;
    }
    // A close while the microphone opens ends this opening: its tracks are stopped, never kept.
    const generation = closings;
    // A page whose window is away would wait for the window to be back for the request's answer;
    // with no input at all, it is known at once from the list. On screen the request itself says
    // so, and a web view that lists nothing before its first grant cannot mislead it.
    const listing = typeof navigator.mediaDevices.enumerateDevices === "function" && !onScreen();
    const inputs = listing ? await audioInputs() : null;
    if (inputs && inputs.length === 0) {
      if (generation === closings) tellMicrophoneProblem("ninguno", { inMain: userAsked });
      return false;
    }
    let opened: MediaStream;
    try {
      opened = await navigator.mediaDevices.getUserMedia({
        audio: { echoCancellation: true, noiseSuppression: true },
      });
    } catch (error) {
      console.warn("El micrófono no se pudo abrir:", String(error));
      // Every way of speaking to the engine opens through here, and the wake word asks only once
      // until the user starts a turn, so the user is told once per attempt of theirs.
      if (generation === closings) {
        tellMicrophoneProblem(microphoneProblemOf(error), { inMain: userAsked });
      }
      return false;
    }
    if (generation !== closings) {
      opened.getTracks().forEach((track) => track.stop());
      return false;
    }
    const made = new Context();
    stream = opened;
    // A microphone unplugged, or taken away by the system, ends its tracks: the turn ends with what
    // was heard, and the next open asks for a microphone anew instead of reusing a dead one.
    const gone = () => {
      if (stream !== opened) return;
      console.warn("El micrófono se desconectó.");
      running.forEach((stop) => stop());
      microphone.close();
    };
    for (const track of opened.getTracks()) track.addEventListener("ended", gone);
    // Unplugged with other inputs left, the stream now hears one of them: the turn ends, and the
    // next open on screen asks for the system's microphone anew.
    stopWatchingDevices = watchDevice(opened, (othersLeft) => {
      if (!othersLeft) return gone();
      if (stream !== opened) return;
      console.warn("El micrófono se desconectó.");
      running.forEach((stop) => stop());
      renew = true;
    });
    context = made;
    // Opened by a hotkey, with no click on the page: a context that starts suspended is woken.
    keepRunning(made);
    const source = made.createMediaStreamSource(opened);
    const analyser = made.createAnalyser();
    analyser.fftSize = ANALYSER_FFT_SIZE;
    analyser.smoothingTimeConstant = ANALYSER_SMOOTHING;
    source.connect(analyser);
    await levelTap(made, source, onLevel);
    recorder = createStreamRecorder(opened, {
      media: pageMediaRecorder(),
      type: engineRecorderType,
      pcm: () => (audioWorkletLoaded(made) ? startPcmRecording(made, source) : null),
    });
    return generation === closings;
  }

  const microphone: Microphone = {
    open({ byUser = true } = {}) {
      if (renew && running.size === 0 && onScreen()) {
        renew = false;
        if (stream) microphone.close();
      }
      // Every open is a use: a context left suspended is asked again.
      if (context) keepRunning(context);
      if (!opening) userAsked = false;
      // A press that joins the wake word's opening is still the user's.
      if (byUser) userAsked = true;
      if (!opening) {
        const attempt: Promise<boolean> = openOnce().then((opened) => {
          // Refused, or closed meanwhile: the next open asks again, unless one already does.
          if (!opened && opening === attempt) opening = null;
          return opened;
        });
        opening = attempt;
      }
      return opening;
    },
    audioNow: () => (context ? context.currentTime * 1000 : 0),
    heardNothing() {
      renew = true;
    },
    record(handlers: RecordingHandlers) {
      const recording = stream ? recorder?.start() : null;
      if (!recording) return null;
      recordingLevel = handlers.onLevel;
      let stopped = false;
      const stop = () => {
        if (stopped) return;
        stopped = true;
        running.delete(stop);
        if (recordingLevel === handlers.onLevel) recordingLevel = null;
        void recording.finish().then((audio) => handlers.onStop(audio));
      };
      running.add(stop);
      return { stop };
    },
    level: () => Math.min(1, lastLevel * LEVEL_GAIN),
    onBlock(listener) {
      blockListener = listener;
    },
    onLoudness(listener) {
      loudnessListener = listener;
    },
    close() {
      closings += 1;
      stopWatchingDevices?.();
      stopWatchingDevices = null;
      if (resumeTimer !== null) window.clearInterval(resumeTimer);
      resumeTimer = null;
      stream?.getTracks().forEach((track) => track.stop());
      stream = null;
      recorder = null;
      void context?.close().catch(() => undefined);
      context = null;
      opening = null;
      recordingLevel = null;
    },
  };
  return microphone;
}
