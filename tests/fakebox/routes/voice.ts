// Speech: synthesis for a signed-in user and for the kiosk, transcription of a recording, the box's
// silent mode on the box's own clock, and the REM notice's recording. A test steers them through `voiceControls(box)`.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";

export interface SynthesisRecord {
  path: string;
  text: string;
  lang: string;
  at: number;
}

export interface TranscriptionRecord {
  /** The multipart part's file name and type, as the page sent them. */
  fileName: string;
  type: string;
  bytes: number;
  language: string;
}

export interface VoiceControls {
  /** Every transcription request, in the order they reached the box. */
  readonly transcriptions: TranscriptionRecord[];
  /** The next transcription answers: a status and a body; the demo text once they run out. */
  transcribeReplies: { status: number; body: unknown }[];
  /** Every synthesis request's text, in the order they reached the box. */
  readonly texts: SynthesisRecord[];
  /** Each synthesis answer waits this long. */
  synthDelayMs: number;
  /** The length of each synthesized clip. */
  synthClipMs: number;
  /** Silent mode: the end of a timed silence on the box's clock, "off" or "until_off". */
  silence: number | "off" | "until_off";
  rem: { status: number; bytes: number; voice: string; lang: string };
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
function multipartParts(ctx: RequestContext): MultipartPart[] | null {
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
    texts: [],
    synthDelayMs: 0,
    synthClipMs: 200,
    silence: "off",
    rem: { status: 200, bytes: 4000, voice: "es-MX-Dalia", lang: "es" },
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

  // Recorders give webm or, in WebKitGTK, mp4; anything else is refused as the box would.
  box.route("POST", "voice/transcribe", async (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const parts = multipartParts(ctx);
    const audio = parts?.find((part) => part.name === "audio" && part.fileName !== null);
    if (!parts || !audio) return { status: 422, body: detail.list("Falta el audio") };
    const type = audio.type.split(";")[0].trim();
    if (type !== "audio/webm" && type !== "audio/mp4") {
      return { status: 415, body: detail.text("Formato de audio no admitido") };
    }
    const language = parts.find((part) => part.name === "language" && part.fileName === null);
    voice.transcriptions.push({
      fileName: audio.fileName ?? "",
      type: audio.type,
      bytes: audio.data.length,
      language: language ? language.data.toString("utf8") : "",
    });
    const next = voice.transcribeReplies.shift();
    if (next) return { status: next.status, body: next.body };
    return { body: { text: TRANSCRIPT_TEXT, language: "es" } };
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
}
