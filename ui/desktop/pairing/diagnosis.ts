// How this computer reaches its box: the pairing service (is there internet at all), the home
// network address, the mesh address and the mesh client's own state, asked all at once.
import { fetchWithTimeout, getLanBase, getMeshBase, probeStatus } from "../../shell/client";
import { isDesktopHost, meshStatus } from "../bridge/commands";
import { PAIRING_SERVICE } from "./claim";

export type MeshState = "web" | "sinred" | "encendida" | "servicio" | "apagada";

export interface ConnectionDiagnosis {
  internet: boolean;
  casa: { donde: string; ms: number | null } | null;
  privada: { donde: string; ms: number | null; estado: MeshState };
}

/** The mesh state the client's status lines tell; anything unknown reads as switched off. */
export function meshStateFromText(text: string): MeshState {
  if (/Management:\s*Connected/i.test(text)) return "encendida";
  if (/Management:\s*Disconnected/i.test(text)) return "servicio";
  return "apagada";
}

/** The mesh client's state as the host reports it, or why it cannot be used from here. */
export async function meshStatusState(hasNetwork = true): Promise<MeshState> {
  if (!isDesktopHost()) return "web";
  if (!hasNetwork) return "sinred";
  try {
    return meshStateFromText(await meshStatus());
  } catch {
    return "apagada";
  }
}

/** The whole milliseconds the box at `base` took to answer its auth status, or null. */
export async function probeBase(base: string): Promise<number | null> {
  const started = performance.now();
  try {
    await probeStatus(base, { cache: "no-store" });
    return Math.round(performance.now() - started);
  } catch {
    return null;
  }
}

/** True when the pairing service can be reached at all: the quickest sign of internet. */
export async function probePairingService(service: string = PAIRING_SERVICE): Promise<boolean> {
  if (typeof navigator !== "undefined" && navigator.onLine === false) return false;
  try {
    await fetchWithTimeout(`${service}/health`, {
      mode: "no-cors",
      cache: "no-store",
      timeout: 4000,
    });
    return true;
  } catch {
    return false;
  }
}

function hostName(base: string): string {
  try {
    return new URL(base).hostname;
  } catch {
    return base;
  }
}

/** Asks the pairing service and both stored bases at once, then the mesh client when needed. */
export async function diagnoseConnection(): Promise<ConnectionDiagnosis> {
  const lan = getLanBase();
  const mesh = getMeshBase();
  const [service, lanMs, meshMs] = await Promise.all([
    probePairingService(),
    lan ? probeBase(lan) : Promise.resolve(null),
    mesh ? probeBase(mesh) : Promise.resolve(null),
  ]);
  const estado = meshMs !== null ? "encendida" : await meshStatusState(service || lanMs !== null);
  return {
    internet: service || lanMs !== null || meshMs !== null,
    casa: lan ? { donde: hostName(lan), ms: lanMs } : null,
    privada: { donde: mesh ? hostName(mesh) : "", ms: meshMs, estado },
  };
}

export type DiagnosisRoute = "casa" | "malla";
export type DiagnosisProblem = "sininternet" | "malla" | "servicio" | "apagada";

/** The way the box answered: home first when it answered no later than the mesh. */
export function diagnosisRoute(diagnosis: ConnectionDiagnosis): DiagnosisRoute | null {
  const casa = diagnosis.casa?.ms ?? null;
  const malla = diagnosis.privada.ms;
  if (casa !== null && (malla === null || casa <= malla)) return "casa";
  return malla !== null ? "malla" : null;
}

/** Why no base answered; null when one did. */
export function diagnosisProblem(diagnosis: ConnectionDiagnosis): DiagnosisProblem | null {
  if (diagnosisRoute(diagnosis) !== null) return null;
  if (!diagnosis.internet) return "sininternet";
  if (diagnosis.privada.estado === "apagada") return "malla";
  if (diagnosis.privada.estado === "servicio") return "servicio";
  return "apagada";
}
