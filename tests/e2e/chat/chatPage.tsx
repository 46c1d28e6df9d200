// A page for the chat engine's Chromium specs: the real `useChat` and `useConversations` wired as
// a chat page would wire them, under bare controls the specs can click and read. The product's
// chat pages are built elsewhere; this one only shows what the engine holds.
import { useLayoutEffect, useState, type FormEvent } from "react";
import { createRoot } from "react-dom/client";
import { setMeshBase, setSessionTokens } from "../../../ui/shell/client";
import {
  splitThinkForm,
  useChat,
  useConversations,
  type ChatMessage,
  type UseChat,
  type UseConversations,
} from "../../../ui/chat";

let chat: UseChat | null = null;
let conversations: UseConversations | null = null;
let commits = 0;

function Bubble({ message }: { message: ChatMessage }) {
  const split = splitThinkForm(message.content);
  const kind = message.meta?.rem ? "rest" : message.meta?.error ? "error" : "answer";
  return (
    <li data-role={message.role} data-kind={kind}>
      {split.reasoning !== null && (
        <p data-part="reasoning" data-running={String(split.reasoningRunning)}>
          {split.reasoning}
        </p>
      )}
      <p data-part="text">{split.answer}</p>
      {message.createdFiles?.map((f) => (
        <span key={f.rel_path} data-part="file">
          {f.name}
        </span>
      ))}
    </li>
  );
}

function ChatProbe() {
  const store = useConversations();
  const engine = useChat({
    onMessageStore: (list) => void store.saveConversation(list),
  });
  chat = engine;
  conversations = store;
  // Runs once per commit of the page (the production build calls no Profiler callbacks).
  useLayoutEffect(() => {
    commits += 1;
  });
  const [text, setText] = useState("");
  const [newTitle, setNewTitle] = useState("");
  const [hasMore, setHasMore] = useState(false);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void engine.sendMessage(text);
    setText("");
  };
  const open = async (id: string) => {
    if (!engine.isGhostMode) await store.saveConversation(engine.messages);
    store.selectConversation({ id });
    const loaded = await store.loadMessages(id);
    engine.setMessages(loaded);
    setHasMore(loaded.length >= 40);
  };
  const older = async () => {
    const oldest = engine.messages[0];
    if (!oldest) return;
    const page = await store.loadOlderMessages(store.currentId, oldest.id);
    if (!page) return;
    engine.setMessages((list) => [...page.messages, ...list]);
    setHasMore(page.hasMore);
  };

  return (
    <main>
      <form onSubmit={submit}>
        <input aria-label="Mensaje" value={text} onChange={(e) => setText(e.target.value)} />
        <button type="submit">Enviar</button>
      </form>
      <button onClick={engine.stop}>Detener</button>
      <button onClick={engine.toggleGhostMode}>Fantasma</button>
      <button onClick={() => void older()} disabled={!hasMore}>
        Anteriores
      </button>
      <output data-testid="loading">{engine.isLoading ? "cargando" : "listo"}</output>
      <output data-testid="status">{engine.loadingStatus?.text ?? ""}</output>
      <output data-testid="current">{store.currentId}</output>
      <ol data-testid="messages">
        {engine.messages.map((m) => (
          <Bubble key={m.id} message={m} />
        ))}
      </ol>
      <input
        aria-label="Nuevo nombre"
        value={newTitle}
        onChange={(e) => setNewTitle(e.target.value)}
      />
      <ul data-testid="conversations">
        {store.conversations.map((c) => (
          <li key={c.id} data-id={c.id} data-kind={c.kind}>
            <button onClick={() => void open(c.id)}>{c.title}</button>
            <button
              aria-label={`Renombrar ${c.id}`}
              onClick={() => void store.updateTitle(c.id, newTitle)}
            >
              Renombrar
            </button>
            <button
              aria-label={`Eliminar ${c.id}`}
              onClick={() => void store.deleteConversation(c.id)}
            >
              Eliminar
            </button>
          </li>
        ))}
      </ul>
    </main>
  );
}

/** Signs in to the box and mounts the probe. */
export async function mount(box: string, access: string, refresh: string): Promise<void> {
  setMeshBase(box);
  await setSessionTokens(access, refresh);
  const root = document.createElement("div");
  document.body.append(root);
  createRoot(root).render(<ChatProbe />);
}

export const commitCount = () => commits;

/** Sends through the engine and resolves when the answer ended. */
export async function sendAndWait(text: string): Promise<void> {
  if (!chat) throw new Error("the chat is not mounted");
  await chat.sendMessage(text);
}

export const currentConversations = () => conversations;
