import { Folder, Mic, MicOff, Paperclip, SendHorizontal, Square } from "lucide-react";
import { useRef, useState, type KeyboardEvent, type RefObject } from "react";
import {
  chooseCloudRow,
  withMentionStarted,
  withoutMention,
  type CloudMention,
} from "./cloudMention";
import { useCloudMention } from "./useCloudMention";
import type { DictationState } from "./useDictation";

export const UPLOAD_ENTRY = "Subir desde tu computadora…";

export interface V3ComposerProps {
  value: string;
  onChange(value: string): void;
  onSend(): void;
  onStop(): void;
  isLoading: boolean;
  placeholder: string;
  /** Another voice source holds the input. */
  locked: boolean;
  dictation: DictationState;
  onDictate(): void;
  /** Given when files can be sent to the cloud from here. */
  onChooseFile?: (file: File) => void;
  inputRef: RefObject<HTMLTextAreaElement>;
}

const round = "cf-btn rounded-full";

export function V3Composer(props: V3ComposerProps) {
  const { value, onChange, inputRef } = props;
  // The folder last chosen from the list, so a search inside it goes on whatever its name holds.
  const [kept, setKept] = useState<CloudMention | null>(null);
  const list = useCloudMention(value, kept);
  const chooser = useRef<HTMLInputElement>(null);
  const upload = props.onChooseFile;
  const entries = list.rows.length + (upload ? 1 : 0);
  const focusEnd = () => inputRef.current?.focus();

  const openChooser = () => {
    if (list.mention) onChange(withoutMention(value, list.mention));
    chooser.current?.click();
  };
  const choose = (at: number) => {
    const mention = list.mention;
    if (!mention) return;
    const row = list.rows[at];
    if (row) {
      onChange(chooseCloudRow(value, mention, row));
      setKept(row.isDir ? { start: mention.start, text: `${row.rel}/` } : null);
    } else if (upload && at === list.rows.length) openChooser();
    focusEnd();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (list.open) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        list.move(event.key === "ArrowDown" ? 1 : -1, entries);
        return;
      }
      if ((event.key === "Enter" || event.key === "Tab") && entries > 0) {
        event.preventDefault();
        choose(list.highlight);
        return;
      }
      if (event.key === "Escape") {
        event.preventDefault();
        list.dismiss();
        return;
      }
    }
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      props.onSend();
    }
  };

  const bring = () => {
    if (list.open && list.mention) onChange(withoutMention(value, list.mention));
    else onChange(withMentionStarted(value));
    focusEnd();
  };

  return (
    <div className="relative px-4 pb-4">
      {list.open && (
        <div
          role="listbox"
          aria-label="De tu nube"
          className="absolute bottom-full left-4 right-4 z-20 mb-2 rounded-xl p-1 shadow-xl"
          style={{ background: "var(--flota)" }}
        >
          <p className="px-3 py-1 text-xs font-medium" style={{ color: "var(--tx3)" }}>
            De tu nube
          </p>
          {list.rows.map((row, at) => (
            <div
              key={row.rel}
              role="option"
              aria-selected={list.highlight === at}
              tabIndex={-1}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => choose(at)}
              className="cursor-pointer truncate rounded-lg px-3 py-1.5 text-sm aria-selected:bg-[rgba(var(--velo),0.1)]"
            >
              {row.isDir && (
                <Folder aria-hidden className="mr-1.5 inline h-3.5 w-3.5 align-[-2px]" />
              )}
              {row.rel}
              {row.isDir ? "/" : ""}
            </div>
          ))}
          {upload && (
            <div
              role="option"
              aria-selected={list.highlight === list.rows.length}
              tabIndex={-1}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => choose(list.rows.length)}
              className="cursor-pointer rounded-lg px-3 py-1.5 text-sm aria-selected:bg-[rgba(var(--velo),0.1)]"
            >
              {UPLOAD_ENTRY}
            </div>
          )}
        </div>
      )}
      <div
        className="vel-focus-frame flex items-end gap-2 rounded-2xl border px-3 py-2"
        style={{ borderColor: "rgba(var(--tinta), 0.14)", background: "var(--flota)" }}
      >
        <button
          type="button"
          className={round}
          aria-label="Traer un archivo"
          title="Traer un archivo"
          onClick={bring}
        >
          <Paperclip aria-hidden className="h-4 w-4" />
        </button>
        <textarea
          ref={inputRef}
          aria-label="Mensaje"
          data-focus-key="chat-message"
          rows={1}
          value={value}
          disabled={props.locked}
          placeholder={props.placeholder}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={onKeyDown}
          className="max-h-40 min-h-[2rem] flex-1 resize-none bg-transparent text-sm outline-none"
        />
        <button
          type="button"
          className={round}
          aria-label={props.dictation === "listening" ? "Dejar de dictar" : "Dictar"}
          title={props.dictation === "listening" ? "Dejar de dictar" : "Dictar"}
          aria-pressed={props.dictation === "listening"}
          disabled={props.dictation === "transcribing" || props.locked}
          onClick={props.onDictate}
        >
          {props.dictation === "listening" ? (
            <MicOff aria-hidden className="h-4 w-4" />
          ) : (
            <Mic aria-hidden className="h-4 w-4" />
          )}
        </button>
        {props.isLoading ? (
          <button
            type="button"
            className={round}
            aria-label="Detener respuesta"
            onClick={props.onStop}
          >
            <Square aria-hidden className="h-4 w-4" />
          </button>
        ) : (
          <button
            type="button"
            className={round}
            aria-label="Enviar"
            disabled={props.locked || value.trim() === ""}
            onClick={props.onSend}
          >
            <SendHorizontal aria-hidden className="h-4 w-4" />
          </button>
        )}
      </div>
      {upload && (
        <input
          ref={chooser}
          type="file"
          hidden
          data-testid="file-chooser"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (file) upload(file);
          }}
        />
      )}
    </div>
  );
}
