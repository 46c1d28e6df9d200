// The first run's timers, voice, sounds and registration around its state machine: every phase and
// step change is a dispatch, every line spoken, sound played and progress kept happens here.
import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { readStorage, removeStorage, writeSession, writeStorage } from "../../platform";
import { boxExchange, fetchWithTimeout, type Fetcher } from "../../shell/client";
import { setOrbHandoff, type OrbState } from "../../shell/orbs";
import { useThemePreset } from "../../shell/theme";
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
import { freshAnswers, initialRitual, nextStep, ritualReducer, tapOutcome } from "./ritualMachine";
import { isPluggedStep, type Kept, type KeptFact, type RitualSteps } from "./seam";
import { playSound, soundsOn as readSoundsOn, storeSoundsOn, type SoundName } from "./sounds";
import type { FormValues } from "./StepForms";
import {
  agentNameOrDefault,
  awakenedValue,
  browserTimeZone,
  closingLine,
  greetingLine,
  registrationBody,
  stepLine,
  stepsFor,
  websiteItems,
  type Glimpse,
  type StepId,
  type UseCase,
  type WebsiteProfile,
} from "./steps";
import { debugLog, installDebugSwitch, resetDebugClock, track } from "./telemetry";
import { useReducedMotionWish } from "./useReducedMotionWish";
import { useRitualVoice } from "./useRitualVoice";

const REGISTER_FALLBACK_TEXT = "No se pudo completar el registro";
const HARDWARE_WEBSITE_WAIT_MS = 30_000;

// Asked before any account exists, so with no credential, and given up on after 10 s.
const statusRequest: Fetcher = (url, init) =>
  fetchWithTimeout(url, { ...init, credentials: "omit", timeout: 10_000 });

async function boxInitialized(): Promise<boolean> {
  const reply = await boxExchange("auth/status", { request: statusRequest });
  const body = reply.ok ? (reply.value as { initialized?: unknown } | null) : null;
  return body?.initialized === true;
}

export function useFirstRun(
  useCaseMode: string,
  onComplete: (body: Record<string, unknown>) => Promise<unknown>,
  plugged: RitualSteps,
) {
  const reduced = useReducedMotionWish();
  const { theme, themeId, setTheme } = useThemePreset();
  // A run this page had begun before it loaded again goes on at its step, past the greeting.
  const [state, dispatch] = useReducer(ritualReducer, useCaseMode, (mode) => {
    const fresh = freshAnswers(mode);
    const resumed = readProgress(readStorage(PROGRESS_KEY), fresh, mode);
    return initialRitual(mode, resumed?.values ?? fresh, resumed?.step ?? null);
  });
  const { phase, step, values, formShown } = state;
  const [sfx, setSfx] = useState(readSoundsOn);
  const [glimpse, setGlimpse] = useState<Glimpse | null>(null);
  const [facts, setFacts] = useState<KeptFact[]>([]);
  const [website, setWebsite] = useState<WebsiteProfile | null>(null);
  const [items, setItems] = useState<string[]>([]);
  const [websiteReading, setWebsiteReading] = useState(false);
  const [certificate, setCertificate] = useState<BirthCertificate | null>(null);
  const [pulse, setPulse] = useState(0);

  const voice = useRitualVoice(values.voiceId);
  const startedAt = useRef(Date.now());
  const stepEnteredAt = useRef(Date.now());
  const narratedEntry = useRef(0);
  const greetingMissed = useRef(false);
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
    (next: Partial<FormValues>) => dispatch({ type: "patch", values: next }),
    [],
  );
  const setOrbState = useCallback((orb: OrbState) => dispatch({ type: "orb", state: orb }), []);

  const phaseSeen = useRef(phase);
  useEffect(() => {
    if (phaseSeen.current === phase) return;
    phaseSeen.current = phase;
    track("phase_enter", { phase, elapsed_ms: Date.now() - startedAt.current });
    debugLog("phase", phase);
  }, [phase]);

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
    track("tts_fallback", { text_chars: state.caption.length });
    debugLog("tts", "fallback to captions");
  }, [voice.lastStatus, state.caption]);

  // ---- prologue, expansion, birth, greeting ------------------------------------------------

  useEffect(() => {
    if (phase !== "PROLOGUE") return;
    const timer = window.setTimeout(
      () => dispatch({ type: "hintDue" }),
      reduced ? HINT_REDUCED_MS : HINT_MS,
    );
    return () => window.clearTimeout(timer);
  }, [phase, reduced]);

  useEffect(() => {
    if (phase !== "EXPANDING") return;
    const timer = window.setTimeout(
      () => dispatch({ type: "expanded" }),
      reduced ? EXPAND_REDUCED_MS : EXPAND_MS,
    );
    return () => window.clearTimeout(timer);
  }, [phase, reduced]);

  useEffect(() => {
    if (phase !== "BIRTH") return;
    sound("birth");
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the birth sounds once
  }, [phase]);

  const onBorn = useCallback(() => dispatch({ type: "born" }), []);

  const monologue = useCallback(
    async (text: string, skipName: string) => {
      dispatch({ type: "say", text });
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
      dispatch({ type: "greeted" });
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the greeting runs once
  }, [phase]);

  // ---- the questions ------------------------------------------------------------------------

  useEffect(() => {
    if (phase === "COVENANT") writeStorage(PROGRESS_KEY, progressText(step, values));
  }, [phase, step, values]);

  const stepText = useCallback(
    (id: StepId, prefix: string, useCase: UseCase = values.useCase) =>
      [prefix, stepLine(id, { useCase, bizName: values.bizName }) ?? ""]
        .map((s) => s.trim())
        .filter(Boolean)
        .join(" "),
    [values.useCase, values.bizName],
  );

  const advance = useCallback(
    (ack = "", useCase?: UseCase) => {
      sound("advance");
      voice.stopAll();
      skipLine.current = () => undefined;
      track("step_complete", { step, duration_ms: Date.now() - stepEnteredAt.current });
      const next = nextStep(state, useCase);
      dispatch({ type: "answer", ack, useCase });
      if (!next) return;
      if (!(isPluggedStep(next) && !plugged[next])) voice.prefetch(stepText(next, ack, useCase));
      if (reduced) dispatch({ type: "slid" });
      else window.setTimeout(() => dispatch({ type: "slid" }), SLIDE_MS);
    },
    [sound, voice, step, state, plugged, stepText, reduced],
  );
  const advanceRef = useRef(advance);
  advanceRef.current = advance;

  useEffect(() => {
    if (phase !== "COVENANT") return;
    if (!lifted.current) {
      lifted.current = true;
      sound("lift");
    }
    if (narratedEntry.current === state.entry) return;
    const id = (narratedEntry.current = state.entry);
    stepEnteredAt.current = Date.now();
    track("step_enter", { step, elapsed_ms: elapsed() });
    debugLog("step", step);
    if (isPluggedStep(step) && !plugged[step]) {
      // Not built here: the step gives way to the next one at once.
      queueMicrotask(() => advanceRef.current());
      return;
    }
    const showForm = () => dispatch({ type: "formShown", entry: id });
    const text = stepText(step, state.prefix);
    if (!text) {
      showForm();
      return;
    }
    dispatch({ type: "say", text });
    if (greetingMissed.current) {
      greetingMissed.current = false;
      void voice.speak(greeting);
    }
    // A stale timer of an earlier entry names an entry the machine has left, and does nothing.
    const showNow = narrateStep(text, { speak: (line) => voice.speak(line), showForm });
    skipLine.current = () => {
      if (id !== narratedEntry.current) return;
      track("skip", { target: `step:${step}` });
      voice.stopAll();
      showNow();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- entering a step is what runs this
  }, [phase, state.entry]);

  const back = useCallback(
    (target: StepId) => {
      if (target === step) return;
      track("back", { from: step, to: target });
      voice.stopAll();
      dispatch({ type: "back", target });
      if (reduced) dispatch({ type: "slid" });
      else window.setTimeout(() => dispatch({ type: "slid" }), SLIDE_MS);
    },
    [step, voice, reduced],
  );

  const chooseUseCase = useCallback((useCase: UseCase) => advance("", useCase), [advance]);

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

  const barShown = phase === "COVENANT" && step === "HARDWARE" && formShown;
  const barFilling = barShown && state.progress < 100;
  const barFull = barShown && state.progress >= 100;

  useEffect(() => {
    if (!barFilling) return;
    if (state.progress === 0) voice.prefetch(closing);
    const interval = window.setInterval(() => dispatch({ type: "tick", reduced }), 30);
    return () => window.clearInterval(interval);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the bar runs once per showing
  }, [barFilling]);

  useEffect(() => {
    if (!barFull) return;
    let timer = 0;
    const done = () => {
      track("step_complete", { step: "HARDWARE", duration_ms: Date.now() - stepEnteredAt.current });
      dispatch({ type: "barDone" });
    };
    if (!websiteReadingRef.current) {
      timer = window.setTimeout(done, 500);
    } else {
      const since = Date.now();
      const check = () => {
        if (!websiteReadingRef.current || Date.now() - since >= HARDWARE_WEBSITE_WAIT_MS)
          timer = window.setTimeout(done, 400);
        else timer = window.setTimeout(check, 600);
      };
      check();
    }
    return () => window.clearTimeout(timer);
  }, [barFull]);

  useEffect(() => {
    if (phase !== "CONSECRATING" || certificateMade.current) return;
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
      if (!mounted.current) return;
      dispatch({ type: "closed" });
      sound("chord");
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- consecration starts once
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
    dispatch({ type: "submit" });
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
      dispatch({ type: "refused", message });
    }
  };

  const retry = () => dispatch({ type: "retry" });

  // ---- taps on the screen -------------------------------------------------------------------

  const onScreenTap = () => {
    const outcome = tapOutcome(state, reduced);
    if (outcome === "open") {
      voice.unlock();
      voice.prefetch(greeting);
      track("skip", { target: "opening" });
    } else if (outcome === "skip") {
      skipLine.current();
    }
    dispatch({ type: "tap", reduced });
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

  const setWebsiteProfile = (profile: WebsiteProfile | null) => {
    setWebsite(profile);
    const address = profile?.location?.address?.trim() ?? "";
    const maps = profile?.maps_url?.trim() ?? "";
    if (address || maps) dispatch({ type: "place", address, maps });
  };

  const setCurate = (curate: ((kept: Kept) => Promise<void>) | null) => {
    if (curate) curators.current.set(step, curate);
    else curators.current.delete(step);
  };

  return {
    state,
    reduced,
    theme,
    themeId,
    voice,
    list,
    index,
    sfx,
    glimpse,
    setGlimpse,
    facts,
    setFacts,
    website,
    items,
    setItems,
    websiteReading,
    setWebsiteReading,
    certificate,
    pulse,
    bumpPulse: () => setPulse((n) => n + 1),
    orbBox,
    sound,
    patch,
    setOrbState,
    onBorn,
    advance,
    back,
    chooseUseCase,
    chooseTheme,
    setWebsiteProfile,
    setCurate,
    submit,
    retry,
    onScreenTap,
    toggleSounds,
  };
}
