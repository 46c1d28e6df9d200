// What one key talked about, in the classic panel: thirty conversations at a time, one opened with
// its messages, and deletes that ask for a second press.
import { memo, useCallback, useEffect, useRef, useState } from "react";
import {
  conversationLine,
  useKeyConversations,
  type ApiConversation,
  type ApiKey,
  type ApiMessage,
} from "../../integrations";
import { Button, mutedClass } from "../../shell/kit";
import type { ClassicKeysApi } from "./api";
import { classicDate } from "./dates";

export function KeyConversations({
  apiKey,
  api,
  dark,
  onChanged,
  onError,
}: {
  apiKey: ApiKey;
  api: ClassicKeysApi;
  dark: boolean;
  /** Something was deleted: the keys (their counts) are read again. */
  onChanged(): void;
  onError(text: string): void;
}) {
  const {
    list,
    total,
    reading,
    failure,
    more: nextPage,
    reload,
  } = useKeyConversations(api, apiKey.id);
  const [opened, setOpened] = useState<{ c: ApiConversation; messages: ApiMessage[] } | null>(null);
  const [sure, setSure] = useState<"one" | "all" | null>(null);
  const muted = mutedClass(dark);
  const said = useRef(onError);
  said.current = onError;
  useEffect(() => {
    if (failure) said.current(String(failure.message));
  }, [failure]);

  const more = async () => {
    const failed = await nextPage();
    if (failed) onError(String(failed.message));
  };

  const open = async (c: ApiConversation) => {
    setSure(null);
    try {
      setOpened({ c, messages: await api.messages(apiKey.id, c.id) });
    } catch (error) {
      onError(String((error as Error).message));
    }
  };
  // The rows get one handler for the panel's whole life, so a page read with "Ver más" draws only
  // its own rows and not every one read before it.
  const opener = useRef(open);
  opener.current = open;
  const onOpen = useCallback((c: ApiConversation) => void opener.current(c), []);

  const remove = async (which: "one" | "all") => {
    if (sure !== which) {
      setSure(which);
      return;
    }
    setSure(null);
    try {
      if (which === "one" && opened) await api.deleteConversation(apiKey.id, opened.c.id);
      else await api.deleteConversations(apiKey.id);
    } catch (error) {
      onError(String((error as Error).message));
    }
    setOpened(null);
    await reload();
    onChanged();
  };

  if (opened) {
    return (
      <div className="mt-3 space-y-2" aria-label="Conversación">
        <div className="flex items-center gap-2">
          <Button
            onClick={() => {
              setOpened(null);
              setSure(null);
            }}
          >
            ← {total} conversaciones
          </Button>
          <Button kind="danger" onClick={() => void remove("one")}>
            {sure === "one" ? "¿Seguro? Borrar" : "Borrar"}
          </Button>
        </div>
        {opened.messages.length === 0 && <p className={`text-sm ${muted}`}>Sin mensajes</p>}
        {opened.messages.map((m) => (
          <div key={m.id} className="text-sm">
            <p className="font-medium">
              {m.role === "user" ? `«${apiKey.name}»` : "Velmora"}{" "}
              <span className={muted}>{classicDate(m.created_at)}</span>
            </p>
            <p className="whitespace-pre-wrap">{m.content}</p>
          </div>
        ))}
      </div>
    );
  }

  return (
    <div className="mt-3 space-y-2" aria-label={`Conversaciones de ${apiKey.name}`}>
      {list !== null && list.length === 0 && (
        <p className={`text-sm ${muted}`}>
          No ha abierto conversaciones. Las llamadas sin historial (max_history: 0) no dejan
          ninguna.
        </p>
      )}
      {list !== null && list.length > 0 && (
        <>
          <ul className="divide-y divide-current/10">
            {list.map((c) => (
              <ConversationRow key={c.id} conversation={c} muted={muted} onOpen={onOpen} />
            ))}
          </ul>
          <div className="flex gap-2">
            {list.length < total && (
              <Button disabled={reading} onClick={() => void more()}>
                Ver más
              </Button>
            )}
            <Button kind="danger" onClick={() => void remove("all")}>
              {sure === "all" ? `¿Seguro? Borrar las ${total}` : "Borrar todas"}
            </Button>
          </div>
        </>
      )}
      {reading && <p className={`text-sm ${muted}`}>Leyendo…</p>}
    </div>
  );
}

const ConversationRow = memo(function ConversationRow({
  conversation: c,
  muted,
  onOpen,
}: {
  conversation: ApiConversation;
  muted: string;
  onOpen(c: ApiConversation): void;
}) {
  return (
    <li>
      <button type="button" className="w-full py-1.5 text-left text-sm" onClick={() => onOpen(c)}>
        <span className="block">{conversationLine(c)}</span>
        <span className={`block text-xs ${muted}`}>
          {c.message_count} msj · {classicDate(c.last_message_at ?? c.created_at)}
        </span>
      </button>
    </li>
  );
});
