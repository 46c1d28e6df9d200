// The v3 "Publicar y API" tab: where a published agent answers and the line to paste in a page, and
// how another program starts it, with the signed webhook. The webhook's secret lives only in this
// view's state: shown once, gone on "Ya la guardé" or when the view is left.
import { useCallback, useState } from "react";
import {
  V3Badge,
  V3Button,
  V3Card,
  V3ConfirmCard,
  V3ErrorRow,
  V3Explain,
  V3Loading,
  V3Mono,
  V3StackRow,
  type V3Confirmation,
} from "../../../shell/v3kit";
import { useBoxQuery, useBusyAction } from "../../../shell/kit";
import type { AgentRecord } from "../../api";
import { CopyButton } from "../CopyButton";
import { v3PublicationApi, type PublicationApi } from "../api";
import type { AgentPublication, AgentWebhook } from "../records";
import { counted } from "../rules";
import { boxBase, v3WidgetSnippet, webhookAddress } from "../snippets";

export interface V3PublishTabProps {
  agent: AgentRecord;
  avisa(text: string): void;
  /** The agent as the box gives it after its trigger changed with the webhook. */
  onAgentChanged(agent: AgentRecord): void;
  /** Opens the integrations' "API de Velmora". */
  onOpenApiKeys(): void;
  api?: PublicationApi;
}

const defaultApi = v3PublicationApi();

type Loaded<T> = { state: "loading" } | { state: "failed" } | { state: "ready"; value: T };

// Each reload shows the read as loading again until its answer lands.
function useLoaded<T>(
  load: () => Promise<T>,
  key: readonly unknown[],
  source: object,
): [Loaded<T>, (value: T) => void, () => void] {
  const query = useBoxQuery({ key, source, read: load });
  const { setData, refetch } = query;
  const loaded: Loaded<T> = query.isFetching
    ? { state: "loading" }
    : query.isError
      ? { state: "failed" }
      : query.isSuccess
        ? { state: "ready", value: query.data }
        : { state: "loading" };
  const set = useCallback((value: T) => setData(() => value), [setData]);
  const reload = useCallback(() => void refetch(), [refetch]);
  return [loaded, set, reload];
}

const withoutScheme = (origin: string) => origin.replace(/^https?:\/\//, "");

function Publication({
  publication,
  onCopied,
}: {
  publication: AgentPublication;
  onCopied(): void;
}) {
  const base = boxBase();
  const snippet = v3WidgetSnippet(base, publication.widget_path);
  const origins = publication.allowed_origins.map(withoutScheme);
  return (
    <V3Card
      h="En tu página web"
      insignia={
        publication.is_active ? { t: "Publicado", tono: "ok" } : { t: "Publicación apagada" }
      }
    >
      <V3StackRow>
        <V3Mono v={`${base ?? ""}/api/v1/public/agents/${encodeURIComponent(publication.slug)}`} />
      </V3StackRow>
      {snippet && (
        <V3StackRow>
          <p>Pega esto en tu página:</p>
          <pre className="cf-mono whitespace-pre-wrap break-all">{snippet}</pre>
          <CopyButton text={snippet} onCopied={onCopied} />
        </V3StackRow>
      )}
      <V3StackRow>
        <div className="flex flex-wrap gap-2">
          {origins.length > 0 && <V3Badge t={`Solo desde ${origins.join(", ")}`} />}
          <V3Badge t={`${publication.rate_per_minute} mensajes por minuto`} />
          <V3Badge t="Sin acceso a Mi Nube" />
          <V3Badge
            t={counted(publication.usage.sessions_total, "conversación", "conversaciones")}
          />
        </div>
      </V3StackRow>
      <V3Explain>Solo se abre dentro de tu red o tu conexión privada.</V3Explain>
    </V3Card>
  );
}

export function V3PublishTab({
  agent,
  avisa,
  onAgentChanged,
  onOpenApiKeys,
  api = defaultApi,
}: V3PublishTabProps) {
  const [publication] = useLoaded(
    () => api.publication(agent.id),
    ["agents", "publication", agent.id],
    api,
  );
  const [hook, setHook, reloadHook] = useLoaded<AgentWebhook | null>(
    () => api.webhook(agent.id),
    ["agents", "webhook", agent.id],
    api,
  );
  const [secret, setSecret] = useState<string | null>(null);
  const [asking, setAsking] = useState<V3Confirmation | null>(null);
  const action = useBusyAction();
  const { busy } = action;

  const readAgentAgain = () => api.agent(agent.id).then(onAgentChanged, () => undefined);
  const create = (rotating: boolean) =>
    action.run(async () => {
      try {
        const made = await api.createWebhook(agent.id);
        setHook({ ...made, secret: null });
        setSecret(made.secret);
        avisa(rotating ? "Roté la firma: la anterior ya no sirve" : "Creé el webhook");
        if (!rotating) void readAgentAgain();
      } catch {
        avisa("No pude crear el webhook");
      }
    });
  const remove = () =>
    action.run(async () => {
      try {
        await api.removeWebhook(agent.id);
        setHook(null);
        setSecret(null);
        avisa("Quité el webhook: ahora solo corre cuando tú lo ejecutes");
        void readAgentAgain();
      } catch {
        avisa("No pude quitar el webhook");
      }
    });
  const askCreate = () =>
    setAsking({
      t: "¿Crear un webhook?",
      d: "Al crearlo, este agente deja de correr por su horario: corre cuando otro programa llame al webhook.",
      verbo: "Crearlo",
      go: () => create(false),
    });

  const current = hook.state === "ready" ? hook.value : null;
  const address = current ? webhookAddress(boxBase(), current) : null;

  return (
    <div className="space-y-3">
      {publication.state === "loading" && <V3Loading />}
      {publication.state === "failed" && <V3ErrorRow t="No pude leer la publicación" />}
      {publication.state === "ready" &&
        (publication.value ? (
          <Publication publication={publication.value} onCopied={() => avisa("Copiado")} />
        ) : (
          <V3Explain>
            Este agente no se publica en la web: corre solo, según su disparador. Pero otros
            programas pueden dispararlo.
          </V3Explain>
        ))}
      <V3Card h="Dispararlo desde otro programa">
        <V3StackRow>
          <p>
            Con una llave de la{" "}
            <button type="button" className="cf-link underline" onClick={onOpenApiKeys}>
              API de Velmora
            </button>
            {current ? ", o con este webhook firmado:" : ", o con un webhook firmado."}
          </p>
        </V3StackRow>
        {hook.state === "loading" && <V3Loading />}
        {hook.state === "failed" && (
          <V3ErrorRow t="No pude leer el webhook" onReintentar={reloadHook} />
        )}
        {current && (
          <V3StackRow>
            <V3Mono v={address ?? current.path} />
          </V3StackRow>
        )}
        {secret && (
          <V3StackRow>
            <p role="status">Esta es la firma. Guárdala ahora: no se vuelve a mostrar.</p>
            <V3Mono v={secret} />
            <div className="flex gap-2">
              <CopyButton text={secret} onCopied={() => avisa("Copiado")} />
              <V3Button t="Ya la guardé" onClick={() => setSecret(null)} />
            </div>
          </V3StackRow>
        )}
        {hook.state === "ready" && (
          <V3StackRow>
            <div className="flex gap-2">
              {current ? (
                <>
                  <V3Button t="Rotar la firma" disabled={busy} onClick={() => void create(true)} />
                  <V3Button
                    t="Quitar"
                    tipo="danger"
                    disabled={busy}
                    onClick={() => void remove()}
                  />
                </>
              ) : (
                <V3Button t="Crear un webhook" tipo="primary" disabled={busy} onClick={askCreate} />
              )}
            </div>
          </V3StackRow>
        )}
      </V3Card>
      <V3ConfirmCard p={asking} onCerrar={() => setAsking(null)} />
    </div>
  );
}
