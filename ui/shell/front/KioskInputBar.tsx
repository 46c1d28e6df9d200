// The kiosk's text bar: a file to attach, deep thinking on or off, the question and send.
import { Brain, Paperclip, Send } from "lucide-react";
import { useRef, useState, type FormEvent } from "react";
import { CLASSIC_PICKER_ACCEPT } from "./desktopFiles";
import { HiddenFilePicker } from "./HiddenFilePicker";

export interface KioskInputBarProps {
  processing: boolean;
  hasAttachments: boolean;
  think: boolean;
  onToggleThink(): void;
  onSend(text: string): void;
  onPick(file: File): void;
}

const ROUND =
  "flex h-10 w-10 flex-none items-center justify-center rounded-full transition-colors disabled:opacity-40";

export function KioskInputBar(props: KioskInputBarProps) {
  const [text, setText] = useState("");
  const picker = useRef<HTMLInputElement>(null);
  const canSend = text.trim() !== "" && !props.processing;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!canSend) return;
    props.onSend(text.trim());
    setText("");
  };

  return (
    <form
      onSubmit={submit}
      className="vel-focus-frame flex w-full max-w-2xl items-center gap-2 rounded-full border border-zinc-200 bg-white p-1.5 shadow-sm dark:border-zinc-800 dark:bg-zinc-900"
    >
      <HiddenFilePicker
        ref={picker}
        accept={CLASSIC_PICKER_ACCEPT}
        testId="kiosk-file-picker"
        onPick={props.onPick}
      />
      <button
        type="button"
        aria-label="Adjuntar archivo"
        title="Adjuntar archivo"
        onClick={() => picker.current?.click()}
        className={`${ROUND} hover:bg-black/5 dark:hover:bg-white/10`}
      >
        <Paperclip aria-hidden className="h-5 w-5" />
      </button>
      <button
        type="button"
        aria-label="Pensamiento profundo"
        aria-pressed={props.think}
        title={
          props.think
            ? "Pensamiento profundo: activado"
            : "Pensamiento profundo (razona antes de responder)"
        }
        onClick={props.onToggleThink}
        className={`${ROUND} ${props.think ? "bg-accent-light text-accent-light-fg" : "hover:bg-black/5 dark:hover:bg-white/10"}`}
      >
        <Brain aria-hidden className="h-5 w-5" />
      </button>
      <input
        type="text"
        value={text}
        onChange={(event) => setText(event.target.value)}
        placeholder={props.hasAttachments ? "Pregunta sobre los archivos…" : "Escribe un mensaje…"}
        aria-label={props.hasAttachments ? "Pregunta sobre los archivos…" : "Escribe un mensaje…"}
        className="min-w-0 flex-1 bg-transparent px-2 text-sm outline-none placeholder:text-zinc-500"
      />
      <button
        type="submit"
        aria-label="Enviar"
        title="Enviar"
        disabled={!canSend}
        className={`${ROUND} bg-accent text-white`}
      >
        <Send aria-hidden className="h-4 w-4" />
      </button>
    </form>
  );
}
