// The classic "Publicar" tab of a chat agent: the form while it is not published; once it is, its
// state, counters and limits, pause and edit, its keys and widget, the visitors' conversations and
// the way back. The publication is read again every minute while the tab shows.
import { useState } from "react";
import { ConfirmDialog } from "../../../shell/dialogs";
import { useBusyAction } from "../../../shell/kit";
import type { AgentRecord } from "../../api";
import { useSpecCatalogues } from "../../catalogues";
import type { NodeType } from "../../kinds";
import { usePoll } from "../../runs/usePoll";
import { triggerType } from "../../spec";
import { classicPublicationApi, type PublicationApi } from "../api";
import type { AgentPublication } from "../records";
import { publicationForm, publishableTools } from "../rules";
import { PublicationForm, button, failureOf } from "./PublicationForm";
import { PublicationKeys, VisitorConversations } from "./PublicationKeys";

export const PUBLICATION_EVERY_MS = 60_000;

export const NETWORK_NOTE =
  "Solo accesible dentro de tu red o malla. Para publicarlo en internet sigue el runbook " +
  "documentacion/runbooks/publicar-agente-en-internet.md" +
  " (dominio del cliente, Pangolin y hosts permitidos): es un paso del dueño, de día.";

/** Whether an agent may be published: only spec agents that answer a chat. */
export const canPublish = (agent: AgentRecord) =>
  agent.spec !== null && triggerType(agent.spec) === "chat";

export interface ClassicPublishTabProps {
  agent: AgentRecord;
  api?: PublicationApi;
  /** The step catalogue; the editor's shared one when not given. */
  nodeTypes?: NodeType[];
}

const defaultApi = classicPublicationApi();

export function ClassicPublishTab({ agent, api = defaultApi, nodeTypes }: ClassicPublishTabProps) {
  const catalogue = useSpecCatalogues();
  const polled = usePoll(
    ["publication", agent.id],
    // An agent that cannot be published asks the box nothing.
    async () => ({ publication: canPublish(agent) ? await api.publication(agent.id) : null }),
    PUBLICATION_EVERY_MS,
    api,
  );
  const [said, setSaid] = useState("");
  const [editing, setEditing] = useState(false);
  const [asking, setAsking] = useState(false);
  // Whatever an action did or left half done, the publication shown is read again.
  const action = useBusyAction(failureOf, { after: polled.reload });
  const { busy } = action;
  const failure = action.failure ?? "";

  if (!canPublish(agent)) return null;
  if (polled.data === null)
    return polled.error ? (
      <p role="alert" className="text-sm text-red-700">
        {polled.error}
      </p>
    ) : (
      <p className="text-sm opacity-70">Cargando…</p>
    );

  const publication = polled.data.publication;
  const tools = publishableTools(publication, nodeTypes ?? catalogue.nodeTypes);
  const act = (work: () => Promise<unknown>) => action.run(async () => void (await work()));

  if (!publication)
    return (
      <section aria-label="Publicar" className="space-y-3">
        <h2 className="font-semibold">Publicar este agente</h2>
        <p className="text-sm">
          Visitantes podrán chatear con él por una dirección propia, con llave, orígenes y límites.
          Nunca verá tus datos.
        </p>
        <p className="text-xs opacity-70">{NETWORK_NOTE}</p>
        {said && <p role="status">{said}</p>}
        <PublicationForm
          first={publicationForm(agent.name)}
          tools={tools}
          submitLabel="Publicar"
          onSubmit={async (fields) => {
            await api.publish(agent.id, fields);
            setSaid("Publicado. Crea una llave para el widget.");
            polled.reload();
          }}
        />
      </section>
    );

  return (
    <section aria-label="Publicar" className="space-y-3">
      <p className="text-xs opacity-70">{NETWORK_NOTE}</p>
      {said && <p role="status">{said}</p>}
      <Published
        publication={publication}
        busy={busy}
        editing={editing}
        onPause={() => void act(() => api.update(agent.id, { is_active: !publication.is_active }))}
        onEdit={() => setEditing(!editing)}
      />
      {editing && (
        <PublicationForm
          key={publication.slug}
          first={publicationForm(agent.name, publication)}
          tools={tools}
          submitLabel="Guardar cambios"
          onSubmit={async (fields) => {
            await api.update(agent.id, fields);
            setSaid("Cambios guardados.");
            setEditing(false);
            polled.reload();
          }}
        />
      )}
      {failure && (
        <p role="alert" className="text-sm text-red-700">
          {failure}
        </p>
      )}
      <PublicationKeys
        agentId={agent.id}
        publication={publication}
        api={api}
        onChanged={polled.reload}
      />
      <VisitorConversations agentId={agent.id} api={api} />
      <button type="button" className={button} disabled={busy} onClick={() => setAsking(true)}>
        Despublicar
      </button>
      <ConfirmDialog
        isOpen={asking}
        onClose={() => setAsking(false)}
        onConfirm={() => {
          setAsking(false);
          void act(async () => {
            await api.unpublish(agent.id);
            setSaid("");
          });
        }}
        title="Despublicar"
        message="Se borran la publicación, sus llaves y las conversaciones."
        confirmLabel="Sí, despublicar"
        cancelLabel="Cancelar"
      />
    </section>
  );
}

function Published({
  publication,
  busy,
  editing,
  onPause,
  onEdit,
}: {
  publication: AgentPublication;
  busy: boolean;
  editing: boolean;
  onPause(): void;
  onEdit(): void;
}) {
  const { usage } = publication;
  return (
    <div className="space-y-2">
      <div className="flex items-center gap-2">
        <h2 className="font-semibold">Publicación</h2>
        <span
          className={`rounded px-2 text-xs ${publication.is_active ? "bg-green-100 text-green-800" : "bg-amber-100 text-amber-800"}`}
        >
          {publication.is_active ? "activa" : "pausada"}
        </span>
      </div>
      <code className="block break-all text-sm">{publication.chat_path}</code>
      <div className="flex gap-2">
        <button type="button" className={button} disabled={busy} onClick={onPause}>
          {publication.is_active ? "Pausar" : "Reanudar"}
        </button>
        <button type="button" className={button} onClick={onEdit}>
          {editing ? "Cerrar" : "Editar"}
        </button>
      </div>
      <dl className="grid grid-cols-3 gap-2 text-sm">
        <div>
          <dt className="opacity-70">Mensajes hoy</dt>
          <dd>
            {usage.messages_today} / {publication.daily_max_messages}
          </dd>
        </div>
        <div>
          <dt className="opacity-70">Sesiones activas (24 h)</dt>
          <dd>{usage.sessions_active_24h}</dd>
        </div>
        <div>
          <dt className="opacity-70">Conversaciones totales</dt>
          <dd>{usage.sessions_total}</dd>
        </div>
      </dl>
      <p className="text-sm">
        Orígenes:{" "}
        {publication.allowed_origins.length > 0
          ? publication.allowed_origins.join(", ")
          : "ninguno (solo servidores con llave)"}
      </p>
      <p className="text-sm">
        Herramientas:{" "}
        {publication.allowed_tools.length > 0 ? publication.allowed_tools.join(", ") : "ninguna"}
      </p>
      <p className="text-sm">
        Límites: {publication.rate_per_minute} por minuto · {publication.daily_max_messages} por día
      </p>
    </div>
  );
}
