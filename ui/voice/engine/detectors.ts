// The wake-word and stop-word detectors: the browser's recognizer where it works, else clips of the
// microphone's sound that the box transcribes. One detector runs at a time: the wake word only while
// the engine is idle, the stop words only while it thinks or speaks. Every start and stop moves a run
// number on, so a late recognizer end, a late clip or a late transcription of an earlier run changes
// nothing.
import type { TranscriptionResult } from "../transcription";
import type { VoiceState, WakeMethod } from "../voiceEngine";
import {
  clipWorthSending,
  observeLoudness,
  QUIET_TRACKER,
  type LevelTracker,
} from "./levelDetector";
import type { EngineClock, EngineDetectors, MicRecording, Microphone } from "./port";
import {
  FRUITLESS_ENDS_TO_GIVE_UP,
  newAlternatives,
  RECOGNIZER_BROKEN_ERRORS,
  type RecognitionEvent,
  type RecognizerFactory,
  type SpeechRecognizer,
} from "./recognizer";
import { holdsName, holdsStopWord, outOfCoolDown, recognizerLanguage } from "./words";

/** The recognizer starts again this long after it ended. */
export const RECOGNIZER_RESTART_MS = 200;

export type ClipStem = "wake" | "stop";

export interface DetectorStatus {
  wakeActive: boolean;
  wakeMethod: WakeMethod;
}

export interface DetectorDeps {
  clock: EngineClock;
  microphone: Microphone;
  /** The browser's recognizer, or null where the web view has none. */
  recognizer: RecognizerFactory | null;
  /** Sends one clip to the box's transcription under its stem. */
  transcribe(audio: Blob, stem: ClipStem): Promise<TranscriptionResult>;
  settings(): { assistantName: string; language: string };
  canAcceptWake(): boolean;
  phase(): VoiceState;
  onWake(): void;
  onStopWord(): void;
  onStatus(status: DetectorStatus): void;
  log: Pick<Console, "warn" | "info">;
}

type Mode = "off" | "wake" | "stop";

interface LevelRun {
  tracker: LevelTracker;
  clip: MicRecording | null;
  inFlight: boolean;
}

const CLIP_LEVEL = () => undefined;

export class VoiceDetectors implements EngineDetectors {
  private readonly deps: DetectorDeps;
  private mode: Mode = "off";
  private run = 0;
  private recognizer: SpeechRecognizer | null = null;
  private recognizerGivenUp = false;
  private fruitlessEnds = 0;
  private restartTimer: unknown = null;
  private level: LevelRun | null = null;
  private microphoneRefused = false;
  private lastWakeAt: number | null = null;
  private reported: DetectorStatus = { wakeActive: false, wakeMethod: "none" };

  constructor(deps: DetectorDeps) {
    this.deps = deps;
  }

  startWake(): void {
    if (this.deps.phase() !== "idle") return;
    this.begin("wake");
  }

  stopWake(): void {
    if (this.mode === "wake") this.halt();
  }

  startStopWords(): void {
    const phase = this.deps.phase();
    if (phase !== "processing" && phase !== "speaking") return;
    this.begin("stop");
  }

  stopStopWords(): void {
    if (this.mode === "stop") this.halt();
  }

  userStartedTurn(): void {
    this.microphoneRefused = false;
  }

  // ---- running and stopping ----------------------------------------------------------------------

  private begin(mode: Mode): void {
    this.halt();
    this.mode = mode;
    if (this.deps.recognizer && !this.recognizerGivenUp) this.startRecognizer(this.run);
    else void this.startLevel(this.run);
  }

  /** Stops whatever runs: the recognizer, its restart, the level feed and a recording clip. */
  private halt(): void {
    this.run += 1;
    this.mode = "off";
    this.stopRecognizer();
    this.stopLevel();
    this.setMethod(null);
  }

  private stopRecognizer(): void {
    if (this.restartTimer !== null) this.deps.clock.clearTimeout(this.restartTimer);
    this.restartTimer = null;
    const recognizer = this.recognizer;
    this.recognizer = null;
    if (!recognizer) return;
    recognizer.onresult = null;
    recognizer.onerror = null;
    recognizer.onend = null;
    try {
      recognizer.abort();
    } catch {
      // A recognizer that already ended may refuse to abort; it is gone either way.
    }
  }

  private stopLevel(): void {
    const level = this.level;
    this.level = null;
    if (!level) return;
    this.deps.microphone.onLoudness?.(null);
    level.clip?.stop();
  }

  private setMethod(method: "sr" | "whisper" | null): void {
    const status: DetectorStatus =
      this.mode === "wake" && method !== null
        ? { wakeActive: true, wakeMethod: method }
        : { wakeActive: false, wakeMethod: "none" };
    if (
      status.wakeActive === this.reported.wakeActive &&
      status.wakeMethod === this.reported.wakeMethod
    )
      return;
    this.reported = status;
    this.deps.onStatus(status);
  }

  /** The detector runs only in its own phase; outside it, it stops by itself. */
  private inItsPhase(): boolean {
    const phase = this.deps.phase();
    if (this.mode === "wake") return phase === "idle";
    if (this.mode === "stop") return phase === "processing" || phase === "speaking";
    return false;
  }

  /** A heard text: the name wakes the engine, a stop word cuts it short. */
  private heard(texts: readonly string[]): boolean {
    if (!this.inItsPhase()) return false;
    const { assistantName, language } = this.deps.settings();
    if (this.mode === "wake") {
      const now = this.deps.clock.now();
      if (!outOfCoolDown(this.lastWakeAt, now) || !this.deps.canAcceptWake()) return false;
      if (!texts.some((text) => holdsName(text, assistantName))) return false;
      this.lastWakeAt = now;
      this.halt();
      this.deps.onWake();
      return true;
    }
    if (!texts.some((text) => holdsStopWord(text, language))) return false;
    this.halt();
    this.deps.onStopWord();
    return true;
  }

  // ---- the browser's recognizer ------------------------------------------------------------------

  private startRecognizer(run: number): void {
    const factory = this.deps.recognizer;
    if (!factory) return;
    let recognizer: SpeechRecognizer;
    try {
      recognizer = factory();
      recognizer.continuous = true;
      recognizer.interimResults = true;
      recognizer.lang = recognizerLanguage(this.deps.settings().language);
      recognizer.maxAlternatives = 3;
    } catch (error) {
      this.giveUpRecognizer(run, error);
      return;
    }
    let resulted = false;
    let failed = false;
    recognizer.onresult = (event: RecognitionEvent) => {
      if (run !== this.run) return;
      resulted = true;
      this.fruitlessEnds = 0;
      this.heard(newAlternatives(event));
    };
    recognizer.onerror = (event) => {
      if (run !== this.run) return;
      const error = String(event?.error ?? "");
      if (RECOGNIZER_BROKEN_ERRORS.has(error)) {
        this.giveUpRecognizer(run, error);
        return;
      }
      failed = true;
    };
    recognizer.onend = () => {
      if (run !== this.run || this.recognizer !== recognizer) return;
      this.recognizer = null;
      if (!resulted) this.fruitlessEnds += 1;
      if (this.fruitlessEnds >= FRUITLESS_ENDS_TO_GIVE_UP) {
        this.giveUpRecognizer(run, "sin resultados");
        return;
      }
      // While thinking or speaking an error ends the stop words for this turn.
      if ((this.mode === "stop" && failed) || !this.inItsPhase()) {
        this.setMethod(null);
        return;
      }
      this.restartTimer = this.deps.clock.setTimeout(() => {
        this.restartTimer = null;
        if (run === this.run && this.inItsPhase()) this.startRecognizer(run);
      }, RECOGNIZER_RESTART_MS);
    };
    this.recognizer = recognizer;
    try {
      recognizer.start();
    } catch (error) {
      this.giveUpRecognizer(run, error);
      return;
    }
    this.setMethod("sr");
  }

  /** A recognizer that cannot work here is dropped for good; the level detector takes over. */
  private giveUpRecognizer(run: number, why: unknown): void {
    if (run !== this.run) return;
    this.deps.log.info(
      "El reconocedor de voz no sirve aquí; escucho con el micrófono:",
      String(why),
    );
    this.recognizerGivenUp = true;
    this.stopRecognizer();
    this.setMethod(null);
    void this.startLevel(run);
  }

  // ---- the level detector ------------------------------------------------------------------------

  private async startLevel(run: number): Promise<void> {
    const { microphone } = this.deps;
    // A refused microphone is not asked again until the user starts a turn, so it never loops.
    if (this.microphoneRefused || !microphone.onLoudness) return;
    const opened = await microphone.open({ byUser: false });
    if (run !== this.run) return;
    if (!opened) {
      this.microphoneRefused = true;
      return;
    }
    if (!this.inItsPhase()) {
      this.halt();
      return;
    }
    const level: LevelRun = { tracker: QUIET_TRACKER, clip: null, inFlight: false };
    this.level = level;
    microphone.onLoudness((loudness, at) => this.onLoudness(run, level, loudness, at));
    this.setMethod("whisper");
  }

  private onLoudness(run: number, level: LevelRun, loudness: number, at: number): void {
    if (run !== this.run || this.level !== level) return;
    if (!this.inItsPhase()) {
      this.halt();
      return;
    }
    const { tracker, action } = observeLoudness(level.tracker, loudness, at, !level.inFlight);
    level.tracker = tracker;
    if (action === "start clip") {
      const stem: ClipStem = this.mode === "wake" ? "wake" : "stop";
      level.clip = this.deps.microphone.record({
        onLevel: CLIP_LEVEL,
        onStop: (audio) => void this.clipEnded(run, level, stem, audio),
      });
      // A recorder that cannot start leaves no clip; the next loud block tries again.
      if (!level.clip) level.tracker = { ...tracker, clipSince: null };
    } else if (action === "stop clip") {
      const clip = level.clip;
      level.clip = null;
      clip?.stop();
    }
  }

  private async clipEnded(run: number, level: LevelRun, stem: ClipStem, audio: Blob) {
    if (run !== this.run || this.level !== level) return;
    if (!clipWorthSending(audio.size) || level.inFlight || !this.inItsPhase()) return;
    if (stem === "wake") {
      if (!outOfCoolDown(this.lastWakeAt, this.deps.clock.now()) || !this.deps.canAcceptWake())
        return;
    }
    level.inFlight = true;
    let result: TranscriptionResult;
    try {
      result = await this.deps.transcribe(audio, stem);
    } catch {
      result = { kind: "failed", status: 0 };
    }
    level.inFlight = false;
    if (run !== this.run || this.level !== level) return;
    // A refused or failed clip is as good as silence.
    if (result.kind === "text") this.heard([result.text]);
  }
}
