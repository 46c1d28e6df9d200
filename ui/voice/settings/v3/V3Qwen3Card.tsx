import {
  V3Button,
  V3Card,
  V3Row,
  type V3Confirmation,
  type V3Insignia,
} from "../../../shell/v3kit";
import { phaseText } from "../../voiceCatalogue";
import { lastFailure, type Qwen3State } from "../voiceSettings";

export interface V3Qwen3CardProps {
  state: Qwen3State;
  start(action: "install" | "uninstall"): Promise<void>;
  pide(request: V3Confirmation): void;
}

/** Qwen3 in the v3 voice page: downloading or removing, downloaded, or waiting to be. */
export function V3Qwen3Card({ state, start, pide }: V3Qwen3CardProps) {
  if (state.request) {
    const removing = state.request.action === "uninstall";
    const badge: V3Insignia = { t: removing ? "Desinstalando" : "Descargando", tono: "vivo" };
    return (
      <V3Card h="Qwen3" insignia={badge}>
        <V3Row
          t={phaseText(state.job?.phase ?? "requested", "v3")}
          d="Mientras tanto sigo hablando con Kokoro. Te aviso cuando termine."
        />
      </V3Card>
    );
  }
  if (state.installed) {
    return (
      <V3Card h="Qwen3">
        <V3Row
          t="Qwen3 descargado"
          d="Voces mexicanas Velisa y Tomaro, más las que clones."
          insignia={{ t: "Listo", tono: "ok" }}
        >
          <V3Button
            t="Desinstalar"
            tipo="danger"
            onClick={() =>
              pide({
                t: "¿Desinstalar Qwen3?",
                d: "Libero su espacio en disco y la voz vuelve a Kokoro. Tus voces clonadas se conservan por si lo vuelves a descargar.",
                verbo: "Desinstalar",
                go: () => start("uninstall"),
              })
            }
          />
        </V3Row>
      </V3Card>
    );
  }
  const failure = lastFailure(state);
  const estimate = state.estimateGb ?? "?";
  return (
    <V3Card h="Qwen3">
      <V3Row
        t="Qwen3 no está descargado"
        d={`Es opcional: trae voces mexicanas (Velisa y Tomaro) y permite clonar una voz. Ocupa unos ${estimate} GB de disco y ~3 GB de memoria de video solo mientras la usas.`}
      >
        <V3Button
          t={failure !== null ? "Reintentar" : "Descargar"}
          tipo="primary"
          onClick={() => void start("install")}
        />
      </V3Row>
      {failure !== null && (
        <V3Row t={`No se pudo la última vez: ${failure}`} insignia={{ t: "Falló", tono: "mal" }} />
      )}
    </V3Card>
  );
}
