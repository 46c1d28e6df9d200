// The v3 "Llaves" sub-page: the keys of other services that the agents use. The box keeps them
// encrypted and never gives a value back; the list shows a fixed mask, and a typed value leaves
// the form as soon as it was sent.
import { useEffect, useRef, useState } from "react";
import {
  V3Button,
  V3Card,
  V3ConfirmCard,
  V3ErrorRow,
  V3Explain,
  V3Loading,
  V3Mono,
  V3Row,
  V3StackRow,
  v3DateLabel,
  type V3Confirmation,
} from "../../../shell/v3kit";
import { useBoxQuery, useBusyAction } from "../../../shell/kit";
import { AgentsApiError } from "../../api";
import { v3PublicationApi, type PublicationApi } from "../api";
import type { AgentSecret } from "../records";
import { SECRET_PRESETS, canSaveSecret, secretNameTyped } from "../rules";
import { useBoxFeatures } from "./useBoxFeatures";

export interface V3KeysTabProps {
  avisa(text: string): void;
  /** The box's features when the page already has them; read from the agents' usage otherwise. */
  features?: readonly string[];
  api?: PublicationApi;
}

const defaultApi = v3PublicationApi();
export const MASK = "••••••••";
const quoted = (names: string[]) => names.map((n) => `«${n}»`).join(", ");

export function secretLine(secret: AgentSecret): string {
  const used = secret.last_used_at
    ? `la usó un agente ${v3DateLabel(secret.last_used_at)}`
    : "sin usar";
  const agents = secret.used_by.length > 0 ? ` · ${quoted(secret.used_by)}` : "";
  return `${secret.kind} · ${used}${agents}`;
}

export function deleteQuestion(secret: AgentSecret): string {
  const n = secret.used_by.length;
  const who = n > 0 ? `${n === 1 ? "La usa" : "La usan"} ${secret.used_by.join(", ")}. ` : "";
  return `${who}¿Borrarla?`;
}

type Listing =
  | { state: "loading" }
  | { state: "old" }
  | { state: "failed" }
  | { state: "ready"; secrets: AgentSecret[] };

function NewSecret({
  existing,
  api,
  avisa,
  onSaved,
}: {
  existing: AgentSecret[];
  api: PublicationApi;
  avisa(t: string): void;
  onSaved(): void;
}) {
  const [kind, setKind] = useState("Otra");
  const [name, setName] = useState("");
  const [value, setValue] = useState("");
  const saving = useBusyAction();
  const { busy } = saving;
  const save = async () => {
    if (!canSaveSecret(name, value) || busy) return;
    const typed = value;
    // The value leaves the form before the answer comes: the box keeps it, this page does not.
    setValue("");
    await saving.run(async () => {
      try {
        const saved = await api.saveSecret(name, kind, typed);
        avisa(saved.replaced ? `Reemplacé ${saved.name}` : "Guardé la llave cifrada");
        setName("");
        setKind("Otra");
        onSaved();
      } catch {
        avisa("No pude guardarla");
      }
    });
  };
  return (
    <V3Card h="Agregar una llave">
      <V3StackRow>
        <div className="flex flex-wrap gap-2" role="group" aria-label="Servicio">
          {SECRET_PRESETS.map((preset) => (
            <button
              key={preset.kind}
              type="button"
              className="cf-btn"
              aria-pressed={kind === preset.kind}
              onClick={() => {
                setKind(preset.kind);
                setName(preset.name);
              }}
            >
              {preset.kind}
            </button>
          ))}
        </div>
        <label className="cf-field">
          <span>Nombre</span>
          <input
            className="cf-input cf-mono"
            placeholder="NOMBRE_DE_LA_VARIABLE"
            value={name}
            spellCheck={false}
            onChange={(e) => setName(secretNameTyped(e.target.value))}
          />
        </label>
        {existing.some((s) => s.name === name) && (
          <p className="rt-aviso atento">Ya hay una con ese nombre: guardarla la reemplaza.</p>
        )}
        <label className="cf-field">
          <span>Valor</span>
          <input
            type="password"
            autoComplete="off"
            className="cf-input"
            value={value}
            onChange={(e) => setValue(e.target.value)}
          />
        </label>
        <V3Button
          t="Guardar"
          tipo="primary"
          disabled={busy || !canSaveSecret(name, value)}
          onClick={() => void save()}
        />
      </V3StackRow>
    </V3Card>
  );
}

export function V3KeysTab({ avisa, features, api = defaultApi }: V3KeysTabProps) {
  const known = useBoxFeatures(features);
  const on = known?.includes("secrets") ?? false;
  const [asking, setAsking] = useState<V3Confirmation | null>(null);
  const tell = useRef(avisa);
  tell.current = avisa;
  const read = useBoxQuery({
    key: ["agents", "secrets"],
    source: api,
    enabled: on,
    read: () => api.secrets(),
  });
  const old = read.error instanceof AgentsApiError && read.error.status === 404;
  useEffect(() => {
    if (old) tell.current("Tu caja todavía no guarda llaves: actualízala");
  }, [old, read.error]);
  const listing: Listing = read.error
    ? { state: old ? "old" : "failed" }
    : read.data
      ? { state: "ready", secrets: read.data }
      : { state: "loading" };
  const reload = () => void read.refetch();

  if (known === null) return <V3Loading />;
  if (!on)
    return (
      <V3Explain>
        Tu caja todavía no guarda llaves para tus agentes. Actualiza tu caja para usarlo.
      </V3Explain>
    );

  const secrets = listing.state === "ready" ? listing.secrets : [];
  const askDelete = (secret: AgentSecret) =>
    setAsking({
      t: deleteQuestion(secret),
      verbo: "Sí",
      go: async () => {
        try {
          await api.removeSecret(secret.name);
          avisa(`Borré ${secret.name}`);
        } catch {
          avisa("No pude borrarla");
        }
        reload();
      },
    });

  return (
    <div className="space-y-3">
      <V3Card h="Llaves">
        <V3Explain>
          Llaves de otros servicios que usan tus agentes. Se guardan cifradas en tu caja y no se
          pueden volver a ver: solo reemplazar.
        </V3Explain>
        {listing.state === "loading" && <V3Loading />}
        {listing.state === "old" && (
          <V3Explain>Tu caja todavía no guarda llaves: actualízala</V3Explain>
        )}
        {listing.state === "failed" && (
          <V3ErrorRow t="No pude leer tus llaves" onReintentar={reload} />
        )}
        {secrets.map((secret) => (
          <V3Row key={secret.name} t={secret.name} d={secretLine(secret)}>
            <V3Mono v={MASK} />
            <V3Button t="Borrar" tipo="danger" onClick={() => askDelete(secret)} />
          </V3Row>
        ))}
      </V3Card>
      <NewSecret existing={secrets} api={api} avisa={avisa} onSaved={reload} />
      <V3ConfirmCard p={asking} onCerrar={() => setAsking(null)} cancelar="No" />
    </div>
  );
}
