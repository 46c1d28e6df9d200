// The personality's presets and serious mode, the tone samples, the account's voice (read by
// anyone, changed by an administrator to a voice its engine lists), the notification categories, the presence settings and the Telegram link. A test steers them
// through `preferenceControls(box)`; the personality record itself is the landed misc routes'.
import { detail, isAnswer, requireUser, type FakeBox, type RequestContext } from "../server";
import { profileOf } from "./settings";
import { bodyOf } from "./shell";
import { makeWav, multipartParts, voiceAdmin, voiceControls, voicesOf } from "./voice";

export interface SampleRecord {
  path: string;
  text: string;
  voice: string;
  engine: string;
  lang: string;
}

export interface PreferenceControls {
  /** What GET settings/personality/presets answers; null for a box without presets (404). */
  presets: unknown;
  notifications: { alarm: boolean; briefing: boolean; proactive: boolean; iot: boolean };
  proactive: { auto_voice_when_present: boolean; presence_grace_minutes: number };
  /** The account's voice; null for a box that tells none (404). */
  voice: { voice_id: string; tts_engine: string } | null;
  /** When set, voice/synthesize and voice/preview answer 502 with this detail instead of audio. */
  sampleFailure: string | null;
  /** The samples asked for, in order. */
  readonly samples: SampleRecord[];
}

const controls = new WeakMap<FakeBox, PreferenceControls>();

export function preferenceControls(box: FakeBox): PreferenceControls {
  const found = controls.get(box);
  if (!found) throw new Error("the box has no preference routes");
  return found;
}

/** The box's own presets: the built-in ids with its own labels and samples, no business samples. */
export const BOX_PRESETS = {
  presets: [
    {
      id: "professional",
      label: "Profesional",
      sample: "Con gusto, aquí está.",
      business_customer_ok: true,
      temperature: 0.5,
    },
    {
      id: "friendly",
      label: "Cálido",
      sample: "¡Claro! Vamos.",
      business_customer_ok: true,
      temperature: 0.7,
    },
    {
      id: "witty",
      label: "Bromista",
      sample: "Alarma lista. Yo no soy el que va a sufrir.",
      business_customer_ok: false,
      temperature: 0.9,
    },
    {
      id: "custom",
      label: "Personalizado",
      sample: "Tú decides cómo hablo.",
      business_customer_ok: false,
      temperature: 0.8,
    },
  ],
};

const SERIOUS_MS = 2 * 60 * 60 * 1000;

function isAdmin(ctx: RequestContext, sub: string): boolean {
  return profileOf(ctx.box, sub)?.role === "admin";
}

export function installPreferenceRoutes(box: FakeBox): void {
  const area: PreferenceControls = {
    presets: BOX_PRESETS,
    notifications: { alarm: true, briefing: true, proactive: true, iot: false },
    proactive: { auto_voice_when_present: true, presence_grace_minutes: 5 },
    voice: { voice_id: "em_santa", tts_engine: "kokoro" },
    sampleFailure: null,
    samples: [],
  };
  controls.set(box, area);

  // The presets are public: the first-run ritual shows them before anyone signs in.
  box.route("GET", "settings/personality/presets", () =>
    area.presets === null
      ? { status: 404, body: detail.text("Not Found") }
      : { body: area.presets },
  );

  // Only an administrator changes the personality; {serious} switches the serious mode for 2 h.
  box.route("PUT", "settings/personality", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    if (!isAdmin(ctx, claims.sub)) {
      return { status: 403, body: detail.text("Solo el administrador cambia la personalidad") };
    }
    const body = bodyOf(ctx);
    if (!("serious" in body)) return { next: true };
    const personality = box.state.personality;
    personality.serious_until =
      body.serious === true ? new Date(box.clock.now() + SERIOUS_MS).toISOString() : null;
    return { body: { ...personality, voice_id: box.state.voiceId } };
  });

  function record(ctx: RequestContext) {
    const parts = multipartParts(ctx);
    const get = (name: string) => parts?.find((p) => p.name === name)?.data.toString("utf8") ?? "";
    area.samples.push({
      path: ctx.path,
      text: get("text"),
      voice: get("voice"),
      engine: get("engine"),
      lang: get("lang"),
    });
  }

  function sample(ctx: RequestContext) {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    record(ctx);
    if (area.sampleFailure !== null) return { status: 502, body: detail.text(area.sampleFailure) };
    return { headers: { "Content-Type": "audio/wav" }, chunks: [makeWav(300)] };
  }

  // A sample of the tone cards; any other synthesis goes on to the voice routes.
  box.route("POST", "voice/synthesize", (ctx) => {
    if (area.sampleFailure !== null) return sample(ctx);
    record(ctx);
    return { next: true };
  });
  box.route("POST", "voice/preview", sample);

  box.route("GET", "settings/voice", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return area.voice ? { body: area.voice } : { status: 404, body: detail.text("Not Found") };
  });

  // Once Qwen3-TTS is removed the box speaks with Kokoro again.
  voiceControls(box).qwen3.onRemoved = () => {
    if (area.voice?.tts_engine === "qwen3") {
      area.voice = { ...area.voice, tts_engine: "kokoro", voice_id: "em_santa" };
    }
  };

  box.route("PUT", "settings/voice", (ctx) => {
    const refused = voiceAdmin(ctx);
    if (refused) return refused;
    const body = bodyOf(ctx);
    const engine = body.tts_engine;
    const voiceId = body.voice_id;
    if (typeof engine !== "string" || typeof voiceId !== "string") {
      return { status: 422, body: detail.list("tts_engine y voice_id son obligatorios") };
    }
    const voices = voicesOf(box, engine);
    if (!voices) return { status: 422, body: detail.list("Motor desconocido") };
    if (engine === "qwen3" && voiceControls(box).qwen3.run) {
      return { status: 409, body: detail.text("Qwen3-TTS está ocupado") };
    }
    if (!voices.some((voice) => voice.id === voiceId)) {
      return { status: 422, body: detail.text(`La voz ${voiceId} no es de este motor`) };
    }
    area.voice = { ...(area.voice ?? {}), ...body, tts_engine: engine, voice_id: voiceId };
    return { body: area.voice };
  });

  box.route("GET", "settings/notifications", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: area.notifications };
  });

  box.route("PUT", "settings/notifications", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    const keys = Object.keys(body);
    if (
      keys.length === 0 ||
      keys.some((k) => !(k in area.notifications) || typeof body[k] !== "boolean")
    ) {
      return { status: 422, body: detail.list("Categoría o valor inválido") };
    }
    Object.assign(area.notifications, body);
    return { body: area.notifications };
  });

  box.route("GET", "settings/proactive", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: area.proactive };
  });

  box.route("PUT", "settings/proactive", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    const voice = body.auto_voice_when_present;
    const grace = body.presence_grace_minutes;
    if (voice !== undefined && typeof voice !== "boolean") {
      return { status: 422, body: detail.list("auto_voice_when_present debe ser booleano") };
    }
    if (grace !== undefined && (typeof grace !== "number" || grace < 1 || grace > 30)) {
      return { status: 422, body: detail.list("presence_grace_minutes va de 1 a 30") };
    }
    Object.assign(area.proactive, voice === undefined ? {} : { auto_voice_when_present: voice });
    Object.assign(area.proactive, grace === undefined ? {} : { presence_grace_minutes: grace });
    return { body: area.proactive };
  });
}
