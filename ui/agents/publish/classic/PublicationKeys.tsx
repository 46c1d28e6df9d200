// The keys of a published agent, the widget to paste in a site, and the visitors' conversations.
// A new key lives only in this view's state: it is shown once and gone when the view is left.
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import { runStartText } from "../../runs/rules";
import { CopyButton } from "../CopyButton";
import type { PublicationApi } from "../api";
import type { AgentPublication, NewKey, VisitorSession } from "../records";
import { classicWidgetSnippet, safeApiRoot } from "../snippets";
import { button, failureOf, field } from "./PublicationForm";

export interface PublicationKeysProps {
  agentId: string;
  publication: AgentPublication;
  api: PublicationApi;
  onChanged(): void;
}

export function PublicationKeys({ agentId, publication, api, onChanged }: PublicationKeysProps) {
  const [name, setName] = useState("");
  const [made, setMade] = useState<NewKey | null>(null);
  const action = useBusyAction(failureOf, { after: onChanged });
  const { busy } = action;
  const failure = action.failure ?? "";

  const create = () =>
    action.run(async () => {
      setMade(await api.createKey(agentId, name.trim() || "widget"));
      setName("");
    });
  const snippet = classicWidgetSnippet(safeApiRoot(), publication.slug, made?.key ?? null);

  return (
    <section aria-label="Llaves" className="space-y-2">
      <h3 className="font-medium">Llaves</h3>
      {made && (
        <div className="space-y-1 rounded border border-amber-400 p-2" role="status">
          <code className="block break-all font-mono text-sm">{made.key}</code>
          {made.notice && <p className="text-xs">{made.notice}</p>}
          <CopyButton text={made.key} className={button} />
        </div>
      )}
      {publication.keys.length === 0 ? (
        <p className="text-sm opacity-70">Sin llaves todavía: crea una para el widget.</p>
      ) : (
        <ul className="space-y-1 text-sm">
          {publication.keys.map((key) => (
            <li key={key.id} className="flex items-center gap-2">
              <span className={key.revoked_at ? "line-through opacity-60" : ""}>
                {key.name} · <code>{key.key_prefix}…</code> · último uso{" "}
                {key.last_used_at ? runStartText(key.last_used_at) : "nunca"}
                {key.revoked_at && " · revocada"}
              </span>
              {!key.revoked_at && (
                <button
                  type="button"
                  aria-label="Revocar"
                  title="Revocar"
                  className={button}
                  disabled={busy}
                  onClick={() => void action.run(() => api.revokeKey(agentId, key.id))}
                >
                  <Trash2 aria-hidden size={14} />
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      <div className="flex gap-2">
        <input
          aria-label="Nombre de la llave"
          placeholder="Nombre de la llave (p. ej. sitio web)"
          className={field}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <button type="button" className={button} disabled={busy} onClick={() => void create()}>
          Crear
        </button>
      </div>
      {failure && (
        <p role="alert" className="text-sm text-red-700">
          {failure}
        </p>
      )}
      {snippet && (
        <div className="space-y-1">
          <h4 className="text-sm font-medium">Widget para tu sitio</h4>
          <pre className="whitespace-pre-wrap break-all rounded bg-black/5 p-2 font-mono text-xs">
            {snippet}
          </pre>
          <CopyButton text={snippet} className={button} />
          <p className="text-xs opacity-70">
            Sustituye TU_LLAVE por una llave viva. La llave va en el HTML: es pública por diseño;
            por eso hay orígenes, ritmo y tope diario.
          </p>
        </div>
      )}
    </section>
  );
}

const who = (role: string) => (role === "user" ? "Visitante" : "Agente");

function SessionEntry({ session }: { session: VisitorSession }) {
  const [open, setOpen] = useState(false);
  const count = session.message_count;
  return (
    <li className="text-sm">
      <button type="button" className="text-left underline" onClick={() => setOpen(!open)}>
        {runStartText(session.started_at)} · {count} {count === 1 ? "mensaje" : "mensajes"} · último{" "}
        {runStartText(session.last_seen_at)}
      </button>
      {open && (
        <ul className="ml-4 space-y-1">
          {session.messages.map((message, i) => (
            <li key={i}>
              <strong>{who(message.role)}</strong>: {message.content}
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

export function VisitorConversations({ agentId, api }: { agentId: string; api: PublicationApi }) {
  const [sessions, setSessions] = useState<VisitorSession[] | null>(null);
  const [open, setOpen] = useState(false);
  const [failure, setFailure] = useState("");
  const toggle = () => {
    const opening = !open;
    setOpen(opening);
    if (!opening) return;
    setFailure("");
    api.sessions(agentId).then(setSessions, (error: unknown) => setFailure(failureOf(error)));
  };
  return (
    <section className="space-y-1">
      <button type="button" className={button} aria-expanded={open} onClick={toggle}>
        {open ? "Conversaciones (ocultar)" : "Conversaciones (ver)"}
      </button>
      {open && failure && (
        <p role="alert" className="text-sm text-red-700">
          {failure}
        </p>
      )}
      {open &&
        sessions &&
        (sessions.length === 0 ? (
          <p className="text-sm opacity-70">Todavía nadie ha escrito.</p>
        ) : (
          <ul className="space-y-1">
            {sessions.map((session) => (
              <SessionEntry key={session.id} session={session} />
            ))}
          </ul>
        ))}
    </section>
  );
}
