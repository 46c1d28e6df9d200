// The first run: a dark screen, a point of light, the orb's birth and its greeting, one spoken
// question at a time, a certificate and the swipe that registers the box.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { readStorage, removeStorage, writeSession, writeStorage } from "../../platform";
import { apiUrl, fetchWithTimeout } from "../../shell/client";
import { Orb, setOrbHandoff, type OrbState } from "../../shell/orbs";
import { useThemePreset } from "../../shell/theme";
import { AwakenSwipe } from "./AwakenSwipe";
import { createCertificate, storeCertificate, type BirthCertificate } from "./certificate";
import {
  EXPAND_MS,
  EXPAND_REDUCED_MS,
  HINT_MS,
  HINT_REDUCED_MS,
  narrateStep,
  playMonologue,
  SLIDE_MS,
} from "./narration";
import { PROGRESS_KEY, progressText, readProgress } from "./progress";
import { RitualFooter } from "./RitualFooter";
import { Captions } from "./Captions";
import { Consecration, HardwareBar, Prologue, RitualError } from "./RitualViews";
import { isPluggedStep, type Kept, type KeptFact, type RitualSteps } from "./seam";
import { playSound, soundsOn as readSoundsOn, storeSoundsOn, type SoundName } from "./sounds";
import { StepForm, type FormValues } from "./StepForms";
import {
  agentNameOrDefault,
  awakenedValue,
  browserTimeZone,
  closingLine,
  finalLine,
  firstStep,
  glowOpacity,
  greetingLine,
  initialUseCase,
  registrationBody,
  stepLine,
  stepsFor,
  USE_CASE_LABELS,
  websiteItems,
  type Glimpse,
  type Phase,
  type StepId,
  type UseCase,
  type WebsiteProfile,
} from "./steps";
import { debugLog, installDebugSwitch, resetDebugClock, track } from "./telemetry";
import { useReducedMotionWish } from "./useReducedMotionWish";
import { useRitualVoice } from "./useRitualVoice";

export interface FirstRunRitualProps {
  /** The box's onboarding use-case mode: "all", or the one use case it allows. */
  useCaseMode: string;
  /** Registers the box with the ritual's body; throws the error text on a failure. */
  onComplete(body: Record<string, unknown>): Promise<unknown>;
  /** The learning and smart-home steps, where they are built. */
  steps?: RitualSteps;
}

const ORB_SIZE = 220;
const REGISTER_FALLBACK_TEXT = "No se pudo completar el registro";
const HARDWARE_WEBSITE_WAIT_MS = 30_000;

const initialValues = (mode: string): FormValues => ({
  useCase: initialUseCase(mode),
  ownerName: "",
  gender: "n",
  password: "",
  passwordConfirm: "",
  showPassword: false,
  agentName: "",
  homeName: "",
  bizName: "",
  bizType: "",
  bizDesc: "",
  bizAddress: "",
  bizMapsUrl: "",
  tone: "professional",
  language: "es",
  voiceId: "em_santa",
  preauthId: null,
  themeId: "",
});

async function boxInitialized(): Promise<boolean> {
  try {
    const response = await fetchWithTimeout(apiUrl("auth/status"), {
      credentials: "omit",
      timeout: 10_000,
    });
    if (!response.ok) return false;
    const body = (await response.json()) as { initialized?: unknown };
    return body.initialized === true;
  } catch {
    return false;
  }
}

export function FirstRunRitual({
  useCaseMode,
  onComplete,
  steps: plugged = {},
}: FirstRunRitualProps) {
  const reduced = useReducedMotionWish();
  const { theme, themeId, setTheme } = useThemePreset();
  // A run this page had begun before it loaded again goes on at its step, past the greeting.
  const [resumed] = useState(() =>
    readProgress(readStorage(PROGRESS_KEY), initialValues(useCaseMode), useCaseMode),
  );
  const [phase, setPhaseState] = useState<Phase>(resumed ? "COVENANT" : "PROLOGUE");
  const [step, setStep] = useState<StepId>(() => resumed?.step ?? firstStep(useCaseMode));
  const [formShown, setFormShown] = useState(false);
  const [leaving, setLeaving] = useState<"forward" | "back" | null>(null);
  const [values, setValues] = useState<FormValues>(
    () => resumed?.values ?? initialValues(useCaseMode),
  );
  const [sfx, setSfx] = useState(readSoundsOn);
  const [orbState, setOrbState] = useState<OrbState>("born");
  const [hint, setHint] = useState(false);
  const [caption, setCaption] = useState("");
  const [glimpse, setGlimpse] = useState<Glimpse | null>(null);
  const [facts, setFacts] = useState<KeptFact[]>([]);
  const [website, setWebsite] = useState<WebsiteProfile | null>(null);
  const [items, setItems] = useState<string[]>([]);
  const [websiteReading, setWebsiteReading] = useState(false);
  const [certificate, setCertificate] = useState<BirthCertificate | null>(null);
  const [errorText, setErrorText] = useState("");
  const [progress, setProgress] = useState(0);
  const [swipeKey, setSwipeKey] = useState(0);
  const [pulse, setPulse] = useState(0);

  const voice = useRitualVoice(values.voiceId);
  const startedAt = useRef(Date.now());
  const stepEnteredAt = useRef(Date.now());
  const narrated = useRef(new Set<StepId>());
  const pendingPrefix = useRef("");
  const greetingMissed = useRef(false);
  const entry = useRef(0);
  const skipLine = useRef<() => void>(() => undefined);
  const lifted = useRef(false);
  const certificateMade = useRef(false);
  const fallbackLogged = useRef(false);
  const curators = useRef(new Map<string, (kept: Kept) => Promise<void>>());
  const orbBox = useRef<HTMLDivElement>(null);
  const websiteReadingRef = useRef(false);
  websiteReadingRef.current = websiteReading;
  const greeting = useMemo(() => greetingLine(new Date()), []);
  const mounted = useRef(true);
  const greetingStarted = useRef(false);
  const closingSpoken = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const list = stepsFor(values.useCase, useCaseMode);
  const index = Math.max(0, list.indexOf(step));
  const elapsed = () => Date.now() - startedAt.current;
  const sound = useCallback((name: SoundName) => playSound(name, sfx), [sfx]);
  const patch = useCallback(
    (next: Partial<FormValues>) => setValues((v) => ({ ...v, ...next })),
    [],
  );
  const lineOf = useCallback(
    (id: StepId, useCase: UseCase = values.useCase) =>
      stepLine(id, { useCase, bizName: values.bizName }),
    [values.useCase, values.bizName],
  );

  const phaseNow = useRef<Phase>(phase);
  const setPhase = useCallback((next: Phase) => {
    if (phaseNow.current === next) return;
    phaseNow.current = next;
    setPhaseState(next);
    track("phase_enter", { phase: next, elapsed_ms: Date.now() - startedAt.current });
    debugLog("phase", next);
  }, []);

  useEffect(() => {
    resetDebugClock();
    installDebugSwitch();
    startedAt.current = Date.now();
    track("ritual_start");
    return () => voice.stopAll();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once per mount
  }, []);

  useEffect(() => {
    if (reduced) track("a11y_state", { reduce_motion: true });
  }, [reduced]);

  useEffect(() => {
    if (voice.lastStatus !== "fallback" || fallbackLogged.current) return;
    fallbackLogged.current = true;
    track("tts_fallback", { text_chars: caption.length });
    debugLog("tts", "fallback to captions");
  }, [voice.lastStatus, caption]);

  // ---- prologue, expansion, birth, greeting ------------------------------------------------

  useEffect(() => {
    if (phase !== "PROLOGUE") return;
    const timer = window.setTimeout(() => setHint(true), reduced ? HINT_REDUCED_MS : HINT_MS);
    return () => window.clearTimeout(timer);
  }, [phase, reduced]);

  useEffect(() => {
    if (phase !== "EXPANDING") return;
    const timer = window.setTimeout(
      () => setPhase("BIRTH"),
      reduced ? EXPAND_REDUCED_MS : EXPAND_MS,
    );
    return () => window.clearTimeout(timer);
  }, [phase, reduced, setPhase]);

  useEffect(() => {
    if (phase !== "BIRTH") return;
    setOrbState("born");
    sound("birth");
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the birth sounds once
  }, [phase]);

  const onBorn = useCallback(() => {
    if (phaseNow.current === "BIRTH") setPhase("NARRATING");
  }, [setPhase]);

  const monologue = useCallback(
    async (text: string, skipName: string) => {
      setCaption(text);
      setOrbState("speaking");
      const skipped = new Promise<void>((resolve) => {
        skipLine.current = () => {
          track("skip", { target: skipName });
          resolve();
        };
      });
      const end = await playMonologue(text, {
        speak: (line) => voice.speak(line),
        isSpeaking: voice.speakingNow,
        stopAll: voice.stopAll,
        reduced,
        skipped,
      });
      skipLine.current = () => undefined;
      return end;
    },
    [voice, reduced],
  );

  useEffect(() => {
    if (phase !== "NARRATING" || greetingStarted.current) return;
    greetingStarted.current = true;
    void monologue(greeting, "narrating").then((end) => {
      if (!mounted.current) return;
      greetingMissed.current = end === "silent" || end === "stalled";
      setPhase("COVENANT");
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the greeting runs once
  }, [phase]);

  // ---- the questions ------------------------------------------------------------------------

  useEffect(() => {
    if (phase === "COVENANT") writeStorage(PROGRESS_KEY, progressText(step, values));
  }, [phase, step, values]);

  const showForm = useCallback((id: number, current: StepId) => {
    if (id !== entry.current) return;
    setFormShown(true);
    setOrbState(current === "HARDWARE" ? "processing" : "listening");
  }, []);

  const stepText = useCallback(
    (id: StepId, prefix: string, useCase?: UseCase) =>
      [prefix, lineOf(id, useCase) ?? ""]
        .map((s) => s.trim())
        .filter(Boolean)
        .join(" "),
    [lineOf],
  );

  useEffect(() => {
    if (phase !== "COVENANT") return;
    if (!lifted.current) {
      lifted.current = true;
      sound("lift");
    }
    if (narrated.current.has(step)) return;
    narrated.current.add(step);
    const id = ++entry.current;
    stepEnteredAt.current = Date.now();
    track("step_enter", { step, elapsed_ms: elapsed() });
    debugLog("step", step);
    if (isPluggedStep(step) && !plugged[step]) {
      // Not built here: the step gives way to the next one at once.
      queueMicrotask(() => advanceRef.current());
      return;
    }
    setFormShown(false);
    const prefix = pendingPrefix.current;
    pendingPrefix.current = "";
    const text = stepText(step, prefix);
    if (!text) {
      showForm(id, step);
      return;
    }
    setCaption(text);
    setOrbState("speaking");
    if (greetingMissed.current) {
      greetingMissed.current = false;
      void voice.speak(greeting);
    }
    // Stale timers of an earlier entry find another entry id and do nothing.
    const showNow = narrateStep(text, {
      speak: (line) => voice.speak(line),
      showForm: () => showForm(id, step),
    });
    skipLine.current = () => {
      if (id !== entry.current) return;
      track("skip", { target: `step:${step}` });
      voice.stopAll();
      showNow();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- entering a step is what runs this
  }, [phase, step]);

  const goTo = useCallback(
    (target: StepId, direction: "forward" | "back") => {
      const run = () => {
        setLeaving(null);
        setFormShown(false);
        setStep(target);
      };
      setLeaving(direction);
      if (reduced) run();
      else window.setTimeout(run, SLIDE_MS);
    },
    [reduced],
  );

  const advance = useCallback(
    (ack = "", useCase: UseCase = values.useCase) => {
      sound("advance");
      voice.stopAll();
      skipLine.current = () => undefined;
      track("step_complete", { step, duration_ms: Date.now() - stepEnteredAt.current });
      const order = stepsFor(useCase, useCaseMode);
      const next = order[order.indexOf(step) + 1];
      pendingPrefix.current = ack;
      if (!next) return;
      if (!(isPluggedStep(next) && !plugged[next])) voice.prefetch(stepText(next, ack, useCase));
      narrated.current.delete(next);
      goTo(next, "forward");
    },
    [sound, voice, step, useCaseMode, values.useCase, plugged, stepText, goTo],
  );
  const advanceRef = useRef(advance);
  advanceRef.current = advance;

  const back = useCallback(
    (target: StepId) => {
      if (target === step) return;
      track("back", { from: step, to: target });
      voice.stopAll();
      narrated.current.delete(target);
      pendingPrefix.current = "";
      goTo(target, "back");
    },
    [step, voice, goTo],
  );

  const chooseUseCase = useCallback(
    (useCase: UseCase) => {
      patch({ useCase });
      advance("", useCase);
    },
    [patch, advance],
  );

  // ---- the last step: the bar, then the closing ---------------------------------------------

  const closing = useMemo(
    () =>
      closingLine({
        useCase: values.useCase,
        ownerName: values.ownerName,
        bizName: values.bizName,
        glimpse,
        website,
      }),
    [values.useCase, values.ownerName, values.bizName, glimpse, website],
  );

  useEffect(() => {
    if (phase !== "COVENANT" || step !== "HARDWARE" || !formShown) return;
    voice.prefetch(closing);
    setProgress(0);
    const by = reduced ? 5 : 1.4;
    let timer = 0;
    let filled = 0;
    const done = () => {
      track("step_complete", { step: "HARDWARE", duration_ms: Date.now() - stepEnteredAt.current });
      // In the same render as the phase: the bar's form still showing would put the review and
      // the swipe on screen for a frame before the closing line, where a quick Enter confirms.
      setFormShown(false);
      setPhase("CONSECRATING");
    };
    const interval = window.setInterval(() => {
      filled = Math.min(100, filled + by);
      setProgress(filled);
      if (filled < 100) return;
      window.clearInterval(interval);
      if (!websiteReadingRef.current) {
        timer = window.setTimeout(done, 500);
        return;
      }
      const since = Date.now();
      const check = () => {
        if (!websiteReadingRef.current || Date.now() - since >= HARDWARE_WEBSITE_WAIT_MS)
          timer = window.setTimeout(done, 400);
        else timer = window.setTimeout(check, 600);
      };
      check();
    }, 30);
    return () => {
      window.clearInterval(interval);
      window.clearTimeout(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the bar runs once per showing
  }, [phase, step, formShown]);

  useEffect(() => {
    if (phase !== "CONSECRATING") return;
    setFormShown(false);
    if (!certificateMade.current) {
      certificateMade.current = true;
      const business = values.useCase === "business";
      void createCertificate({
        ownerName: business ? values.bizName.trim() : values.ownerName.trim(),
        agentName: agentNameOrDefault(values.agentName),
        useCase: values.useCase,
        themeId,
      }).then((made) => {
        storeCertificate(made);
        setCertificate(made);
      });
      setFacts(
        (glimpse?.facts ?? []).map((fact) => ({ text: fact.text, category: fact.category ?? "" })),
      );
      setItems(websiteItems(website));
      void monologue(closing, "consecrating").then(() => {
        closingSpoken.current = true;
        if (!mounted.current) return;
        setFormShown(true);
        setOrbState("listening");
        sound("chord");
      });
    } else if (closingSpoken.current) {
      // Back from an error: a fresh swipe, without the closing line again.
      setFormShown(true);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- consecration starts once per entry
  }, [phase]);

  // ---- the registration ---------------------------------------------------------------------

  const recordHandoff = () => {
    const rect = orbBox.current?.getBoundingClientRect();
    if (rect)
      setOrbHandoff({
        x: rect.left + rect.width / 2,
        y: rect.top + rect.height / 2,
        size: rect.width,
      });
  };

  const submit = async () => {
    track("swipe_confirm", { total_ms: elapsed() });
    playSound("thump", sfx);
    recordHandoff();
    setOrbState("processing");
    setPhase("SUBMITTING");
    const kept: Kept = {
      facts: facts.map((f) => ({ ...f, text: f.text.trim() })).filter((f) => f.text !== ""),
      items,
    };
    for (const curate of curators.current.values()) {
      try {
        await curate(kept);
      } catch {
        // What the learning kept is a bonus; the registration goes on without it.
      }
    }
    const body = registrationBody(values, browserTimeZone());
    const awakened = awakenedValue(values.useCase, values.ownerName);
    try {
      await onComplete(body);
      removeStorage(PROGRESS_KEY);
      writeSession("onb_awakened", awakened);
      track("ritual_complete", {
        total_ms: elapsed(),
        use_case: values.useCase,
        theme_id: themeId,
        voice_id: values.voiceId,
        short_code: certificate?.shortCode ?? "",
      });
      patch({ password: "", passwordConfirm: "" });
      // The registration may have taken long; the app's orb takes over from a fresh point.
      recordHandoff();
    } catch (error) {
      const message =
        error instanceof Error && error.message ? error.message : REGISTER_FALLBACK_TEXT;
      if (await boxInitialized()) {
        removeStorage(PROGRESS_KEY);
        writeSession("onb_awakened", awakened);
        window.location.reload();
        return;
      }
      track("ritual_error", { message: message.slice(0, 120), elapsed_ms: elapsed() });
      setErrorText(message);
      setOrbState("listening");
      setPhase("ERROR");
    }
  };

  const retry = () => {
    setErrorText("");
    setSwipeKey((k) => k + 1);
    setPhase("CONSECRATING");
  };

  // ---- taps on the screen -------------------------------------------------------------------

  const onScreenTap = () => {
    if (phase === "PROLOGUE") {
      if (!hint && !reduced) return;
      voice.unlock();
      voice.prefetch(greeting);
      track("skip", { target: "opening" });
      setPhase("EXPANDING");
    } else if (phase === "EXPANDING") {
      setPhase("BIRTH");
    } else if (
      phase === "NARRATING" ||
      phase === "CONSECRATING" ||
      (phase === "COVENANT" && !formShown)
    ) {
      skipLine.current();
    }
  };

  const toggleSounds = () => {
    const on = !sfx;
    setSfx(on);
    storeSoundsOn(on);
    if (on) playSound("tap", true);
  };

  const chooseTheme = (id: string) => {
    setTheme(id);
    patch({ themeId: id });
  };

  // ---- the picture --------------------------------------------------------------------------

  const accent = theme.preview[1] ?? "#7dd3fc";
  const risen = ["COVENANT", "CONSECRATING", "SUBMITTING", "ERROR"].includes(phase);
  const showOrb = !["PROLOGUE", "EXPANDING"].includes(phase);
  const footer = risen;
  const captionsOn = reduced || voice.lastStatus === "fallback";
  const speakingCaption =
    captionsOn &&
    caption &&
    (phase === "NARRATING" ||
      (phase === "CONSECRATING" && !formShown) ||
      (phase === "COVENANT" && !formShown));
  const PluggedStep = isPluggedStep(step) ? plugged[step] : undefined;
  const formValues = { ...values, themeId: values.themeId || themeId };

  return (
    <div
      role="main"
      aria-label="Primer arranque"
      data-phase={phase}
      data-step={phase === "COVENANT" ? step : undefined}
      onClick={onScreenTap}
      className="fixed inset-0 overflow-hidden text-white"
      style={{ background: "#050608" }}
    >
      {/* A gradient that reaches nothing at its own edge rather than a blurred disc: without a
          compositor the web view cuts a blurred layer to its box, a hard square around the orb. */}
      <div
        aria-hidden
        className="pointer-events-none absolute left-1/2 top-1/2 h-[780px] w-[780px] -translate-x-1/2 -translate-y-1/2 rounded-full"
        style={{
          background: `radial-gradient(circle closest-side, ${accent} 0%, ${accent} 32%, color-mix(in srgb, ${accent} 80%, transparent) 48%, color-mix(in srgb, ${accent} 45%, transparent) 66%, color-mix(in srgb, ${accent} 14%, transparent) 84%, transparent 100%)`,
          opacity: glowOpacity(phase, index, list.length, reduced),
          transition: reduced ? undefined : "opacity 600ms ease",
        }}
      />
      <div className="absolute left-5 top-4 z-10">
        {phase === "COVENANT" && formShown && index > 0 ? (
          <button
            type="button"
            onClick={(event) => {
              event.stopPropagation();
              back(list[index - 1]);
            }}
            className="text-sm text-white/70 hover:text-white"
          >
            ← Atrás
          </button>
        ) : (
          <span className="text-sm font-semibold tracking-wide text-white/60">myvelmora</span>
        )}
      </div>
      {phase === "COVENANT" ? (
        <nav
          aria-label="Progreso"
          className="absolute right-5 top-5 z-10 flex gap-1.5"
          onClick={(e) => e.stopPropagation()}
        >
          {list.map((id, at) => (
            <button
              key={id}
              type="button"
              aria-label={`Volver al paso ${at + 1}`}
              aria-current={at === index ? "step" : undefined}
              disabled={at >= index}
              onClick={() => back(id)}
              className="h-2 w-2 rounded-full"
              style={{ background: at <= index ? "white" : "rgba(255,255,255,0.25)" }}
            />
          ))}
        </nav>
      ) : null}

      {phase === "PROLOGUE" || phase === "EXPANDING" ? (
        <Prologue expanding={phase === "EXPANDING"} hint={hint} reduced={reduced} />
      ) : null}

      {showOrb ? (
        <div
          className="absolute left-1/2 top-1/2"
          style={{
            transform: risen
              ? "translate(-50%, calc(-50% - 30vh)) scale(0.78)"
              : "translate(-50%, -50%)",
            transition: reduced ? undefined : "transform 680ms cubic-bezier(0.33, 1, 0.68, 1)",
          }}
        >
          <div
            ref={orbBox}
            key={pulse}
            className={pulse > 0 && !reduced ? "animate-[pulse_0.6s_ease-out_1]" : undefined}
          >
            <Orb
              size={ORB_SIZE}
              state={orbState}
              getAmplitude={voice.getAmplitude}
              onBornComplete={onBorn}
              reduceMotion={reduced}
            />
          </div>
        </div>
      ) : null}

      {speakingCaption ? (
        <div className="absolute inset-x-0 bottom-28 flex justify-center px-6">
          <Captions text={caption} />
        </div>
      ) : null}

      {phase === "COVENANT" && formShown ? (
        <section
          aria-label={`Paso ${step}`}
          onClick={(event) => event.stopPropagation()}
          className="absolute inset-x-0 bottom-16 top-[38vh] mx-auto flex w-full max-w-md flex-col overflow-y-auto px-6"
          style={{
            opacity: leaving ? 0 : 1,
            transform:
              leaving && !reduced ? `translateX(${leaving === "forward" ? -40 : 40}px)` : undefined,
            transition: reduced
              ? undefined
              : `opacity ${SLIDE_MS}ms ease, transform ${SLIDE_MS}ms ease`,
          }}
        >
          {PluggedStep ? (
            <PluggedStep
              useCase={values.useCase}
              preauthId={values.preauthId}
              setPreauthId={(preauthId) => patch({ preauthId })}
              speak={(text) => voice.speak(text)}
              prefetch={(text) => voice.prefetch(text)}
              setOrbState={setOrbState}
              accent={accent}
              setGlimpse={setGlimpse}
              setWebsiteProfile={(profile) => {
                setWebsite(profile);
                const address = profile?.location?.address?.trim() ?? "";
                const maps = profile?.maps_url?.trim() ?? "";
                if (address || maps)
                  setValues((v) => ({
                    ...v,
                    bizAddress: v.bizAddress || address,
                    bizMapsUrl: v.bizMapsUrl || maps,
                  }));
              }}
              setWebsiteReading={setWebsiteReading}
              setCurate={(curate) => {
                if (curate) curators.current.set(step, curate);
                else curators.current.delete(step);
              }}
              onDone={() => advance()}
              onSkip={() => advance()}
            />
          ) : step === "HARDWARE" ? (
            <HardwareBar progress={progress} websiteReading={websiteReading} />
          ) : (
            <StepForm
              step={step}
              values={formValues}
              patch={patch}
              next={(ack) => advance(ack)}
              chooseUseCase={chooseUseCase}
              setTheme={chooseTheme}
              sound={sound}
              speakSample={(text, voiceId) => {
                voice.stopAll();
                return voice.speak(text, voiceId);
              }}
              website={website}
              accent={accent}
              onPasswordValid={() => setPulse((n) => n + 1)}
            />
          )}
        </section>
      ) : null}

      {(phase === "CONSECRATING" || phase === "SUBMITTING") && formShown ? (
        <Consecration
          title={finalLine({
            useCase: values.useCase,
            ownerName: values.ownerName,
            bizName: values.bizName,
            glimpse,
            website,
          })}
          signature={`${agentNameOrDefault(values.agentName)} · ${USE_CASE_LABELS[values.useCase]}`}
          certificate={certificate}
          facts={facts}
          setFacts={setFacts}
          items={items}
          setItems={setItems}
          about={website?.about ?? ""}
        >
          <AwakenSwipe
            key={swipeKey}
            busy={phase === "SUBMITTING"}
            accent={accent}
            onConfirm={() => void submit()}
          />
        </Consecration>
      ) : null}

      {phase === "ERROR" ? <RitualError text={errorText} onRetry={retry} /> : null}

      {footer ? (
        <div onClick={(event) => event.stopPropagation()}>
          <RitualFooter soundsOn={sfx} onToggleSounds={toggleSounds} />
        </div>
      ) : null}
    </div>
  );
}
