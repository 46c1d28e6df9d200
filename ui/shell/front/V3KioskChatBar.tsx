// The v3 kiosk page's chat bar: the files waiting to go, a file to attach, the question, the
// conversation and deep-thinking switches and send, with the hint below.
import { ArrowUp, Paperclip, X } from "lucide-react";
import { useId, useRef, useState, type FormEvent } from "react";
import type { VoiceAttachment } from "../../voice";
import { KIOSK_READABLE_ENDINGS } from "./desktopFiles";
import { chatHint, chatPlaceholder, type FileOrigin } from "./v3KioskRules";
import { HiddenFilePicker } from "./HiddenFilePicker";

const PICKER_ACCEPT = KIOSK_READABLE_ENDINGS.map((ending) => `.${ending}`).join(",");

export interface V3KioskChatBarProps {
  agentName: string;
  owner: string;
  offline: boolean;
  /** Typed text may go now (the box is there and the voice is free). */
  sendable: boolean;
  attachments: readonly VoiceAttachment[];
  originOf(id: string): FileOrigin | undefined;
  conversationMode: boolean;
  think: boolean;
  onSend(text: string): void;
  onPick(file: File): void;
  onRemove(id: string): void;
  onToggleConversation(): void;
  onToggleThink(): void;
}

const SWITCH =
  "rounded-full px-3 py-1.5 text-xs font-semibold transition-colors disabled:opacity-50 aria-pressed:bg-[color:var(--tx1)] aria-pressed:text-[color:var(--tx-inv)]";

export function V3KioskChatBar(props: V3KioskChatBarProps) {
  const [text, setText] = useState("");
  const picker = useRef<HTMLInputElement>(null);
  const fieldId = useId();
  const ready = text.trim() !== "" && props.sendable;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    props.onSend(text.trim());
    setText("");
  };

  return (
    <div className="mx-auto w-full max-w-[640px] px-4 pb-5">
      {props.attachments.length > 0 && (
        <div className="mb-2">
          <ul aria-label="Adjuntos" className="flex flex-wrap gap-2">
            {props.attachments.map((attachment) => {
              const origin = props.originOf(attachment.id);
              return (
                <li
                  key={attachment.id}
                  className="flex items-center gap-1.5 rounded-full bg-[rgba(var(--velo),0.08)] py-1 pl-3 pr-1 text-xs"
                >
                  <span className="max-w-[220px] truncate">{attachment.name}</span>
                  {origin && origin !== "picker" && (
                    <span style={{ color: "var(--tx3)" }}>· {origin}</span>
                  )}
                  <button
                    type="button"
                    aria-label="Quitar adjunto"
                    title="Quitar adjunto"
                    onClick={() => props.onRemove(attachment.id)}
                    className="rounded-full p-1 hover:bg-[rgba(var(--velo),0.12)]"
                  >
                    <X aria-hidden size={12} />
                  </button>
                </li>
              );
            })}
          </ul>
          <p className="mt-1 text-xs" style={{ color: "var(--tx3)" }}>
            No guardo el archivo en la nube de {props.owner}
          </p>
        </div>
      )}
      <form
        onSubmit={submit}
        className="vel-focus-frame flex items-center gap-1.5 rounded-3xl border border-[rgba(var(--tinta),0.12)] bg-[color:var(--panel)] p-1.5"
      >
        <HiddenFilePicker
          ref={picker}
          accept={PICKER_ACCEPT}
          testId="kiosk-file-picker"
          onPick={props.onPick}
        />
        <button
          type="button"
          aria-label="Adjuntar archivo"
          title="Adjuntar archivo"
          onClick={() => picker.current?.click()}
          className="flex h-9 w-9 flex-none items-center justify-center rounded-full hover:bg-[rgba(var(--velo),0.08)]"
        >
          <Paperclip aria-hidden size={18} />
        </button>
        <label htmlFor={fieldId} className="sr-only">
          Mensaje para {props.agentName}
        </label>
        <input
          id={fieldId}
          type="text"
          value={text}
          onChange={(event) => setText(event.target.value)}
          placeholder={chatPlaceholder(props.offline, props.attachments)}
          className="min-w-0 flex-1 bg-transparent px-2 text-sm outline-none placeholder:text-[color:var(--tx3)]"
        />
        <button
          type="button"
          aria-pressed={props.conversationMode}
          disabled={props.offline && !props.conversationMode}
          onClick={props.onToggleConversation}
          className={SWITCH}
        >
          Plática
        </button>
        <button
          type="button"
          aria-pressed={props.think}
          onClick={props.onToggleThink}
          className={SWITCH}
        >
          Pensar a fondo
        </button>
        <button
          type="submit"
          aria-label="Enviar"
          title="Enviar"
          disabled={!ready}
          className="flex h-9 w-9 flex-none items-center justify-center rounded-full bg-[color:var(--tx1)] text-[color:var(--tx-inv)] disabled:opacity-40"
        >
          <ArrowUp aria-hidden size={18} />
        </button>
      </form>
      <p className="mt-2 text-center text-xs" style={{ color: "var(--tx3)" }}>
        {chatHint(props.offline, props.attachments, props.agentName)}
      </p>
    </div>
  );
}
