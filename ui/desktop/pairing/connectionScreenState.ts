// The v3 connection screen as a state machine: pairing a box (connect, linking, linkError, linked)
// and finding the paired one again (offline, restored). The screen dispatches; the texts it shows
// are functions of the state, so both are tested without rendering.
import {
  diagnosisProblem,
  diagnosisRoute,
  type ConnectionDiagnosis,
  type DiagnosisRoute,
} from "./diagnosis";
import type { LinkProblem, LinkResult, LinkRoute, LinkStage } from "./link";

export type ScreenView = "connect" | "linking" | "linkError" | "linked" | "offline" | "restored";

/** Seconds between two searches of the offline view. */
export const SEARCH_EVERY_S = 8;

export interface ScreenState {
  view: ScreenView;
  /** Linking another box, from the offline view: "Volver" leads back there. */
  otra: boolean;
  cells: string;
  error: string | null;
  /** Counts the refused codes, so each one shakes the cells again. */
  shakes: number;
  etapa: LinkStage;
  sinMalla: boolean;
  problema: LinkProblem;
  detalle: string;
  ruta: LinkRoute;
  diag: ConnectionDiagnosis | null;
  diagnosing: boolean;
  encendiendo: boolean;
  /** Seconds left before the next search. */
  left: number;
}

export type ScreenAction =
  | { type: "type"; cells: string }
  | { type: "link" }
  | { type: "stage"; etapa: LinkStage; sinMalla: boolean }
  | { type: "result"; result: LinkResult }
  | { type: "otherCode" }
  | { type: "another" }
  | { type: "back" }
  | { type: "diagnosing" }
  | { type: "diagnosed"; diag: ConnectionDiagnosis }
  | { type: "tick" }
  | { type: "encender"; on: boolean };

export function initialScreen(mode: "sin-caja" | "nueva"): ScreenState {
  return {
    view: mode === "sin-caja" ? "offline" : "connect",
    otra: false,
    cells: "",
    error: null,
    shakes: 0,
    etapa: 0,
    sinMalla: false,
    problema: "sin-caja",
    detalle: "",
    ruta: "malla",
    diag: null,
    diagnosing: false,
    encendiendo: false,
    left: SEARCH_EVERY_S,
  };
}

const CODE_TEXTS = {
  invalido: "Ese código no existe. Revisa que no falte ninguna letra.",
  vencido: "Ese código ya venció. Pide uno nuevo a quien administra tu caja.",
  intentos: "Demasiados intentos. Espera unos minutos y vuelve a probar.",
  revocado: "Esa caja ya no acepta computadoras nuevas: la dieron de baja.",
  limite: "Tu caja ya tiene todas las computadoras que admite. Quita una en Dispositivos.",
} as const;

/** The text of a refused code, with the wait in whole minutes when the service gave one. */
export function codeErrorText(kind: keyof typeof CODE_TEXTS, esperaS?: number): string {
  if (kind === "intentos" && esperaS !== undefined && esperaS > 0) {
    return `Demasiados intentos. Espera ${Math.ceil(esperaS / 60)} min y vuelve a probar.`;
  }
  return CODE_TEXTS[kind];
}

export function screenReducer(state: ScreenState, action: ScreenAction): ScreenState {
  switch (action.type) {
    case "type":
      return state.view === "connect" ? { ...state, cells: action.cells } : state;
    case "link":
      return { ...state, view: "linking", error: null, etapa: 0, sinMalla: false };
    case "stage":
      return state.view === "linking"
        ? { ...state, etapa: action.etapa, sinMalla: action.sinMalla }
        : state;
    case "result": {
      const { result } = action;
      if (result.ok) return { ...state, view: "linked", ruta: result.ruta };
      if ("codigo" in result) {
        return {
          ...state,
          view: "connect",
          error: codeErrorText(result.codigo, result.esperaS),
          shakes: state.shakes + 1,
        };
      }
      return { ...state, view: "linkError", problema: result.vincular, detalle: result.detalle };
    }
    case "otherCode":
      return { ...state, view: "connect", cells: "", error: null };
    case "another":
      return { ...state, view: "connect", otra: true, cells: "", error: null };
    case "back":
      return { ...state, view: "offline", otra: false, error: null, left: SEARCH_EVERY_S };
    case "diagnosing":
      return { ...state, diagnosing: true };
    case "diagnosed": {
      const restored = diagnosisRoute(action.diag) !== null;
      return {
        ...state,
        diag: action.diag,
        diagnosing: false,
        left: SEARCH_EVERY_S,
        view: restored && state.view === "offline" ? "restored" : state.view,
      };
    }
    case "tick":
      return { ...state, left: Math.max(0, state.left - 1) };
    case "encender":
      return { ...state, encendiendo: action.on };
    default:
      return exhaustive(action);
  }
}

function exhaustive(value: never): never {
  throw new Error(`acción desconocida: ${JSON.stringify(value)}`);
}

// ---- texts of the pairing views ------------------------------------------------------------------

export function linkingTexts(etapa: LinkStage, sinMalla: boolean, desktop: boolean) {
  if (etapa === 0) {
    return {
      h: "Revisando tu código…",
      p: "Tu código viaja una sola vez al servicio de vinculación.",
    };
  }
  if (etapa === 2) return { h: "Buscando a tu caja…", p: "Ya casi. Estoy tocando a su puerta." };
  if (!sinMalla) {
    return {
      h: "Creando tu conexión privada…",
      p: "La primera vez puede tardar hasta un minuto; si Windows pide permiso, acéptalo.",
    };
  }
  return {
    h: "Probando tu red de casa…",
    p: desktop
      ? "La conexión privada no respondió. Sigo por la red de tu casa."
      : "Desde el navegador no hay conexión privada. Sigo por la red de tu casa.",
  };
}

export const LINK_ERROR_TEXTS: Record<LinkProblem, { h: string; p: string }> = {
  red: {
    h: "Esta computadora no tiene internet.",
    p: "Para vincular tu caja la primera vez necesito salir a internet. Revisa el Wi-Fi o el cable y vuelve a intentarlo.",
  },
  "sin-caja": {
    h: "Tu caja no contesta.",
    p: "El código es bueno, pero no encuentro a tu caja ni por la conexión privada ni por tu red de casa. ¿Está encendida y conectada?",
  },
  servicio: {
    h: "El servicio de vinculación falló.",
    p: "No es tu código ni tu caja: el servicio que las presenta tuvo un problema. Vuelve a intentarlo en un momento.",
  },
};

export const LINKED_TEXTS: Record<LinkRoute, { mark: string; p: string }> = {
  malla: {
    mark: "Vía conexión privada",
    p: "Esta computadora y tu caja ya se conocen. La conexión es privada y cifrada, en casa y fuera de ella.",
  },
  casa: {
    mark: "Vía tu red de casa",
    p: "Te conecté por la red de tu casa porque la conexión privada no respondió. Fuera de casa la vuelvo a intentar.",
  },
};

// ---- texts of the diagnosis ----------------------------------------------------------------------

const PROBLEM_TEXTS = {
  sininternet: {
    h: "Esta computadora no tiene internet.",
    p: "Tu caja puede estar bien: es esta computadora la que no está en ninguna red. Revisa el Wi-Fi o el cable; en cuanto vuelva, la busco sola.",
  },
  malla: {
    h: "La conexión privada está apagada.",
    p: "Tu caja no contesta por tu red de casa, y la conexión privada está apagada en esta computadora. Nunca la enciendo sin que me lo pidas.",
  },
  servicio: {
    h: "La conexión privada no arranca desde esta red.",
    p: "Esta computadora tiene internet, pero el servicio que une tus dispositivos no le contesta: esta red lo bloquea o el servicio está caído. Prueba desde otra red, como los datos de tu celular.",
  },
  apagada: {
    h: "Tu caja no contesta.",
    p: "No la encuentro ni por tu red de casa ni por la conexión privada. ¿Está encendida y conectada a internet? Si la acabas de reiniciar, tarda unos minutos.",
  },
} as const;

/** The heading and text of the offline and restored views. */
export function diagnosisTexts(state: ScreenState): { h: string; p: string } {
  const { diag } = state;
  if (state.view === "restored" && diag) {
    return {
      h: "Ahí está tu caja.",
      p:
        diagnosisRoute(diag) === "malla"
          ? "Contestó por la conexión privada, así que sigo por ahí."
          : "Contestó primero por tu red de casa, así que sigo por ahí.",
    };
  }
  const problem = diag ? diagnosisProblem(diag) : null;
  if (!diag || !problem) {
    return {
      h: "Buscando tu caja…",
      p: "La busco por tu red de casa y por la conexión privada a la vez, y sigo por la primera que conteste.",
    };
  }
  return PROBLEM_TEXTS[problem];
}

export interface CheckLine {
  q: string;
  donde?: string;
  v: string;
}

const answered = (ms: number, mine: boolean) =>
  `Contestó en ${ms} ms${mine ? " · sigo por aquí" : ""}`;

/** The three checks of "Lo que revisé", each with its value text. */
export function diagnosisChecks(state: ScreenState): CheckLine[] {
  const { diag, diagnosing, encendiendo } = state;
  const internet = "¿Esta computadora tiene internet?";
  const casa = "¿Tu caja está en tu red de casa?";
  const privada = "¿Llego a ella por la conexión privada?";
  if (!diag) {
    return [
      { q: internet, v: "Probando…" },
      { q: casa, v: "Probando…" },
      { q: privada, v: encendiendo ? "Encendiendo…" : "Probando…" },
    ];
  }
  const route: DiagnosisRoute | null = diagnosisRoute(diag);
  let casaValue: string;
  if (!diag.casa) casaValue = "No sé en qué red de casa está tu caja";
  else if (diag.casa.ms !== null) casaValue = answered(diag.casa.ms, route === "casa");
  else if (!diag.internet) casaValue = "No: esta computadora no está en ninguna red";
  else casaValue = diagnosing ? "Probando…" : "Nadie contesta ahí";

  const { ms, estado } = diag.privada;
  let privadaValue: string;
  if (encendiendo) privadaValue = "Encendiendo…";
  else if (ms !== null) privadaValue = answered(ms, route === "malla");
  else if (estado === "sinred") privadaValue = "Sin internet no la puedo usar";
  else if (estado === "apagada") privadaValue = "Apagada en esta computadora";
  else if (estado === "web") privadaValue = "Desde el navegador no la puedo usar";
  else if (diagnosing) privadaValue = "Probando…";
  else if (estado === "servicio") privadaValue = "No arranca: el servicio que la une no contesta";
  else privadaValue = "Encendida, pero tu caja no está en ella";

  return [
    { q: internet, v: diag.internet ? "Sí" : "No" },
    { q: casa, donde: diag.casa?.donde, v: casaValue },
    { q: privada, donde: diag.privada.donde || undefined, v: privadaValue },
  ];
}

/** The status line under the checks; "Buscar ahora" goes with the countdown only. */
export function diagnosisStatus(state: ScreenState): { t: string; buscar: boolean } {
  if (state.view === "restored" && state.diag) {
    const via =
      diagnosisRoute(state.diag) === "malla" ? "por la conexión privada" : "por tu red de casa";
    return { t: `Conexión restablecida · ${via}`, buscar: false };
  }
  if (state.encendiendo) return { t: "Encendiendo la conexión privada…", buscar: false };
  if (state.diagnosing || !state.diag) return { t: "Buscando…", buscar: false };
  return { t: `Vuelvo a buscar en ${state.left} s`, buscar: true };
}
