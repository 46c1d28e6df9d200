// The computer's microphone as the v3 voice page tells it: whether the system lets the program
// use it, whether there is one at all, and which one is in use.

export type MicPermission = "granted" | "prompt" | "denied" | "unknown";
export type MicState = "bien" | "sin-probar" | "denegado" | "ninguno";

export interface AudioInput {
  deviceId: string;
  label: string;
}

/** The device's name without the system's "Predeterminado - " or "Default - " in front. */
const bareName = (label: string) => label.replace(/^(predeterminado|default) - /i, "").trim();

/** The default input's name, else the first input's; empty when the system gives no label. */
export function microphoneName(inputs: readonly AudioInput[]): string {
  const chosen = inputs.find((input) => input.deviceId === "default") ?? inputs[0];
  return chosen ? bareName(chosen.label) : "";
}

export function microphoneState(
  permission: MicPermission,
  inputs: readonly AudioInput[],
): MicState {
  if (permission === "denied") return "denegado";
  if (inputs.length === 0) return "ninguno";
  return permission === "granted" ? "bien" : "sin-probar";
}

export interface MicrophoneView {
  title: string;
  line: string;
  badge: { t: string; tono?: "ok" | "mal" | "atento" } | null;
}

/** The microphone row's texts; the system is named Windows on every system, as users know it. */
export function microphoneView(state: MicState, name: string): MicrophoneView {
  switch (state) {
    case "denegado":
      return {
        title: "Windows no deja que Velmora use el micrófono",
        line: "Se cambia en la configuración de Windows, en Privacidad › Micrófono: «Permitir que las aplicaciones de escritorio accedan al micrófono». Mientras, te contesto por escrito.",
        badge: { t: "Sin permiso", tono: "mal" },
      };
    case "ninguno":
      return {
        title: "No hay micrófono conectado",
        line: "Conecta uno o los audífonos que usas para llamadas: lo tomo en cuanto Windows lo vea. Mientras, te contesto por escrito.",
        badge: { t: "Ninguno", tono: "atento" },
      };
    case "bien":
    case "sin-probar":
      return {
        title: name ? `Micrófono (${name})` : "Micrófono",
        line:
          state === "bien"
            ? "El que Windows tiene elegido · Windows deja que Velmora lo use"
            : "El que Windows tiene elegido · te pido permiso la primera vez que me hables",
        badge: state === "bien" ? { t: "Listo", tono: "ok" } : null,
      };
  }
}
