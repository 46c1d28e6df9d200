// Pairing this computer with a box: the classic flow (`pairWithCode`) and the v3 one (`linkBox`),
// unlinking, and bringing the mesh back. Only the two bases are ever stored; the claim answer and
// its set-up key stay in memory, and a failed link puts the previous bases back so the box that
// worked before is never lost.
import {
  getApiBase,
  getLanBase,
  getMeshBase,
  hasMeshBase,
  resolveBase,
  setLanBase,
  setMeshBase,
} from "../../shell/client";
import { isDesktopHost, meshDown, meshReconnect, meshUp } from "../bridge/commands";
import { claimPairingCode, ClaimError, DEVICE_NAME, type ClaimAnswer } from "./claim";
import { codeFromCells, normalizePairingCode } from "./codes";

const HOST_TEXT_LIMIT = 140;
const BOX_WAIT_MS = 1500;

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The host's failure text, without the set-up key should the client have echoed it. */
function hostText(error: unknown, setupKey: string): string {
  const raw = typeof error === "string" ? error : error instanceof Error ? error.message : "";
  const safe = setupKey ? raw.split(setupKey).join("…") : raw;
  return safe.slice(0, HOST_TEXT_LIMIT);
}

function joinMesh(answer: ClaimAnswer): Promise<void> {
  return meshUp(answer.management_url ?? "", answer.setup_key ?? "");
}

export interface ClassicPairing {
  apiBase: string;
  onMesh: boolean;
  direct: boolean;
  note: string;
}

/** The classic pairing: claims the code, stores the bases and joins the mesh on the desktop. */
export async function pairWithCode(text: string): Promise<ClassicPairing> {
  const code = normalizePairingCode(text);
  if (!code) throw new Error("Código no válido. Debe ser VLM1-XXXX-XXXX.");
  const answer = await claimPairingCode(code, DEVICE_NAME);
  const apiBase = answer.api_base;
  if (!apiBase) {
    throw new Error("La caja aún no reportó su dirección de malla. Reintenta en un momento.");
  }
  if (answer.lan_api_base) setLanBase(answer.lan_api_base);
  let onMesh = false;
  let note: string;
  if (isDesktopHost()) {
    try {
      await joinMesh(answer);
      onMesh = true;
      note = "Conectado a tu Velmora por la malla. Reinicia la app para que cargue por la malla.";
    } catch (error) {
      note = `Emparejado, pero no pude levantar la malla (${hostText(error, answer.setup_key ?? "")}). Instala el cliente NetBird (o levántalo a mano) y reintenta.`;
      // The old box's mesh address would still answer first: this computer now belongs to the new one.
      if (hasMeshBase() && getMeshBase() !== apiBase.replace(/\/+$/, "")) setMeshBase("");
    }
  } else {
    note =
      "Emparejado. En el navegador no hay cliente de malla — se usará al abrir la app de escritorio.";
  }
  let direct = true;
  if (onMesh) {
    setMeshBase(apiBase);
  } else {
    direct = await resolveBase();
    if (direct) note = "Conectado a tu Velmora por tu red local.";
  }
  return { apiBase, onMesh, direct, note };
}

/** Tries `resolveBase` up to `tries` times, `BOX_WAIT_MS` apart; true at the first success. */
export async function waitForBox(tries: number, wait: (ms: number) => Promise<void> = sleep) {
  for (let attempt = 1; attempt <= tries; attempt += 1) {
    if (await resolveBase()) return true;
    if (attempt < tries) await wait(BOX_WAIT_MS);
  }
  return false;
}

/** Unlinks this computer: the mesh goes down (a refusal does not stop it) and both bases go. */
export async function unlinkBox(): Promise<void> {
  if (isDesktopHost()) {
    try {
      await meshDown();
    } catch {
      // The addresses are forgotten either way, so the next start uses the default box.
    }
  }
  setMeshBase("");
  setLanBase("");
}

/** Brings the enrolled mesh back; false outside the host, without a mesh base, or on a refusal. */
export async function reconnectMesh(): Promise<boolean> {
  if (!isDesktopHost() || !hasMeshBase()) return false;
  try {
    await meshReconnect();
    return true;
  } catch {
    return false;
  }
}

export type LinkStage = 0 | 1 | 2;
export type LinkRoute = "malla" | "casa";
export type LinkCodeKind = "invalido" | "vencido" | "intentos" | "revocado" | "limite";
export type LinkProblem = "red" | "sin-caja" | "servicio";

/**
 * A claim answer kept for the v3 screen's retries, in memory only, with whether its last mesh call
 * succeeded: a client whose first `mesh_up` failed is not enrolled, so only `mesh_up` can help it.
 */
export interface KeptClaim {
  answer: ClaimAnswer;
  meshJoined: boolean;
}

export type LinkResult =
  | { ok: true; ruta: LinkRoute }
  | { ok: false; codigo: LinkCodeKind; detalle: string; esperaS?: number }
  | { ok: false; vincular: LinkProblem; detalle: string; canje?: KeptClaim };

export interface LinkOptions {
  wait?: (ms: number) => Promise<void>;
}

const CODE_KINDS: readonly string[] = ["invalido", "vencido", "intentos", "revocado", "limite"];

async function claimForLink(cells: string): Promise<ClaimAnswer | LinkResult> {
  const code = normalizePairingCode(codeFromCells(cells));
  if (!code) return { ok: false, codigo: "invalido", detalle: "Código no válido." };
  try {
    return await claimPairingCode(code, DEVICE_NAME);
  } catch (error) {
    if (error instanceof ClaimError && CODE_KINDS.includes(error.kind)) {
      return {
        ok: false,
        codigo: error.kind as LinkCodeKind,
        detalle: error.message,
        esperaS: error.retryAfterS,
      };
    }
    if (error instanceof ClaimError && (error.kind === "red" || error.kind === "tardo")) {
      return { ok: false, vincular: "red", detalle: error.message };
    }
    return {
      ok: false,
      vincular: "servicio",
      detalle: error instanceof ClaimError ? error.message : "",
    };
  }
}

/**
 * The v3 pairing of the code's eight characters, reporting its stage as it goes. With a kept
 * answer the code is not claimed again: the mesh is asked once more instead.
 */
export async function linkBox(
  cells: string,
  report: (stage: { etapa: LinkStage; sinMalla: boolean }) => void,
  kept: KeptClaim | null = null,
  { wait = sleep }: LinkOptions = {},
): Promise<LinkResult> {
  const previousMesh = getMeshBase();
  const previousLan = getLanBase();
  let answer: ClaimAnswer;
  if (kept) {
    answer = kept.answer;
  } else {
    report({ etapa: 0, sinMalla: false });
    const claimed = await claimForLink(cells);
    if ("ok" in claimed) return claimed;
    answer = claimed;
  }
  const apiBase = answer.api_base;
  if (!apiBase) {
    // Not kept: a retry claims the code again, which is the only way to learn the address.
    return {
      ok: false,
      vincular: "sin-caja",
      detalle: "Tu caja todavía no reporta su dirección privada.",
    };
  }
  if (answer.lan_api_base) setLanBase(answer.lan_api_base);
  setMeshBase(apiBase);
  const desktop = isDesktopHost();
  report({ etapa: 1, sinMalla: !desktop });
  let meshOk = false;
  if (desktop) {
    try {
      await (kept?.meshJoined ? meshReconnect() : joinMesh(answer));
      meshOk = true;
    } catch {
      report({ etapa: 1, sinMalla: true });
    }
  }
  report({ etapa: 2, sinMalla: !meshOk });
  if (await waitForBox(meshOk ? 8 : 3, wait)) {
    const root = getApiBase();
    const mesh = getMeshBase();
    const lan = getLanBase();
    let ruta: LinkRoute = meshOk ? "malla" : "casa";
    if (mesh && root.startsWith(mesh)) ruta = "malla";
    else if (lan && root.startsWith(lan)) ruta = "casa";
    return { ok: true, ruta };
  }
  if (previousMesh || previousLan) {
    setMeshBase(previousMesh);
    setLanBase(previousLan);
    await resolveBase();
  }
  return {
    ok: false,
    vincular: "sin-caja",
    detalle: "",
    canje: { answer, meshJoined: meshOk },
  };
}
