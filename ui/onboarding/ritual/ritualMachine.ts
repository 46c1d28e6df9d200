// The first run's phases and steps as one state and a transition function over what happens to
// it: a timer that fires, an answer, a tap or key on the screen, the box's reply. The hook that runs
// the timers and the voice only dispatches; which phase follows which is plain code tests call.
import type { OrbState } from "../../shell/orbs";
import type { FormValues } from "./StepForms";
import {
  firstStep,
  initialUseCase,
  stepsFor,
  type Phase,
  type StepId,
  type UseCase,
} from "./steps";

export interface RitualState {
  /** The box's onboarding use-case mode: "all", or the one use case it allows. */
  mode: string;
  phase: Phase;
  step: StepId;
  /** Counts the steps entered, so a late timer of an earlier entry can tell it is stale. */
  entry: number;
  values: FormValues;
  /** The step the slide that is leaving goes to. */
  target: StepId | null;
  leaving: "forward" | "back" | null;
  formShown: boolean;
  /** Whether the prologue's "tap" hint shows, after which a tap opens the ritual. */
  hint: boolean;
  orb: OrbState;
  caption: string;
  /** The last answer's acknowledgement, said before the next step's line. */
  prefix: string;
  /** The hardware bar, 0 to 100. */
  progress: number;
  closingSpoken: boolean;
  errorText: string;
  /** Bumped on a retry, so the swipe starts afresh. */
  swipeKey: number;
}

export type RitualEvent =
  | { type: "hintDue" }
  | { type: "expanded" }
  | { type: "born" }
  | { type: "greeted" }
  | { type: "say"; text: string }
  | { type: "orb"; state: OrbState }
  | { type: "formShown"; entry: number }
  | { type: "patch"; values: Partial<FormValues> }
  /** The business's address and map link the website gave, filling only what is still empty. */
  | { type: "place"; address: string; maps: string }
  | { type: "answer"; ack: string; useCase?: UseCase }
  | { type: "back"; target: StepId }
  | { type: "slid" }
  | { type: "tick"; reduced: boolean }
  | { type: "barDone" }
  | { type: "closed" }
  | { type: "tap"; reduced: boolean }
  | { type: "submit" }
  | { type: "refused"; message: string }
  | { type: "retry" };

/** The answers of a run not begun. */
export const freshAnswers = (mode: string): FormValues => ({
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

/** A fresh run, or one resumed at a kept step, which goes straight to the questions. */
export function initialRitual(
  mode: string,
  values: FormValues,
  resumedAt: StepId | null,
): RitualState {
  return {
    mode,
    phase: resumedAt ? "COVENANT" : "PROLOGUE",
    step: resumedAt ?? firstStep(mode),
    entry: 1,
    values,
    target: null,
    leaving: null,
    formShown: false,
    hint: false,
    orb: "born",
    caption: "",
    prefix: "",
    progress: 0,
    closingSpoken: false,
    errorText: "",
    swipeKey: 0,
  };
}

/** The step after the current one for a use case, or undefined at the last. */
export function nextStep(state: RitualState, useCase: UseCase = state.values.useCase) {
  const order = stepsFor(useCase, state.mode);
  return order[order.indexOf(state.step) + 1] as StepId | undefined;
}

export type TapOutcome = "open" | "birth" | "skip" | null;

/**
 * What a tap on the screen does: opens the ritual once the hint shows (at once with reduced
 * motion), hurries the expansion to the birth, or cuts the line being spoken.
 */
export function tapOutcome(state: RitualState, reduced: boolean): TapOutcome {
  const { phase } = state;
  if (phase === "PROLOGUE") return state.hint || reduced ? "open" : null;
  if (phase === "EXPANDING") return "birth";
  if (phase === "NARRATING" || phase === "CONSECRATING") return "skip";
  if (phase === "COVENANT" && !state.formShown) return "skip";
  return null;
}

const inBar = (state: RitualState) =>
  state.phase === "COVENANT" && state.step === "HARDWARE" && state.formShown;

const toBirth = (state: RitualState): RitualState => ({ ...state, phase: "BIRTH", orb: "born" });

export function ritualReducer(state: RitualState, event: RitualEvent): RitualState {
  switch (event.type) {
    case "hintDue":
      return state.phase === "PROLOGUE" ? { ...state, hint: true } : state;
    case "expanded":
      return state.phase === "EXPANDING" ? toBirth(state) : state;
    case "born":
      return state.phase === "BIRTH" ? { ...state, phase: "NARRATING" } : state;
    case "greeted":
      return state.phase === "NARRATING" ? { ...state, phase: "COVENANT" } : state;
    case "say":
      return { ...state, caption: event.text, orb: "speaking" };
    case "orb":
      return { ...state, orb: event.state };
    case "formShown":
      if (event.entry !== state.entry || state.phase !== "COVENANT") return state;
      return {
        ...state,
        formShown: true,
        orb: state.step === "HARDWARE" ? "processing" : "listening",
      };
    case "patch":
      return { ...state, values: { ...state.values, ...event.values } };
    case "place": {
      const { bizAddress, bizMapsUrl } = state.values;
      return {
        ...state,
        values: {
          ...state.values,
          bizAddress: bizAddress || event.address,
          bizMapsUrl: bizMapsUrl || event.maps,
        },
      };
    }
    case "answer": {
      const values = event.useCase ? { ...state.values, useCase: event.useCase } : state.values;
      const next = nextStep(state, values.useCase);
      const answered = { ...state, values, prefix: event.ack };
      return next ? { ...answered, target: next, leaving: "forward" } : answered;
    }
    case "back":
      if (event.target === state.step) return state;
      return { ...state, target: event.target, leaving: "back", prefix: "" };
    case "slid":
      if (!state.target) return state;
      return {
        ...state,
        step: state.target,
        entry: state.entry + 1,
        target: null,
        leaving: null,
        formShown: false,
        progress: 0,
      };
    case "tick":
      if (!inBar(state)) return state;
      return { ...state, progress: Math.min(100, state.progress + (event.reduced ? 5 : 1.4)) };
    case "barDone":
      // The form hides with the phase change: the bar's form still showing would put the review
      // and the swipe on screen for a frame before the closing line, where a quick Enter confirms.
      return inBar(state) ? { ...state, formShown: false, phase: "CONSECRATING" } : state;
    case "closed":
      return { ...state, closingSpoken: true, formShown: true, orb: "listening" };
    case "tap":
      switch (tapOutcome(state, event.reduced)) {
        case "open":
          return { ...state, phase: "EXPANDING" };
        case "birth":
          return toBirth(state);
        default:
          return state;
      }
    case "submit":
      return { ...state, phase: "SUBMITTING", orb: "processing" };
    case "refused":
      return { ...state, phase: "ERROR", errorText: event.message, orb: "listening" };
    case "retry":
      // Back from an error: a fresh swipe, without the closing line again.
      return {
        ...state,
        phase: "CONSECRATING",
        errorText: "",
        swipeKey: state.swipeKey + 1,
        formShown: state.closingSpoken,
      };
  }
}
