// The v3 login page's steps and fields as one state and a transition function, so the rules about
// what a step change or a failure forgets are plain code that tests call without rendering.
import { backupCodeReady, codeInput, digitsOnly } from "./inputs";
import { isAdminLevel, type LoginProfile } from "./roles";

export type V3Step = "who" | "pin" | "pass" | "2fa";

export interface V3LoginState {
  step: V3Step;
  chosen: LoginProfile | null;
  pin: string;
  password: string;
  showPassword: boolean;
  /** The six digits of the authenticator's code. */
  digits: string;
  backup: string;
  useBackup: boolean;
  trust: boolean;
  totpToken: string | null;
  error: string;
  busy: boolean;
}

export type V3LoginAction =
  | { type: "choose"; profile: LoginProfile }
  | { type: "who" }
  | { type: "pin"; value: string }
  | { type: "password"; value: string }
  | { type: "showPassword" }
  | { type: "digits"; value: string }
  | { type: "backup"; value: string }
  | { type: "useBackup"; on: boolean }
  | { type: "trust"; on: boolean }
  | { type: "start" }
  | { type: "signedIn" }
  | { type: "secondFactor"; token: string }
  | { type: "failed"; message: string; backToFirstStep: boolean }
  | { type: "clearSecrets" }
  | { type: "cancelSecondFactor" };

const empty: Omit<V3LoginState, "step" | "chosen"> = {
  pin: "",
  password: "",
  showPassword: false,
  digits: "",
  backup: "",
  useBackup: false,
  trust: false,
  totpToken: null,
  error: "",
  busy: false,
};

const firstStep = (profile: LoginProfile | null): V3Step =>
  profile && isAdminLevel(profile) ? "pass" : "pin";

/** With exactly one profile the page opens on that profile's step. */
export function initialV3Login(profiles: readonly LoginProfile[]): V3LoginState {
  const [only] = profiles;
  if (profiles.length === 1 && only) return { ...empty, step: firstStep(only), chosen: only };
  return { ...empty, step: "who", chosen: null };
}

const secretsCleared = { pin: "", password: "", digits: "", backup: "" };

export function v3LoginReducer(state: V3LoginState, action: V3LoginAction): V3LoginState {
  switch (action.type) {
    case "choose":
      return { ...empty, step: firstStep(action.profile), chosen: action.profile };
    case "who":
      return { ...empty, step: "who", chosen: null };
    case "pin":
      return { ...state, pin: digitsOnly(action.value) };
    case "password":
      return { ...state, password: action.value };
    case "showPassword":
      return { ...state, showPassword: !state.showPassword };
    case "digits":
      return { ...state, digits: digitsOnly(action.value) };
    case "backup":
      return { ...state, backup: codeInput(action.value) };
    case "useBackup":
      return { ...state, useBackup: action.on, digits: "", backup: "", error: "" };
    case "trust":
      return { ...state, trust: action.on };
    case "start":
      return { ...state, busy: true, error: "" };
    case "signedIn":
      return { ...state, ...secretsCleared, busy: false };
    case "secondFactor":
      return {
        ...state,
        ...secretsCleared,
        step: "2fa",
        totpToken: action.token,
        useBackup: false,
        trust: false,
        busy: false,
      };
    case "failed":
      if (action.backToFirstStep) {
        return {
          ...state,
          ...secretsCleared,
          step: firstStep(state.chosen),
          totpToken: null,
          useBackup: false,
          error: action.message,
          busy: false,
        };
      }
      return { ...state, error: action.message, busy: false };
    case "clearSecrets":
      return { ...state, ...secretsCleared };
    case "cancelSecondFactor":
      return { ...empty, step: firstStep(state.chosen), chosen: state.chosen };
  }
}

/** Whether "Continuar" of the second step may send. */
export const secondFactorReady = (state: V3LoginState) =>
  !state.busy && (state.useBackup ? backupCodeReady(state.backup) : state.digits.length === 6);

export type V3Back = "volver" | "who" | null;

/** What the back button (and Escape) does here: back to the kiosk, back to the profiles, or nothing. */
export function v3BackAction(step: V3Step, singleProfile: boolean, canVolver: boolean): V3Back {
  if (singleProfile) return canVolver ? "volver" : null;
  if (step !== "who") return "who";
  return canVolver ? "volver" : null;
}
