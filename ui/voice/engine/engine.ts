// The voice engine outside React: one spoken turn at a time (record, transcribe, stream the answer,
// speak it) and the hands-free conversation around it. Asynchronous steps interleave, so instead of
// locks it keeps marks: the interrupted mark tested after a transcription and before every stream
// read, a discard mark on a recording that must not be processed, and a generation number that any
// way back to idle moves on, so a late answer of an abandoned step changes nothing.
import { transcribeRecording } from "../transcription";
import {
  IDLE_VOICE_STATE,
  type ConversationEndReason,
  type VoiceAttachment,
  type VoiceEngineOperations,
  type VoiceEngineState,
  type VoiceState,
} from "../voiceEngine";
import { observeLevel, startTracking, type SpeechTracker } from "./endOfSpeech";
import type { MicRecording, VoiceEnginePort } from "./port";
import {
  activityLabel,
  addAttachment,
  addLinkCards,
  attachedImages,
  cutHistory,
  filesContext,
  isGoodbye,
  linkCard,
  PENDING_ATTACHMENTS_ID,
  putEntry,
  statusActivity,
  turnId,
  type ChatMessage,
} from "./rules";
import { parseVoiceLine, type StageFile, type VoiceLine } from "./stream";
import { createLineSplitter } from "../../shell/kiosk";

/** The pause before the next step after a turn, and after an error. */
export const NEXT_STEP_MS = 200;
export const AFTER_ERROR_MS = 300;
/** Wake detection comes back this long after a suspension lifts. */
export const AFTER_SUSPENSION_MS = 500;
/** From the wake chime to the start of the recording, so the chime is not recorded. */
export const WAKE_TO_RECORDING_MS = 310;
/** An announcement without audio shows this long. */
export const ANNOUNCEMENT_MS = 6_000;
/** Empty utterances in a row that end a conversation. */
export const EMPTY_TURNS_TO_END = 2;

export const VOICE_TURN_SAVED_EVENT = "voice-turn-saved";
export const REM_BLOCKED_EVENT = "rem-blocked";

interface RunningRecording {
  handle: MicRecording;
  tracker: SpeechTracker;
  discard: boolean;
}

export class VoiceEngine implements VoiceEngineOperations {
  private readonly port: VoiceEnginePort;
  private state: VoiceEngineState = IDLE_VOICE_STATE;
  private readonly listeners = new Set<() => void>();
  private history: ChatMessage[] = [];
  private recording: RunningRecording | null = null;
  private stream: AbortController | null = null;
  private generation = 0;
  private interrupted = false;
  private emptyTurns = 0;
  private suspended = false;
  private nextStep: unknown = null;
  private announceTimer: unknown = null;
  private announcing: { stop(): void } | null = null;
  private disposed = false;
  private starting = false;

  constructor(port: VoiceEnginePort) {
    this.port = port;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): VoiceEngineState => this.state;

  private set(patch: Partial<VoiceEngineState>): void {
    const keys = Object.keys(patch) as (keyof VoiceEngineState)[];
    if (keys.every((key) => Object.is(patch[key], this.state[key]))) return;
    const next = { ...this.state, ...patch };
    const before = this.state.state;
    this.state = next;
    if (before !== next.state) this.phaseChanged(before, next.state);
    for (const listener of [...this.listeners]) listener();
  }

  // Wake detection runs only in idle, stop-word detection only while thinking or speaking.
  private phaseChanged(before: VoiceState, after: VoiceState): void {
    const { detectors } = this.port;
    const listensForStop = (phase: VoiceState) => phase === "processing" || phase === "speaking";
    if (listensForStop(after) && !listensForStop(before) && !this.suspended)
      detectors.startStopWords();
    if (!listensForStop(after) && listensForStop(before)) detectors.stopStopWords();
  }

  // ---- timers --------------------------------------------------------------------------------

  /** The one pending next step; any new way back to idle replaces it. */
  private after(ms: number, step: () => void): void {
    this.cancelNextStep();
    this.nextStep = this.port.clock.setTimeout(() => {
      this.nextStep = null;
      if (!this.disposed) step();
    }, ms);
  }

  private cancelNextStep(): void {
    if (this.nextStep !== null) this.port.clock.clearTimeout(this.nextStep);
    this.nextStep = null;
  }

  private startWake(): void {
    if (this.suspended || this.disposed) return;
    this.port.detectors.startWake();
  }

  private stopWake(): void {
    this.port.detectors.stopWake();
  }

  // ---- lifecycle -------------------------------------------------------------------------------

  start(): void {
    this.disposed = false;
    this.startWake();
  }

  dispose(): void {
    this.disposed = true;
    this.cancelNextStep();
    this.goIdle();
    this.stopWake();
    this.port.detectors.stopStopWords();
    this.port.microphone.onBlock(null);
    this.port.microphone.close();
  }

  setSuspended(suspended: boolean): void {
    if (suspended === this.suspended) return;
    this.suspended = suspended;
    if (suspended) {
      this.endConversation("ocupado");
      this.stopWake();
      this.port.detectors.stopStopWords();
      return;
    }
    if (this.state.state === "idle") {
      this.after(AFTER_SUSPENSION_MS, () => {
        if (this.state.state === "idle" && !this.suspended) this.startWake();
      });
    }
  }

  // ---- idle and continuing ---------------------------------------------------------------------

  /** Stops a running recording and forgets it, cancels a stream, silences the speech. */
  private goIdle(): void {
    this.generation += 1;
    const recording = this.recording;
    this.recording = null;
    if (recording) {
      recording.discard = true;
      recording.handle.stop();
    }
    this.stream?.abort();
    this.stream = null;
    if (this.announceTimer !== null) this.port.clock.clearTimeout(this.announceTimer);
    this.announceTimer = null;
    this.announcing?.stop();
    this.announcing = null;
    this.port.speech.setOnQueueEmpty(null);
    this.port.speech.stop();
    this.set({ state: "idle" });
  }

  /** After a turn: the next utterance in conversation mode, else the wake word again. */
  private continueAfterTurn(): void {
    if (!this.state.conversationMode) {
      this.startWake();
      return;
    }
    if (this.state.state !== "idle") return;
    this.stopWake();
    void this.port.microphone.open().then((opened) => {
      if (!opened) {
        this.endConversation("mic denegado");
        return;
      }
      if (this.state.state === "idle" && this.state.conversationMode) this.record();
    });
  }

  private endConversation(
    reason: ConversationEndReason,
    { chime = true }: { chime?: boolean } = {},
  ): void {
    if (!this.state.conversationMode) return;
    this.set({
      conversationMode: false,
      conversationEnd: { reason, at: this.port.clock.epochNow() },
    });
    if (chime) this.port.chimes.end();
    if (this.recording) {
      this.goIdle();
      this.after(NEXT_STEP_MS, () => this.startWake());
    }
  }

  // ---- recording ---------------------------------------------------------------------------------

  private record(): void {
    this.interrupted = false;
    const generation = ++this.generation;
    this.set({ state: "listening", transcript: "", response: "", activity: "", artifacts: [] });
    const running: RunningRecording = {
      handle: { stop: () => undefined },
      tracker: startTracking(this.port.microphone.audioNow()),
      discard: false,
    };
    const handle = this.port.microphone.record({
      onLevel: (rms, at) => this.heard(running, rms, at),
      onStop: (audio) => {
        if (this.recording === running) this.recording = null;
        if (!running.discard && generation === this.generation) void this.process(audio);
      },
    });
    if (!handle) {
      this.port.log.warn("No se pudo empezar a grabar.");
      this.errorPath();
      return;
    }
    running.handle = handle;
    this.recording = running;
  }

  private heard(running: RunningRecording, rms: number, at: number): void {
    if (this.recording !== running || this.state.state !== "listening") return;
    const { tracker, verdict } = observeLevel(running.tracker, rms, at);
    running.tracker = tracker;
    if (verdict === "silence after speech") this.stopRecordingAndProcess();
    else if (verdict === "no speech") {
      this.port.microphone.heardNothing?.();
      if (this.state.conversationMode) this.endConversation("silencio");
      else this.stopRecordingAndProcess();
    }
  }

  readonly startListening = async ({ chime = false }: { chime?: boolean } = {}): Promise<void> => {
    // A second press while the microphone opens would start a second recording beside the first.
    if (this.state.state !== "idle" || this.starting) return;
    this.starting = true;
    this.port.detectors.userStartedTurn();
    if (chime) this.port.chimes.start();
    this.cancelNextStep();
    this.stopWake();
    const generation = this.generation;
    const opened = await this.port.microphone.open().finally(() => (this.starting = false));
    if (opened && this.state.state === "idle" && generation === this.generation) this.record();
  };

  /**
   * A detector heard the assistant's name: the chime, the microphone, and the recording once the
   * chime is over. A refused microphone gives the wake word back.
   */
  readonly wake = (): void => {
    if (this.state.state !== "idle" || this.starting || this.suspended || this.disposed) return;
    this.cancelNextStep();
    this.stopWake();
    this.port.chimes.start();
    const chimedAt = this.port.clock.now();
    const generation = this.generation;
    void this.port.microphone.open().then((opened) => {
      if (generation !== this.generation || this.state.state !== "idle" || this.disposed) return;
      if (!opened) {
        this.after(NEXT_STEP_MS, () => this.startWake());
        return;
      }
      const wait = Math.max(0, WAKE_TO_RECORDING_MS - (this.port.clock.now() - chimedAt));
      this.after(wait, () => {
        if (generation === this.generation && this.state.state === "idle") this.record();
      });
    });
  };

  /** What the detectors run, as the screens read it. */
  readonly detectorStatus = (status: Pick<VoiceEngineState, "wakeActive" | "wakeMethod">): void =>
    this.set(status);

  /** The talk hotkey: idle starts listening with the chime, listening ends the utterance. */
  readonly talkHotkey = (): void => {
    if (this.state.state === "idle") void this.startListening({ chime: true });
    else if (this.state.state === "listening") this.stopRecordingAndProcess();
  };

  readonly stopRecordingAndProcess = (): void => {
    const running = this.recording;
    if (!running || this.state.state !== "listening") return;
    this.set({ state: "processing" });
    running.handle.stop();
  };

  // ---- a spoken turn ---------------------------------------------------------------------------

  private async process(audio: Blob): Promise<void> {
    this.interrupted = false;
    const generation = this.generation;
    const current = () => generation === this.generation && !this.disposed;
    // A recorder that failed under the turn (its worklet never ran) hands over nothing to send.
    if (audio.size === 0) {
      this.port.log.warn("La grabación quedó vacía.");
      this.errorPath();
      return;
    }
    this.set({ state: "processing" });
    const { assistantName, language } = this.port.settings();
    const result = await transcribeRecording({
      audio,
      stem: "recording",
      language,
      path: this.port.paths().transcribe,
      fetcher: this.port.fetcher,
    });
    if (!current()) return;
    if (result.kind === "refused") {
      const detail = result.detail ?? {};
      const reason = typeof detail.reason === "string" ? detail.reason : "rem_active";
      if (reason !== "warming_up") this.port.emit(REM_BLOCKED_EVENT, { ...detail, reason });
      this.goIdle();
      // The box refuses only for now: the wake word stays on, so the user can try again by voice.
      this.after(NEXT_STEP_MS, () => this.startWake());
      return;
    }
    if (result.kind === "failed") {
      this.port.log.warn("La transcripción falló:", result.status);
      this.errorPath();
      return;
    }
    const { text } = result;
    if (text) this.set({ transcript: text });
    if (this.interrupted) return;

    let focus: { relPath: string; view?: Record<string, number> } | null = null;
    if (text) {
      const routed = await this.port.stage.route(text, assistantName);
      if (!current() || this.interrupted) return;
      if (routed.handled) {
        this.goIdle();
        this.after(NEXT_STEP_MS, () => this.continueAfterTurn());
        return;
      }
      focus = routed.focus ?? null;
    }

    if (this.state.conversationMode) {
      if (!text) {
        this.emptyTurns += 1;
        if (this.emptyTurns >= EMPTY_TURNS_TO_END) {
          this.endConversation("sin texto");
          this.goIdle();
          this.after(NEXT_STEP_MS, () => this.startWake());
        } else {
          this.goIdle();
          this.after(NEXT_STEP_MS, () => this.continueAfterTurn());
        }
        return;
      }
      this.emptyTurns = 0;
      if (isGoodbye(text)) this.endConversation("adios", { chime: false });
    }
    await this.chatTurn(text, focus);
  }

  /** Sends the utterance to the box and plays the answer out; shared by spoken and typed turns. */
  private async chatTurn(
    text: string,
    focus: { relPath: string; view?: Record<string, number> } | null,
  ) {
    const generation = this.generation;
    const current = () => generation === this.generation && !this.disposed;
    const id = turnId(this.port.clock.now());
    this.history = [...this.history, { role: "user", content: text }];
    let conversation = this.state.conversation;
    if (text) conversation = putEntry(conversation, { id: `u-${id}`, role: "user", content: text });
    const pending = this.state.attachments;
    const pendingEntry = conversation.find((entry) => entry.id === PENDING_ATTACHMENTS_ID);
    if (pendingEntry) {
      conversation = conversation.map((entry) =>
        entry === pendingEntry ? { ...entry, id: `att-${id}`, removable: false } : entry,
      );
    }
    this.set({ conversation, attachments: [] });

    const settings = this.port.settings();
    const body = {
      message: text,
      messages: this.history,
      voice: settings.voice || "default",
      think: settings.think,
      images: attachedImages(pending),
      files_context: filesContext(pending),
      focus_file: focus?.relPath,
      focus_view: focus?.view,
      client_time: new Date(this.port.clock.epochNow()).toISOString(),
      client_timezone: this.port.timeZone(),
    };
    const controller = new AbortController();
    this.stream = controller;
    let response: Response;
    try {
      response = await this.port.fetcher(this.port.url(this.port.paths().chat), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(body),
        signal: controller.signal,
      });
    } catch (error) {
      if (current()) this.errorPath(error);
      return;
    }
    if (!current()) return;
    if (!response.ok || !response.body) {
      this.errorPath(`estado ${response.status}`);
      return;
    }

    const answer = { text: "", audio: false, files: [] as StageFile[] };
    const answerId = `a-${id}`;
    const showAnswer = () =>
      this.set({
        conversation: putEntry(this.state.conversation, {
          id: answerId,
          role: "assistant",
          content: answer.text,
          ...(answer.files.length > 0 ? { files: answer.files } : {}),
        }),
      });
    const splitter = createLineSplitter((line) => {
      if (!current()) return;
      const parsed = parseVoiceLine(line);
      if (parsed) this.onLine(parsed, answer, showAnswer);
    });
    const reader = response.body.getReader();
    try {
      for (;;) {
        if (this.interrupted || !current()) {
          await reader.cancel().catch(() => undefined);
          return;
        }
        const { done, value } = await reader.read();
        if (done) break;
        if (value) splitter.push(value);
      }
      if (!current()) return;
      splitter.end();
    } catch (error) {
      if (current()) this.errorPath(error);
      return;
    }
    if (!current()) return;
    this.stream = null;

    if (answer.text) {
      this.history = cutHistory([...this.history, { role: "assistant", content: answer.text }]);
      this.port.emit(VOICE_TURN_SAVED_EVENT);
    }
    if (this.interrupted) return;
    const finish = () => {
      if (!current()) return;
      this.port.speech.setOnQueueEmpty(null);
      this.goIdle();
      this.after(NEXT_STEP_MS, () => this.continueAfterTurn());
    };
    if (!answer.audio) {
      finish();
      return;
    }
    this.port.speech.setOnQueueEmpty(finish);
    this.port.speech.markStreamFinished();
  }

  private onLine(
    line: VoiceLine,
    answer: { text: string; audio: boolean; files: StageFile[] },
    showAnswer: () => void,
  ): void {
    const beforeText = answer.text === "";
    switch (line.type) {
      case "text":
        if (!line.content) return;
        answer.text += line.content;
        this.set({
          state: "speaking",
          response: answer.text,
          ...(beforeText ? { activity: "" } : {}),
        });
        showAnswer();
        return;
      case "audio":
        answer.audio = true;
        this.port.speech.addToQueue(line.content);
        return;
      case "tool_call": {
        if (!beforeText) return;
        const opened =
          line.tool === "open_url" ? linkCard(line.args?.url, null, "", "opened") : null;
        this.set({
          activity: activityLabel(line.tool, line.args),
          ...(opened ? { artifacts: addLinkCards(this.state.artifacts, [opened]) } : {}),
        });
        return;
      }
      case "file_attached":
        answer.files = [...answer.files, line.file];
        showAnswer();
        this.port.stage.show("file", line.file);
        return;
      case "file_candidates":
        answer.files = [...answer.files, ...line.items];
        showAnswer();
        this.port.stage.show("grid", line.items);
        return;
      case "file_series":
        this.port.stage.show("series", line.items);
        return;
      case "sources": {
        const cards = line.sources
          .map((source) => linkCard(source.url, source.title, source.snippet, "source"))
          .filter((card) => card !== null);
        if (cards.length > 0) this.set({ artifacts: addLinkCards(this.state.artifacts, cards) });
        return;
      }
      case "status":
        if (beforeText) this.set({ activity: statusActivity(line.content) });
        return;
      case "console":
        this.port.log.info(`[voz] ${line.kind}`, line.line);
        return;
      default:
        exhaustive(line);
    }
  }

  private errorPath(error?: unknown): void {
    if (this.interrupted) return;
    if (error !== undefined) this.port.log.warn("El turno de voz falló:", String(error));
    this.endConversation("error");
    this.goIdle();
    this.after(AFTER_ERROR_MS, () => this.startWake());
  }

  // ---- typed and spoken texts ------------------------------------------------------------------

  readonly sendText = async (raw: string): Promise<void> => {
    const text = raw.trim();
    const phase = this.state.state;
    if (!text || phase === "processing" || phase === "speaking") return;
    // A recording running now would end in a second turn of its own.
    if (phase === "listening") this.goIdle();
    this.cancelNextStep();
    const generation = this.generation;
    const { assistantName } = this.port.settings();
    const routed = await this.port.stage.route(text, assistantName);
    if (generation !== this.generation || this.disposed || routed.handled) return;
    if (this.state.state !== "idle") return;
    this.interrupted = false;
    this.stopWake();
    this.set({ state: "processing", transcript: text, response: "", activity: "", artifacts: [] });
    await this.chatTurn(text, routed.focus ?? null);
  };

  readonly readAloud = async (raw: string): Promise<void> => {
    const text = raw.trim();
    if (!text) return;
    // What runs now is cut without a chime: the text to read takes its place.
    if (this.state.state !== "idle" || this.recording || this.stream) this.interrupted = true;
    this.endConversation("parada", { chime: false });
    this.goIdle();
    this.cancelNextStep();
    this.interrupted = false;
    this.stopWake();
    const generation = this.generation;
    this.set({ state: "speaking" });
    await this.port.speech.play(text);
    if (generation !== this.generation || this.disposed) return;
    this.set({ state: "idle" });
    this.after(NEXT_STEP_MS, () => this.startWake());
  };

  readonly announceExternal = (notice: {
    label: string;
    text: string;
    audioDataB64?: string | null;
  }): boolean => {
    if (this.state.state !== "idle") return false;
    this.cancelNextStep();
    this.interrupted = false;
    this.stopWake();
    const generation = ++this.generation;
    this.set({ state: "speaking", transcript: notice.label, response: notice.text });
    const done = () => {
      if (generation !== this.generation || this.state.state !== "speaking") return;
      this.announcing = null;
      this.goIdle();
      this.after(NEXT_STEP_MS, () => this.startWake());
    };
    if (notice.audioDataB64) {
      const clip = this.port.playWav(notice.audioDataB64);
      if (!clip) {
        this.goIdle();
        this.after(NEXT_STEP_MS, () => this.startWake());
        return false;
      }
      this.announcing = clip;
      void clip.done.then(done);
      return true;
    }
    this.announceTimer = this.port.clock.setTimeout(() => {
      this.announceTimer = null;
      done();
    }, ANNOUNCEMENT_MS);
    return true;
  };

  // ---- conversation mode and interruption -------------------------------------------------------

  readonly setConversationMode = (on: boolean): void => {
    if (!on) {
      this.endConversation("manual");
      return;
    }
    if (this.state.conversationMode) return;
    this.emptyTurns = 0;
    this.port.detectors.userStartedTurn();
    this.set({ conversationMode: true });
    if (this.state.state !== "idle") return;
    this.port.chimes.start();
    this.cancelNextStep();
    this.stopWake();
    void this.port.microphone.open().then((opened) => {
      if (!opened) {
        this.endConversation("mic denegado");
        return;
      }
      if (this.state.state === "idle" && this.state.conversationMode) this.record();
    });
  };

  readonly interrupt = (): void => {
    this.interrupted = true;
    if (this.state.conversationMode) this.endConversation("parada");
    else this.port.chimes.end();
    this.goIdle();
    this.after(NEXT_STEP_MS, () => this.startWake());
  };

  // ---- attachments -----------------------------------------------------------------------------

  private setAttachments(attachments: VoiceAttachment[]): void {
    const others = this.state.conversation.filter((entry) => entry.id !== PENDING_ATTACHMENTS_ID);
    const conversation =
      attachments.length === 0
        ? others
        : putEntry(this.state.conversation, {
            id: PENDING_ATTACHMENTS_ID,
            role: "user",
            content: "",
            attachments,
            removable: true,
          });
    this.set({ attachments, conversation });
  }

  readonly attachFile = (attachment: VoiceAttachment): void => {
    this.setAttachments(addAttachment(this.state.attachments, attachment, this.port.clock.now()));
  };

  readonly removeAttachment = (id: string): void => {
    this.setAttachments(this.state.attachments.filter((attachment) => attachment.id !== id));
  };

  readonly clearAttachment = (): void => this.setAttachments([]);

  /** Calls back on every block of the open microphone with its audio time (ms); null stops it. */
  readonly onAudioBlock = (listener: ((atMs: number) => void) | null): void =>
    this.port.microphone.onBlock(listener);

  readonly getAmplitude = (): number => {
    if (this.state.state === "speaking") return this.port.speech.getTTSAmplitude();
    if (this.state.state === "listening") return this.port.microphone.level();
    return 0;
  };
}

function exhaustive(value: never): never {
  throw new Error(`unexpected voice line ${JSON.stringify(value)}`);
}
