// The conversations a key opened, under it in the v3 tab: thirty at a time, one opened with its
// messages, and deletes of one or all after asking.
import { memo, useCallback, useRef, useState } from "react";
import { V3Button, V3ErrorRow, V3Row } from "../../shell/v3kit";
import type { V3ConnectionTabProps } from "../v3/V3IntegrationsPage";
import {
  conversationLine,
  type ApiConversation,
  type ApiKey,
  type ApiMessage,
  type V3KeysApi,
} from "./keysApi";
import { conversationCount, keyTime } from "./times";
import { useKeyConversations } from "./useKeyConversations";

const messages = (n: number) => (n === 1 ? "1 mensaje" : `${n} mensajes`);
const said = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

interface Opened {
  conversation: ApiConversation;
  messages: ApiMessage[];
}

export function V3KeyConversations({
  apiKey,
  api,
  avisa,
  confirma,
  onChanged,
  now = Date.now,
}: {
  apiKey: ApiKey;
  api: V3KeysApi;
  avisa: V3ConnectionTabProps["avisa"];
  confirma: V3ConnectionTabProps["confirma"];
  /** Something was deleted: the keys' counts are read again. */
  onChanged(): void;
  now?: () => number;
}) {
  const { list, total, failure, more: nextPage, reload } = useKeyConversations(api, apiKey.id);
  const [opened, setOpened] = useState<Opened | null>(null);
  const load = () => reload().then(() => undefined);

  const more = async () => {
    const failed = await nextPage();
    if (failed) avisa(`No pude leerlas: ${said(failed)}`, { cls: "mal" });
  };

  const open = async (conversation: ApiConversation) => {
    try {
      setOpened({ conversation, messages: await api.messages(apiKey.id, conversation.id) });
    } catch (error) {
      avisa(`No pude abrirla: ${said(error)}`, { cls: "mal" });
    }
  };
  // The rows get one handler for the list's whole life, so a page read with "Ver más" draws only
  // its own rows and not every one read before it.
  const opener = useRef(open);
  opener.current = open;
  const onOpen = useCallback((c: ApiConversation) => void opener.current(c), []);

  const deleteOne = (conversation: ApiConversation, count: number) =>
    confirma({
      t: "¿Borrar esta conversación?",
      d: `Se borra con sus ${count} mensajes. Si el programa la retoma, le digo que ya no existe.`,
      verbo: "Borrar",
      go: async () => {
        try {
          await api.deleteConversation(apiKey.id, conversation.id);
          avisa("Borré la conversación");
        } catch (error) {
          avisa(said(error), { cls: "mal" });
        }
        setOpened(null);
        await load();
        onChanged();
      },
    });

  const deleteAll = () =>
    confirma({
      t: `¿Borrar ${conversationCount(total)}?`,
      d: `Todas las que abrió «${apiKey.name}», con sus mensajes. La llave sigue funcionando. No se puede deshacer.`,
      verbo: "Borrar todas",
      go: async () => {
        try {
          await api.deleteConversations(apiKey.id);
          avisa(`Borré ${conversationCount(total)}`);
        } catch (error) {
          avisa(said(error), { cls: "mal" });
        }
        await load();
        onChanged();
      },
    });

  if (failure) {
    return <V3ErrorRow t={`No pude leerlas: ${said(failure)}`} onReintentar={() => void load()} />;
  }
  if (list === null) return <V3Row t="Leyendo…" />;

  if (opened) {
    const { conversation } = opened;
    return (
      <div className="ak-conv" aria-label="Conversación">
        <div className="int-actions">
          <V3Button
            t={`← ${conversationCount(total)}`}
            tipo="text"
            onClick={() => setOpened(null)}
          />
          <span className="int-note">
            {keyTime(conversation.last_message_at ?? conversation.created_at, now())}
          </span>
          <V3Button
            t="Borrar"
            tipo="danger"
            onClick={() => deleteOne(conversation, opened.messages.length)}
          />
        </div>
        {opened.messages.length === 0 && <V3Row t="Sin mensajes" />}
        {opened.messages.map((m) => (
          <div key={m.id} className="ak-msg">
            <div className="ak-msg-h">
              <strong>{m.role === "user" ? `«${apiKey.name}»` : "Velmora"}</strong>
              <span className="int-note">{keyTime(m.created_at, now())}</span>
            </div>
            <p className="ak-msg-t">{m.content}</p>
          </div>
        ))}
      </div>
    );
  }

  if (list.length === 0) {
    return (
      <V3Row t="Todavía no abre ninguna. Las llamadas sin historial (max_history: 0) no dejan conversación." />
    );
  }
  return (
    <div className="ak-conv" aria-label={`Conversaciones de ${apiKey.name}`}>
      <ul className="ak-list">
        {list.map((c) => (
          <ConversationRow key={c.id} conversation={c} now={now} onOpen={onOpen} />
        ))}
      </ul>
      <div className="int-actions">
        {list.length < total && <V3Button t="Ver más" onClick={() => void more()} />}
        <V3Button t="Borrar todas" tipo="danger" onClick={deleteAll} />
      </div>
    </div>
  );
}

const ConversationRow = memo(function ConversationRow({
  conversation: c,
  now,
  onOpen,
}: {
  conversation: ApiConversation;
  now(): number;
  onOpen(c: ApiConversation): void;
}) {
  return (
    <li>
      <button type="button" className="ak-conv-row" onClick={() => onOpen(c)}>
        <span className="ak-conv-t">{conversationLine(c)}</span>
        <span className="int-note">
          {keyTime(c.last_message_at ?? c.created_at, now())} · {messages(c.message_count)}
        </span>
      </button>
    </li>
  );
});
