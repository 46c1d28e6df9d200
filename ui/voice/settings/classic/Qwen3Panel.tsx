import { useState } from "react";
import { ConfirmDialog } from "../../../shell/dialogs";
import { Button, Card, ErrorText, mutedClass, useBusyAction } from "../../../shell/kit";
import { phaseText } from "../../voiceCatalogue";
import type { VoiceSettingsApi } from "../voiceApi";
import { lastFailure, type Qwen3State } from "../voiceSettings";
import { CloneForm } from "./CloneForm";

export interface Qwen3PanelProps {
  api: VoiceSettingsApi;
  state: Qwen3State;
  dark: boolean;
  isAdmin: boolean;
  reload(): Promise<void>;
  onCloned(): void;
}

/** Qwen3-TTS under the classic voice list: its download, its removal and voice cloning. */
export function Qwen3Panel({ api, state, dark, isAdmin, reload, onCloned }: Qwen3PanelProps) {
  const [asking, setAsking] = useState(false);
  const starting = useBusyAction();
  const { busy } = starting;
  // Its own line, as the refusal shows while the state is read again.
  const [error, setError] = useState<string | null>(null);

  const start = (action: "install" | "uninstall") =>
    void starting.run(async () => {
      setError(null);
      const reply = await api.startQwen3(action);
      if (!reply.ok) setError(reply.message ?? "No se pudo");
      await reload();
      setAsking(false);
    });

  const failure = lastFailure(state);
  let body;
  if (state.request) {
    body = (
      <div role="status" className="space-y-1">
        <p className="font-medium">{phaseText(state.job?.phase ?? "requested", "classic")}</p>
        <p className={`text-sm ${mutedClass(dark)}`}>
          Mientras tanto la voz sigue con Kokoro. Te aviso cuando termine.
        </p>
      </div>
    );
  } else if (state.installed) {
    body = isAdmin && (
      <div className="space-y-3">
        <CloneForm
          api={api}
          dark={dark}
          onCloned={() => {
            onCloned();
            void reload();
          }}
        />
        <Button kind="danger" disabled={busy} onClick={() => setAsking(true)}>
          Desinstalar Qwen3-TTS
        </Button>
      </div>
    );
  } else {
    const estimate = state.estimateGb ?? "?";
    body = (
      <div className="space-y-3">
        <p className={`text-sm ${mutedClass(dark)}`}>
          {`Qwen3-TTS no está descargado. Es opcional: trae voces mexicanas (Velisa y Tomaro) y permite clonar una voz. Ocupa unos ${estimate} GB de disco y ~3 GB de memoria de video solo mientras lo usas.`}
          {failure !== null && ` No se pudo instalar: ${failure}`}
        </p>
        {isAdmin ? (
          <Button kind="primary" disabled={busy} onClick={() => start("install")}>
            {failure !== null ? "Reintentar descarga" : "Descargar Qwen3-TTS"}
          </Button>
        ) : (
          <p className={`text-sm ${mutedClass(dark)}`}>Pídele al administrador que lo descargue.</p>
        )}
      </div>
    );
  }

  return (
    <Card dark={dark} title="Qwen3-TTS">
      {body}
      <ErrorText>{error}</ErrorText>
      <ConfirmDialog
        isOpen={asking}
        onClose={() => setAsking(false)}
        onConfirm={() => start("uninstall")}
        title="¿Desinstalar Qwen3-TTS?"
        message="La voz volverá a Kokoro. Tus voces clonadas se conservan."
        confirmLabel="Desinstalar"
        loading={busy}
      />
    </Card>
  );
}
