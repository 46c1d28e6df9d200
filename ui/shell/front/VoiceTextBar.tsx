// The classic text bar under the voice stage, in the kiosk and on the landing: a file to attach,
// deep thinking, the landing's hands-free conversation, the question and send; under it, where
// the page gives one, how to start talking.
import { Brain, MessagesSquare, Paperclip, Send } from "lucide-react";
import { useRef, useState, type FormEvent } from "react";
import { CLASSIC_PICKER_ACCEPT } from "./desktopFiles";
import { HiddenFilePicker } from "./HiddenFilePicker";

export interface VoiceTextBarProps {
  processing: boolean;
  hasAttachments: boolean;
  think: boolean;
  onToggleThink(): void;
  /** False when the text was not taken (the voice is busy elsewhere): the field keeps it. */
  onSend(text: string): boolean;
  onPick(file: File): void;
  /** Each page's own tooltips for the paperclip and the brain. */
  attachTitle: string;
  thinkTitle: string;
  /** The hands-free conversation's switch, where the page offers it. */
  conversation?: { on: boolean; onToggle(): void };
  /** The line under the bar, or null. */
  line?: string | null;
  pickerTestId: string;
}

const ROUND =
  "flex h-10 w-10 flex-none items-center justify-center rounded-full transition-colors disabled:opacity-40";
const PLAIN = "hover:bg-black/5 dark:hover:bg-white/10";
const ON = "bg-accent-light text-accent-light-fg";

export function VoiceTextBar(props: VoiceTextBarProps) {
  const [text, setText] = useState("");
  const picker = useRef<HTMLInputElement>(null);
  const canSend = text.trim() !== "" && !props.processing;
  const placeholder = props.hasAttachments ? "Pregunta sobre los archivos…" : "Escribe un mensaje…";
  const { conversation } = props;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!canSend) return;
    if (props.onSend(text.trim())) setText("");
  };

  return (
    <div className="flex w-full max-w-2xl flex-col items-center gap-2">
      <form
        onSubmit={submit}
        className="vel-focus-frame flex w-full items-center gap-2 rounded-full border border-zinc-200 bg-white p-1.5 shadow-sm dark:border-zinc-800 dark:bg-zinc-900"
      >
        <HiddenFilePicker
          ref={picker}
          accept={CLASSIC_PICKER_ACCEPT}
          testId={props.pickerTestId}
          onPick={props.onPick}
        />
        <button
          type="button"
          aria-label="Adjuntar archivo"
          title={props.attachTitle}
          onClick={() => picker.current?.click()}
          className={`${ROUND} ${PLAIN}`}
        >
          <Paperclip aria-hidden className="h-5 w-5" />
        </button>
        <button
          type="button"
          aria-label="Pensamiento profundo"
          aria-pressed={props.think}
          title={props.thinkTitle}
          onClick={props.onToggleThink}
          className={`${ROUND} ${props.think ? ON : PLAIN}`}
        >
          <Brain aria-hidden className="h-5 w-5" />
        </button>
        {conversation && (
          <button
            type="button"
            aria-label="Plática fluida"
            aria-pressed={conversation.on}
            title={
              conversation.on
                ? "Plática fluida: activada (toca para terminar)"
                : "Plática fluida: conversa sin tocar nada (Ctrl+Shift+Alt+Espacio)"
            }
            onClick={conversation.onToggle}
            className={`${ROUND} ${conversation.on ? ON : PLAIN}`}
          >
            <MessagesSquare aria-hidden className="h-5 w-5" />
          </button>
        )}
        <input
          type="text"
          value={text}
          onChange={(event) => setText(event.target.value)}
          placeholder={placeholder}
          aria-label={placeholder}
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
      {props.line && <p className="text-xs opacity-60">{props.line}</p>}
    </div>
  );
}
