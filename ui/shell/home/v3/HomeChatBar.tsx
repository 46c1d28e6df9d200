// The v3 home's text bar: the files waiting to go, attach, the message, the conversation mode,
// deep thinking and send. While a file is dragged over the window it invites the drop instead.
import { ArrowUp, Paperclip, X } from "lucide-react";
import { useRef, useState, type FormEvent } from "react";
import type { VoiceAttachment } from "../../../voice";

export interface HomeChatBarProps {
  agente: string;
  attachments: readonly VoiceAttachment[];
  onRemove(id: string): void;
  onPick(file: File): void;
  /** False when the text was refused and stays in the field. */
  onSend(text: string): boolean;
  conversationMode: boolean;
  onPlatica(): void;
  think: boolean;
  onThink(): void;
  dragging: boolean;
}

function Toggle({ on, onClick, label }: { on: boolean; onClick(): void; label: string }) {
  return (
    <button
      type="button"
      aria-pressed={on}
      onClick={onClick}
      className="rounded-full px-3 py-1.5 text-xs font-medium transition-colors"
      style={{
        background: on ? "var(--ac1)" : "rgba(var(--velo), 0.06)",
        color: on ? "var(--tx-inv)" : "var(--tx2)",
      }}
    >
      {label}
    </button>
  );
}

export function HomeChatBar(props: HomeChatBarProps) {
  const { agente, attachments } = props;
  const [text, setText] = useState("");
  const picker = useRef<HTMLInputElement>(null);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const message = text.trim();
    if (!message && attachments.length === 0) return;
    if (props.onSend(message)) setText("");
  };

  if (props.dragging) {
    return (
      <div
        className="mx-auto w-full max-w-[640px] rounded-2xl border-2 border-dashed px-5 py-4 text-center"
        style={{ borderColor: "var(--ac1)", background: "rgba(var(--velo), 0.04)" }}
      >
        <p className="fd text-base" style={{ color: "var(--tx1)" }}>
          Suéltalo aquí
        </p>
        <p className="text-xs" style={{ color: "var(--tx3)" }}>
          Leo imágenes, PDF y archivos de texto.
        </p>
      </div>
    );
  }

  return (
    <form
      onSubmit={submit}
      className="vel-focus-frame mx-auto w-full max-w-[640px] rounded-2xl border p-2"
      style={{ background: "var(--barra)", borderColor: "rgba(var(--tinta), 0.1)" }}
    >
      {attachments.length > 0 && (
        <ul aria-label="Adjuntos" className="mb-2 flex flex-wrap gap-2 px-1">
          {attachments.map((attachment) => (
            <li
              key={attachment.id}
              className="flex items-center gap-1 rounded-full py-1 pl-3 pr-1 text-xs"
              style={{ background: "rgba(var(--velo), 0.08)", color: "var(--tx2)" }}
            >
              <span className="max-w-[200px] truncate">{attachment.name}</span>
              <button
                type="button"
                aria-label={`Quitar ${attachment.name}`}
                onClick={() => props.onRemove(attachment.id)}
                className="flex h-5 w-5 items-center justify-center rounded-full"
              >
                <X aria-hidden className="h-3 w-3" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="flex items-center gap-2">
        <button
          type="button"
          aria-label="Adjuntar archivo"
          title="Adjuntar archivo"
          onClick={() => picker.current?.click()}
          className="flex h-9 w-9 flex-none items-center justify-center rounded-full"
          style={{ color: "var(--tx2)" }}
        >
          <Paperclip aria-hidden className="h-4 w-4" />
        </button>
        <input
          ref={picker}
          type="file"
          hidden
          aria-hidden
          tabIndex={-1}
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (file) props.onPick(file);
          }}
        />
        <input
          type="text"
          aria-label={`Mensaje para ${agente}`}
          placeholder={
            attachments.length > 0 ? "Pregunta sobre el archivo…" : `Escríbele a ${agente}…`
          }
          value={text}
          onChange={(event) => setText(event.target.value)}
          className="min-w-0 flex-1 bg-transparent px-1 py-2 text-sm outline-none"
          style={{ color: "var(--tx1)" }}
        />
        <Toggle on={props.conversationMode} onClick={props.onPlatica} label="Plática" />
        <Toggle on={props.think} onClick={props.onThink} label="A fondo" />
        <button
          type="submit"
          aria-label="Enviar"
          className="flex h-9 w-9 flex-none items-center justify-center rounded-full"
          style={{ background: "var(--ac1)", color: "var(--tx-inv)" }}
        >
          <ArrowUp aria-hidden className="h-4 w-4" />
        </button>
      </div>
    </form>
  );
}
