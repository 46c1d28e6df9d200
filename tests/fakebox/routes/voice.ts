// Speech: synthesis for a signed-in user and for the kiosk, transcription of a recording, the box's
// silent mode on the box's own clock, the REM notice's recording, and the engines: each engine's
// voices, Qwen3-TTS's download and removal walking their phases on the box's clock, and voice
// cloning. A test steers them through `voiceControls(box)`.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { readWav } from "../../../ui/voice/pcm/wav";

export interface SynthesisRecord {
  path: string;
  text: string;
  lang: string;
  voice: string;
  engine: string;
  at: number;
}

export interface BoxVoice {
  id: string;
  name: string;
  gender?: "female" | "male";
  lang: string;
}

/** Kokoro's voices, as the box lists them. */
export const KOKORO_CATALOGUE: readonly BoxVoice[] = [
  { id: "ef_dora", name: "Dora", gender: "female", lang: "es" },
  { id: "em_alex", name: "Alex", gender: "male", lang: "es" },
  { id: "em_santa", name: "Santa", gender: "male", lang: "es" },
  { id: "af_sarah", name: "Sarah", gender: "female", lang: "en" },
  { id: "af_sky", name: "Sky", gender: "female", lang: "en" },
  { id: "af_bella", name: "Bella", gender: "female", lang: "en" },
  { id: "am_adam", name: "Adam", gender: "male", lang: "en" },
  { id: "am_michael", name: "Michael", gender: "male", lang: "en" },
  { id: "bf_emma", name: "Emma", gender: "female", lang: "en-gb" },
  { id: "bm_george", name: "George", gender: "male", lang: "en-gb" },
];

/** Qwen3-TTS's own voices, listed once it is downloaded. */
export const QWEN3_CATALOGUE: readonly BoxVoice[] = [
  { id: "clon_velisa", name: "Velisa", gender: "female", lang: "es" },
  { id: "clon_tomaro", name: "Tomaro", gender: "male", lang: "es" },
];

export interface CloneRecord {
  name: string;
  gender: string;
  refText: string;
  fileName: string;
  type: string;
  bytes: number;
}

export interface Qwen3Controls {
  installed: boolean;
  /** The download or removal running, from when it was asked for on the box's clock. */
  run: { action: "install" | "uninstall"; startedAt: number } | null;
  /** The last job once it ended; a failed one stays to be shown. */
  lastJob: { phase: string; detail: unknown } | null;
  /** How long each phase lasts on the box's clock. */
  phaseMs: number;
  /** The phases a download walks before Qwen3 is installed. */
  installPhases: string[];
  /** When set, the next download ends failed with this detail once its phases are walked. */
  failWith: unknown;
  estimateGb: number;
  /** The cloned voices, listed with Qwen3's own. */
  clones: BoxVoice[];
  /** Every accepted clone request, as the page sent it. */
  readonly cloneRequests: CloneRecord[];
  /** Called once a removal ends, so the account's voice can go back to Kokoro. */
  onRemoved: () => void;
}

export interface TranscriptionRecord {
  /** The multipart part's file name and type, as the page sent them. */
  fileName: string;
  type: string;
  bytes: number;
  language: string;
  /** How long a WAV recording lasts, read from its samples; absent for the encoded types. */
  seconds?: number;
  /**
   * How much of a 16-bit WAV is louder than a quiet room (20 ms windows above -40 dBFS), in
   * seconds: a recording of a microphone that went deaf is as long as a spoken one, but silent.
   */
  voicedSeconds?: number;
}

const VOICED_WINDOW_SECONDS = 0.02;
const VOICED_RMS = 32_768 / 100;

function voicedSeconds(samples: Int16Array, sampleRate: number, channels: number): number {
  const window = Math.max(1, Math.round(VOICED_WINDOW_SECONDS * sampleRate) * channels);
  let voiced = 0;
  for (let start = 0; start + window <= samples.length; start += window) {
    let sum = 0;
    for (let i = start; i < start + window; i += 1) sum += samples[i] * samples[i];
    if (Math.sqrt(sum / window) > VOICED_RMS) voiced += 1;
  }
  return (voiced * window) / channels / sampleRate;
}

export interface TranscribeReply {
  status: number;
  body: unknown;
}

export type EngineStem = "recording" | "wake" | "stop";

export type TranscribePath = "voice/transcribe" | "quick/voice/transcribe";

/** What a recording of the voice engine hears, in turn, when no answer is queued. */
export const DEMO_QUESTIONS = [
  "¿Qué tiempo hace hoy?",
  "Recuérdame comprar pan",
  "Cuéntame un dato curioso",
  // With main away, the answer puts the video on the stage and the next turns drive it.
  "Muéstrame el video de la playa",
  "Pausa el video",
  "Adelántalo treinta segundos",
  "Ciérralo",
] as const;

/** A refusal while the box rests or warms up, as a test queues it. */
export const refusedReply = (reason: string, remainingSeconds = 60): TranscribeReply => ({
  status: 423,
  body: { detail: { reason, remaining_seconds: remainingSeconds } },
});

export interface VoiceControls {
  /** Every transcription request, in the order they reached the box. */
  readonly transcriptions: TranscriptionRecord[];
  /** The dictation's next transcription answers: a status and a body; the demo text once they run out. */
  transcribeReplies: TranscribeReply[];
  /**
   * The voice engine's next answers per file stem ("recording", "wake", "stop"); once a stem's run
   * out, a recording hears the demo questions in turn and a clip hears nothing.
   */
  engineReplies: Record<EngineStem, TranscribeReply[]>;
  /**
   * The next answers of one transcription path whatever the file's stem, before the queues above:
   * the global dictation's on quick/voice/transcribe, the chat's voice note and voice conversation
   * on voice/transcribe.
   */
  pathReplies: Record<TranscribePath, TranscribeReply[]>;
  /**
   * The next quick/voice/transcribe with a kiosk token answers 401 and the box stops taking that
   * token, as a box that restarted would; a renewed token is taken again.
   */
  refuseKioskTokenOnce: boolean;
  /**
   * The box by hand: with nothing queued, every wake clip says "oye" and the assistant's name and
   * every stop clip says "para", so the wake word and the stop words can be tried out loud.
   */
  demoClips: boolean;
  /** Every synthesis request's text, in the order they reached the box. */
  readonly texts: SynthesisRecord[];
  /** Each synthesis answer waits this long. */
  synthDelayMs: number;
  /** The length of each synthesized clip. */
  synthClipMs: number;
  /** Silent mode: the end of a timed silence on the box's clock, "off" or "until_off". */
  silence: number | "off" | "until_off";
  rem: { status: number; bytes: number; voice: string; lang: string };
  qwen3: Qwen3Controls;
}

const DURATIONS: Record<string, number> = { "5min": 300, "30min": 1800, "1h": 3600 };
const SAMPLE_RATE = 8000;
// The page reads these two of the notice's headers, so its CORS answer must expose them.
const REM_EXPOSED = "Content-Disposition, X-Request-Id, X-REM-Voice, X-REM-Lang";

const controls = new WeakMap<FakeBox, VoiceControls>();

/** A mono 16-bit WAV of a soft 440 Hz tone, `ms` long, or padded to exactly `bytes` bytes. */
export function makeWav(ms: number, bytes?: number): Uint8Array {
  const samples = Math.max(1, Math.round((SAMPLE_RATE * ms) / 1000));
  const dataBytes = bytes !== undefined ? Math.max(0, bytes - 44) & ~1 : samples * 2;
  const buffer = Buffer.alloc(44 + dataBytes);
  buffer.write("RIFF", 0, "ascii");
  buffer.writeUInt32LE(36 + dataBytes, 4);
  buffer.write("WAVE", 8, "ascii");
  buffer.write("fmt ", 12, "ascii");
  buffer.writeUInt32LE(16, 16);
  buffer.writeUInt16LE(1, 20);
  buffer.writeUInt16LE(1, 22);
  buffer.writeUInt32LE(SAMPLE_RATE, 24);
  buffer.writeUInt32LE(SAMPLE_RATE * 2, 28);
  buffer.writeUInt16LE(2, 32);
  buffer.writeUInt16LE(16, 34);
  buffer.write("data", 36, "ascii");
  buffer.writeUInt32LE(dataBytes, 40);
  for (let i = 0; i < dataBytes / 2; i += 1) {
    buffer.writeInt16LE(
      Math.round(3000 * Math.sin((2 * Math.PI * 440 * i) / SAMPLE_RATE)),
      44 + i * 2,
    );
  }
  return new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength);
}

/** The same clip as the Base64 text an answer stream carries. */
export const makeWavBase64 = (ms: number) => Buffer.from(makeWav(ms)).toString("base64");

export function voiceControls(box: FakeBox): VoiceControls {
  const found = controls.get(box);
  if (!found) throw new Error("the voice routes are not installed on this box");
  return found;
}

/** What the demo transcription hears in any recording. */
export const TRANSCRIPT_TEXT = "Recuérdame comprar pan";

async function readForm(ctx: RequestContext): Promise<FormData | null> {
  const type = ctx.headers["content-type"];
  if (typeof type !== "string" || !type.startsWith("multipart/form-data")) return null;
  try {
    return await new Response(new Uint8Array(ctx.rawBody), {
      headers: { "Content-Type": type },
    }).formData();
  } catch {
    return null;
  }
}

interface MultipartPart {
  name: string;
  /** null for a plain field. */
  fileName: string | null;
  type: string;
  data: Buffer;
}

/**
 * The parts of a multipart body, read by hand: Node's own reader cannot take a file part while
 * the box runs inside a jsdom test, and the routes need each part's name, file name and type.
 */
export function multipartParts(ctx: RequestContext): MultipartPart[] | null {
  const type = ctx.headers["content-type"];
  const boundary =
    typeof type === "string" ? /boundary=("?)([^";]+)\1/i.exec(type)?.[2] : undefined;
  if (!boundary || !String(type).startsWith("multipart/form-data")) return null;
  const body = ctx.rawBody;
  const marker = Buffer.from(`--${boundary}`);
  const parts: MultipartPart[] = [];
  let at = body.indexOf(marker);
  while (at >= 0) {
    const start = at + marker.length;
    if (body.subarray(start, start + 2).toString() === "--") break;
    const next = body.indexOf(marker, start);
    if (next < 0) return null;
    const chunk = body.subarray(start + 2, next - 2);
    const split = chunk.indexOf("\r\n\r\n");
    if (split < 0) return null;
    const headers = chunk.subarray(0, split).toString("utf8");
    const disposition = /content-disposition:([^\r\n]*)/i.exec(headers)?.[1] ?? "";
    parts.push({
      name: /\bname="([^"]*)"/.exec(disposition)?.[1] ?? "",
      fileName: /\bfilename="([^"]*)"/.exec(disposition)?.[1] ?? null,
      type: /content-type:\s*([^\r\n]*)/i.exec(headers)?.[1]?.trim() ?? "",
      data: chunk.subarray(split + 4),
    });
    at = next;
  }
  return parts;
}

async function formField(ctx: RequestContext, name: string): Promise<string | null> {
  const value = (await readForm(ctx))?.get(name);
  return typeof value === "string" ? value : null;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function installVoiceRoutes(box: FakeBox): void {
  const voice: VoiceControls = {
    transcriptions: [],
    transcribeReplies: [],
    engineReplies: { recording: [], wake: [], stop: [] },
    pathReplies: { "voice/transcribe": [], "quick/voice/transcribe": [] },
    refuseKioskTokenOnce: false,
    demoClips: false,
    texts: [],
    synthDelayMs: 0,
    synthClipMs: 200,
    silence: "off",
    rem: { status: 200, bytes: 4000, voice: "es-MX-Dalia", lang: "es" },
    qwen3: {
      installed: false,
      run: null,
      lastJob: null,
      phaseMs: 8000,
      installPhases: ["requested", "building", "starting", "downloading_model"],
      failWith: null,
      estimateGb: 4.2,
      clones: [],
      cloneRequests: [],
      onRemoved: () => undefined,
    },
  };
  controls.set(box, voice);

  async function synthesize(ctx: RequestContext): Promise<Answer> {
    const text = await formField(ctx, "text");
    if (text === null || text.trim() === "") {
      return { status: 422, body: detail.list("Falta el texto") };
    }
    voice.texts.push({
      path: ctx.path,
      text,
      lang: (await formField(ctx, "lang")) ?? "",
      voice: (await formField(ctx, "voice")) ?? "",
      engine: (await formField(ctx, "engine")) ?? "",
      at: box.clock.now(),
    });
    if (voice.synthDelayMs > 0) await sleep(voice.synthDelayMs);
    return { headers: { "Content-Type": "audio/wav" }, chunks: [makeWav(voice.synthClipMs)] };
  }

  box.route("POST", "voice/synthesize", (ctx) => {
    const claims = requireUser(ctx);
    return isAnswer(claims) ? claims : synthesize(ctx);
  });

  box.route("POST", "quick/voice/synthesize", (ctx) => {
    if (ctx.auth?.kind !== "kiosk")
      return { status: 401, body: detail.text("Kiosk token required") };
    return synthesize(ctx);
  });

  function silentState() {
    if (voice.silence === "off") return { engaged: false, until: null, seconds_left: 0 };
    if (voice.silence === "until_off") return { engaged: true, until: null, seconds_left: 0 };
    const left = Math.ceil((voice.silence - box.clock.now()) / 1000);
    if (left <= 0) {
      voice.silence = "off";
      return { engaged: false, until: null, seconds_left: 0 };
    }
    return { engaged: true, until: new Date(voice.silence).toISOString(), seconds_left: left };
  }

  let demoTurn = 0;
  const stemOf = (fileName: string) => fileName.replace(/\.[^.]*$/, "");
  const isEngineStem = (stem: string): stem is EngineStem =>
    stem === "recording" || stem === "wake" || stem === "stop";

  // Recorders give webm, in WebKitGTK mp4, and the fallback recorder WAV, which is read to the end so
  // a test knows how long the recording the page sent was; anything else is refused as the box would.
  function transcribe(ctx: RequestContext, path: TranscribePath): Answer {
    const parts = multipartParts(ctx);
    const audio = parts?.find((part) => part.name === "audio" && part.fileName !== null);
    if (!parts || !audio) return { status: 422, body: detail.list("Falta el audio") };
    const type = audio.type.split(";")[0].trim();
    const wav = type === "audio/wav" ? readWav(new Uint8Array(audio.data)) : null;
    const known = type === "audio/webm" || type === "audio/mp4";
    if (!known && !(wav && wav.channels > 0)) {
      return { status: 415, body: detail.text("Formato de audio no admitido") };
    }
    const language = parts.find((part) => part.name === "language" && part.fileName === null);
    const fileName = audio.fileName ?? "";
    voice.transcriptions.push({
      fileName,
      type: audio.type,
      bytes: audio.data.length,
      language: language ? language.data.toString("utf8") : "",
      ...(wav && { seconds: wav.seconds }),
      ...(wav?.samples && {
        voicedSeconds: voicedSeconds(wav.samples, wav.sampleRate, wav.channels),
      }),
    });
    const scripted = voice.pathReplies[path].shift();
    if (scripted) return { status: scripted.status, body: scripted.body };
    const stem = stemOf(fileName);
    if (isEngineStem(stem)) {
      const queued = voice.engineReplies[stem].shift();
      if (queued) return { status: queued.status, body: queued.body };
      if (stem !== "recording") {
        const name = String(box.state.personality.name ?? "").toLowerCase();
        const demo = stem === "wake" ? `oye ${name}` : "para";
        return { body: { text: voice.demoClips ? demo : "", language: "es" } };
      }
      const text = DEMO_QUESTIONS[demoTurn % DEMO_QUESTIONS.length];
      demoTurn += 1;
      return { body: { text, language: "es" } };
    }
    const next = voice.transcribeReplies.shift();
    if (next) return { status: next.status, body: next.body };
    return { body: { text: TRANSCRIPT_TEXT, language: "es" } };
  }

  box.route("POST", "voice/transcribe", (ctx) => {
    const claims = requireUser(ctx);
    return isAnswer(claims) ? claims : transcribe(ctx, "voice/transcribe");
  });

  // The kiosk pages' engine and the global dictation: any session's token will do.
  const refusedTokens = new Set<string>();
  box.route("POST", "quick/voice/transcribe", (ctx) => {
    if (!ctx.auth || refusedTokens.has(ctx.auth.jti)) {
      return { status: 401, body: detail.text("Token requerido") };
    }
    if (voice.refuseKioskTokenOnce && ctx.auth.kind === "kiosk") {
      voice.refuseKioskTokenOnce = false;
      refusedTokens.add(ctx.auth.jti);
      return { status: 401, body: detail.text("Token requerido") };
    }
    return transcribe(ctx, "quick/voice/transcribe");
  });

  box.route("GET", "silent-mode", (ctx) => {
    const claims = requireUser(ctx);
    return isAnswer(claims) ? claims : { body: silentState() };
  });

  box.route("POST", "silent-mode", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const duration = (ctx.body as { duration?: unknown } | undefined)?.duration;
    if (duration === "until_off") voice.silence = "until_off";
    else if (typeof duration === "string" && duration in DURATIONS) {
      voice.silence = box.clock.now() + DURATIONS[duration] * 1000;
    } else return { status: 422, body: detail.list("Duración inválida") };
    return { body: silentState() };
  });

  box.route("DELETE", "silent-mode", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    voice.silence = "off";
    return { body: silentState() };
  });

  box.route("GET", "rem/audio", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const { status, bytes, voice: name, lang } = voice.rem;
    if (ctx.query.get("lang") !== "es")
      return { status: 422, body: detail.list("Idioma inválido") };
    const exposed: Record<string, string> = ctx.headers.origin
      ? { "Access-Control-Expose-Headers": REM_EXPOSED }
      : {};
    if (status !== 200) return { status, body: detail.text("Sin aviso REM"), headers: exposed };
    return {
      headers: { ...exposed, "Content-Type": "audio/wav", "X-REM-Voice": name, "X-REM-Lang": lang },
      chunks: [makeWav(0, bytes).subarray(0, bytes)],
    };
  });

  installEngineRoutes(box, voice.qwen3);
}

const phasesOf = (qwen3: Qwen3Controls, action: "install" | "uninstall") =>
  action === "install" ? qwen3.installPhases : ["removing"];

/** Walks a running job along the box's clock, ending it once its last phase is over. */
export function settleQwen3(box: FakeBox): Qwen3Controls {
  const qwen3 = voiceControls(box).qwen3;
  const run = qwen3.run;
  if (!run) return qwen3;
  const phases = phasesOf(qwen3, run.action);
  if (box.clock.now() - run.startedAt < phases.length * qwen3.phaseMs) return qwen3;
  qwen3.run = null;
  if (run.action === "uninstall") {
    qwen3.installed = false;
    qwen3.lastJob = { phase: "removed", detail: null };
    qwen3.onRemoved();
  } else if (qwen3.failWith !== null) {
    qwen3.lastJob = { phase: "failed", detail: qwen3.failWith };
    qwen3.failWith = null;
  } else {
    qwen3.installed = true;
    qwen3.lastJob = { phase: "installed", detail: null };
  }
  return qwen3;
}

/** The voices the box lists for an engine; Qwen3's only once it is downloaded. */
export function voicesOf(box: FakeBox, engine: string): readonly BoxVoice[] | null {
  if (engine === "kokoro") return KOKORO_CATALOGUE;
  if (engine !== "qwen3") return null;
  const qwen3 = settleQwen3(box);
  return qwen3.installed ? [...QWEN3_CATALOGUE, ...qwen3.clones] : [];
}

/** The signed-in administrator, or the refusal a change of the voices gets. */
export function voiceAdmin(ctx: RequestContext): Answer | null {
  const claims = requireUser(ctx);
  if (isAnswer(claims)) return claims;
  const me = ctx.box.state.profiles.find((profile) => profile.id === claims.sub);
  if (me?.role === "admin") return null;
  return { status: 403, body: detail.text("Solo el administrador cambia la voz") };
}

const CLONE_TYPES = /\.(wav|flac|ogg)$/i;

function installEngineRoutes(box: FakeBox, qwen3: Qwen3Controls): void {
  box.route("GET", "voice/voices", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const voices = voicesOf(box, ctx.query.get("engine") ?? "");
    if (!voices) return { status: 422, body: detail.list("Motor desconocido") };
    return { body: { voices } };
  });

  box.route("GET", "voice/engines", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    settleQwen3(box);
    const { run } = qwen3;
    const job = run
      ? {
          phase: phasesOf(qwen3, run.action)[
            Math.floor((box.clock.now() - run.startedAt) / qwen3.phaseMs)
          ],
          detail: null,
        }
      : qwen3.lastJob;
    return {
      body: {
        qwen3: {
          installed: qwen3.installed,
          ...(run ? { request: { action: run.action } } : {}),
          job,
          download_estimate_gb: qwen3.estimateGb,
        },
      },
    };
  });

  for (const action of ["install", "uninstall"] as const) {
    box.route("POST", `voice/engines/qwen3/${action}`, (ctx) => {
      const refused = voiceAdmin(ctx);
      if (refused) return refused;
      settleQwen3(box);
      if (qwen3.run) return { status: 409, body: detail.text("Ya hay una tarea de Qwen3-TTS") };
      if (qwen3.installed === (action === "install")) {
        const text =
          action === "install" ? "Qwen3-TTS ya está instalado" : "Qwen3-TTS no está instalado";
        return { status: 409, body: detail.text(text) };
      }
      qwen3.run = { action, startedAt: box.clock.now() };
      return { status: 202, body: { ok: true } };
    });
  }

  box.route("POST", "voice/clones", (ctx) => {
    const refused = voiceAdmin(ctx);
    if (refused) return refused;
    if (!settleQwen3(box).installed) {
      return { status: 409, body: detail.text("Qwen3-TTS no está instalado") };
    }
    const parts = multipartParts(ctx);
    const field = (name: string) =>
      parts
        ?.find((p) => p.name === name && p.fileName === null)
        ?.data.toString("utf8")
        .trim() ?? "";
    const audio = parts?.find((p) => p.name === "audio" && p.fileName !== null);
    const name = field("name");
    const gender = field("gender");
    const refText = field("ref_text");
    if (name === "" || name.length > 40) {
      return { status: 422, body: detail.list("El nombre va de 1 a 40 caracteres") };
    }
    if (gender !== "female" && gender !== "male") {
      return { status: 422, body: detail.list("Género inválido") };
    }
    if (refText === "") return { status: 422, body: detail.list("Falta el texto del audio") };
    if (!audio || !CLONE_TYPES.test(audio.fileName ?? "")) {
      return { status: 415, body: detail.text("El audio debe ser WAV, FLAC u OGG") };
    }
    qwen3.cloneRequests.push({
      name,
      gender,
      refText,
      fileName: audio.fileName ?? "",
      type: audio.type,
      bytes: audio.data.length,
    });
    const id = `clone_${qwen3.cloneRequests.length}`;
    qwen3.clones.push({ id, name, lang: "es" });
    return { status: 201, body: { id, name } };
  });
}
