// The classic "API" tab: the commands that start the agent with an API key of the box, and its
// signed webhook. A new or rotated secret lives only in this view's state: once, then gone.
import { useState } from "react";
import { ConfirmDialog } from "../../../shell/dialogs";
import { ReadFailure, useBoxQuery, useBusyAction } from "../../../shell/kit";
import { CopyButton } from "../CopyButton";
import { classicPublicationApi, type PublicationApi } from "../api";
import type { AgentWebhook } from "../records";
import {
  PYTHON_LABEL,
  boxBase,
  pythonSigningExample,
  runSnippets,
  webhookAddress,
  type Snippet,
} from "../snippets";
import { button, failureOf } from "./PublicationForm";

export interface ClassicApiTabProps {
  agentId: string;
  api?: PublicationApi;
  /** Told after the webhook was created or removed: the agent's trigger changed with it. */
  onTriggerChanged?: () => void;
}

const defaultApi = classicPublicationApi();

function SnippetBlock({ snippet }: { snippet: Snippet }) {
  return (
    <figure className="space-y-1">
      <figcaption className="text-sm font-medium">{snippet.label}</figcaption>
      <pre className="whitespace-pre-wrap break-all rounded bg-black/5 p-2 font-mono text-xs">
        {snippet.text}
      </pre>
      <CopyButton text={snippet.text} className={button} />
    </figure>
  );
}

export function ClassicApiTab({ agentId, api = defaultApi, onTriggerChanged }: ClassicApiTabProps) {
  const [secret, setSecret] = useState<{ secret: string; notice: string } | null>(null);
  const [asking, setAsking] = useState(false);
  const base = boxBase();
  const read = useBoxQuery<AgentWebhook | null>({
    key: ["agents", "webhook", agentId],
    source: api,
    read: () =>
      api.webhook(agentId).catch((error: unknown) => {
        throw new ReadFailure(failureOf(error));
      }),
  });
  const hook = read.data;
  const setHook = (value: AgentWebhook | null) => read.setData(() => value);
  const action = useBusyAction(failureOf);
  const busy = action.busy;
  const failure = action.failure ?? read.error?.message ?? "";
  const act = (work: () => Promise<void>) => action.run(work);
  const create = (first: boolean) =>
    act(async () => {
      const made = await api.createWebhook(agentId);
      setHook({ ...made, secret: null });
      setSecret(made.secret ? { secret: made.secret, notice: made.notice } : null);
      if (first) onTriggerChanged?.();
    });
  const remove = () =>
    act(async () => {
      await api.removeWebhook(agentId);
      setHook(null);
      setSecret(null);
      onTriggerChanged?.();
    });
  const address = hook ? webhookAddress(base, hook) : null;

  return (
    <div className="space-y-4">
      <section aria-label="Disparar con una llave de API" className="space-y-2">
        <h3 className="font-medium">Disparar con una llave de API</h3>
        <p className="text-sm">
          Cualquier programa con una llave (Ajustes → API de Velmora) y el scope{" "}
          <code>agents:run</code> puede correr este agente y esperar su resultado. Las corridas
          aparecen en el historial como «api».
        </p>
        {runSnippets(base, agentId).map((snippet) => (
          <SnippetBlock key={snippet.label} snippet={snippet} />
        ))}
      </section>
      <section aria-label="Webhook firmado (sin llave)" className="space-y-2">
        <h3 className="font-medium">Webhook firmado (sin llave)</h3>
        <p className="text-sm">
          Para Zapier, n8n, GitHub o un formulario: un POST firmado con HMAC dispara el agente con
          el payload como entrada. Lo que llega por aquí es contenido de terceros: el agente no
          podrá ejecutar efectos con él. Al crear el hook, el agente pasa a dispararse por él.
        </p>
        {failure && (
          <p role="alert" className="text-sm text-red-700">
            {failure}
          </p>
        )}
        {hook === null && (
          <button
            type="button"
            className={button}
            disabled={busy}
            onClick={() => void create(true)}
          >
            Crear webhook
          </button>
        )}
        {hook && (
          <>
            <p className="text-sm">
              URL: <code className="break-all">{address ?? hook.path}</code>
            </p>
            {secret ? (
              <div className="space-y-1 rounded border border-amber-400 p-2" role="status">
                <p className="text-sm font-medium">Secreto del hook — se muestra una sola vez</p>
                <code className="block break-all font-mono text-sm">{secret.secret}</code>
                <CopyButton text={secret.secret} className={button} />
                {secret.notice && <p className="text-xs">{secret.notice}</p>}
              </div>
            ) : (
              <p className="text-sm opacity-70">
                El secreto no se vuelve a mostrar. Si lo perdiste, rota el hook.
              </p>
            )}
            <SnippetBlock snippet={{ label: PYTHON_LABEL, text: pythonSigningExample(address) }} />
            <div className="flex gap-2">
              <button
                type="button"
                className={button}
                disabled={busy}
                onClick={() => setAsking(true)}
              >
                Rotar secreto
              </button>
              <button
                type="button"
                className={button}
                disabled={busy}
                onClick={() => void remove()}
              >
                Quitar webhook
              </button>
            </div>
          </>
        )}
      </section>
      <ConfirmDialog
        isOpen={asking}
        onClose={() => setAsking(false)}
        onConfirm={() => {
          setAsking(false);
          void create(false);
        }}
        title="Rotar secreto"
        confirmLabel="Sí, rotar (el secreto anterior deja de valer)"
        cancelLabel="Cancelar"
      />
    </div>
  );
}
