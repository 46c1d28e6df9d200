// The first run's routes: the registration as the ritual sends it, and the speech the ritual asks
// for before any account exists (the voice preview without a token, and the box's Kokoro server
// beside the API root). Knobs let a test make each of them fail the ways a real box does.
import { detail, type Answer, type FakeBox, type RequestContext } from "../server";
import { randomToken } from "../tokens";
import { learningControls } from "./onboardingLearning";
import { bodyOf } from "./shell";
import { makeWav, multipartParts } from "./voice";

export type SpeechMode = "ok" | "fail" | "tiny";
/** "stores-then-500": the box keeps the account but the answer is an error, as after a proxy timeout. */
export type RegisterMode = "ok" | "stores-then-500" | "no-token";

export interface OnboardingControls {
  registerMode: RegisterMode;
  previewMode: SpeechMode;
  kokoroMode: SpeechMode;
  /** Every registration body, in order. */
  readonly registrations: Record<string, unknown>[];
  /** The texts the preview and the Kokoro server were asked for, in order, by route. */
  readonly speech: { route: "preview" | "kokoro"; text: string; voice: string }[];
}

const controls = new WeakMap<FakeBox, OnboardingControls>();

export function onboardingControls(box: FakeBox): OnboardingControls {
  const found = controls.get(box);
  if (!found) throw new Error("the onboarding routes are not installed on this box");
  return found;
}

const USE_CASES = ["home", "personal", "business"] as const;
// Long enough to count as speech, short enough that a walk through the ritual stays quick.
const SPOKEN_MS = 400;

function speechAnswer(mode: SpeechMode, failure: string): Answer {
  if (mode === "fail") return { status: 500, body: detail.text(failure) };
  const wav = mode === "tiny" ? makeWav(10, 200) : makeWav(SPOKEN_MS);
  return { headers: { "Content-Type": "audio/wav" }, chunks: [wav] };
}

/** The FAKEBOX_SCENE=fresh box: nobody has set it up yet, so the program opens on the first run. */
export function freshScene(box: FakeBox): void {
  box.state.initialized = false;
  box.state.profiles.length = 0;
}

export function installOnboardingRoutes(box: FakeBox): void {
  const area: OnboardingControls = {
    registerMode: "ok",
    previewMode: "ok",
    kokoroMode: "ok",
    registrations: [],
    speech: [],
  };
  controls.set(box, area);
  const state = box.state;

  box.route("POST", "auth/register", (ctx) => {
    if (state.initialized)
      return { status: 409, body: detail.text("El sistema ya está configurado") };
    const body = bodyOf(ctx);
    area.registrations.push(body);
    const text = (key: string) => (typeof body[key] === "string" ? (body[key] as string) : "");
    const password = text("password");
    const profile = {
      id: randomToken("p"),
      name: text("owner_name") || text("name") || "Admin",
      role: "admin" as const,
      workspace_role: "owner" as const,
      gender: ["f", "m"].includes(text("owner_gender")) ? text("owner_gender") : "n",
      password,
    };
    state.profiles.push(profile);
    state.initialized = true;
    const useCase = USE_CASES.find((known) => known === body.use_case);
    if (useCase) state.useCase = useCase;
    if (text("agent_name")) state.agentName = text("agent_name");
    if (text("voice_id")) state.voiceId = text("voice_id");
    if (text("workspace_name")) state.workspace.name = text("workspace_name");
    if (useCase === "business") {
      state.workspace.persona_type = "business";
      state.businessSetupComplete = false;
    }
    // A ritual that went through its smart-home step leaves nothing for the set-up after sign-in.
    state.iotSetupComplete = learningControls(box).iotDoneSessions.includes(
      text("onboarding_session_id"),
    );
    if (area.registerMode === "stores-then-500")
      return { status: 500, body: detail.text("Error interno del servidor") };
    const reply = state.sessionReply(profile.id, header(ctx, "x-device-id"));
    if (area.registerMode === "no-token") delete reply.access_token;
    return { body: { ...reply, iot_setup_complete: state.iotSetupComplete } };
  });

  // Before the registration the ritual previews its lines without a token; a signed-in page's
  // preview goes on to the voice settings' own route.
  box.route("POST", "voice/preview", (ctx) => {
    if (ctx.auth || state.initialized) return { next: true };
    const parts = multipartParts(ctx);
    const get = (name: string) => parts?.find((p) => p.name === name)?.data.toString("utf8") ?? "";
    area.speech.push({ route: "preview", text: get("text"), voice: get("voice") });
    return speechAnswer(area.previewMode, "Vista previa no disponible");
  });

  box.routeOutsideApi("POST", "kokoro/v1/audio/speech", (ctx) => {
    const body = bodyOf(ctx);
    area.speech.push({
      route: "kokoro",
      text: typeof body.input === "string" ? body.input : "",
      voice: typeof body.voice === "string" ? body.voice : "",
    });
    return speechAnswer(area.kokoroMode, "Kokoro no disponible");
  });
}

function header(ctx: RequestContext, name: string): string | null {
  const value = ctx.headers[name];
  return typeof value === "string" && value.length > 0 ? value : null;
}
