import { Brain, Ghost, Send, Square, Volume2, VolumeX, type LucideIcon } from "lucide-react";
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from "react";
import { PathMentionDropdown, type PathMentionHandle } from "../../shell/dialogs";
import type { ChatFileRef } from "../types";
import { chooseMention, mentionAt, type MentionAt } from "./mentionInput";

export const INPUT_MAX_PX = 150;
export const MENTION_BLUR_MS = 150;
export const PLACEHOLDER = "Escribe un mensaje… (@ para rutas)";
export const QUICK_EDITS = [
  "Mejora el estilo",
  "Hazlo más formal",
  "Añade una conclusión",
  "Amplía la introducción",
  "Añade bibliografía",
];

export interface ClassicComposerProps {
  value: string;
  onChange(text: string): void;
  onSend(): void;
  onStop(): void;
  isLoading: boolean;
  /** Another voice source holds the input, with its label. */
  busyLabel: string | null;
  documentOpen: boolean;
  lastDocument: ChatFileRef | null;
  onReopen(): void;
  onDiscard(): void;
  memoryNote: string | null;
  ghost: boolean;
  onGhost(): void;
  voice: boolean;
  onVoice(): void;
  think: boolean;
  onThink(): void;
  /** Shown above the input (the item bar). */
  above?: ReactNode;
  /** Extra buttons beside the toggles (the voice note, the voice conversation). */
  voiceControls?: ReactNode;
  inputRef: RefObject<HTMLTextAreaElement>;
}

function Toggle(props: {
  on: boolean;
  onClick(): void;
  /** The label while on, then while off. */
  labels: [string, string];
  icon: LucideIcon;
}) {
  const label = props.on ? props.labels[0] : props.labels[1];
  const Icon = props.icon;
  return (
    <button
      type="button"
      aria-pressed={props.on}
      aria-label={label}
      title={label}
      onClick={props.onClick}
      className={`rounded-vel-md p-2 ${
        props.on ? "bg-accent-light text-accent-light-fg" : "text-vel-text-secondary"
      } hover:bg-vel-surface-hover`}
    >
      <Icon aria-hidden className="h-4 w-4" />
    </button>
  );
}

/** Texts offered as buttons that fill the input (the empty chat's suggestions, the quick edits). */
export function TextChips(props: {
  texts: readonly string[];
  onPick(text: string): void;
  className?: string;
  small?: boolean;
}) {
  return (
    <div className={`flex flex-wrap gap-1.5 ${props.className ?? ""}`}>
      {props.texts.map((text) => (
        <button
          key={text}
          type="button"
          onClick={() => props.onPick(text)}
          className={`rounded-full border border-vel-border hover:bg-vel-surface-hover ${
            props.small ? "px-3 py-1 text-xs" : "px-3 py-1.5 text-sm"
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

/** The classic chat's input with its toggles, the "@" path picker and the lines around it. */
export function ClassicComposer(props: ClassicComposerProps) {
  const { value, onChange, inputRef } = props;
  const [mention, setMention] = useState<MentionAt | null>(null);
  const picker = useRef<PathMentionHandle>(null);
  const blurTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cursorAfter = useRef<number | null>(null);
  const waiting = props.busyLabel !== null;

  useLayoutEffect(() => {
    const input = inputRef.current;
    if (!input) return;
    input.style.height = "auto";
    input.style.height = `${Math.min(input.scrollHeight, INPUT_MAX_PX)}px`;
    if (cursorAfter.current !== null) {
      input.setSelectionRange(cursorAfter.current, cursorAfter.current);
      cursorAfter.current = null;
    }
  }, [value, inputRef]);

  useEffect(
    () => () => {
      if (blurTimer.current !== null) clearTimeout(blurTimer.current);
    },
    [],
  );

  const change = (event: ChangeEvent<HTMLTextAreaElement>) => {
    const text = event.target.value;
    onChange(text);
    setMention(mentionAt(text, event.target.selectionStart ?? text.length));
  };

  const choose = (path: string, isDirectory: boolean) => {
    if (!mention) return;
    const next = chooseMention(value, mention, path, isDirectory);
    cursorAfter.current = next.cursor;
    onChange(next.text);
    setMention(mentionAt(next.text, next.cursor));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (mention) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        if (event.key === "ArrowDown") picker.current?.navigateDown();
        else picker.current?.navigateUp();
        return;
      }
      if (event.key === "Escape") {
        event.preventDefault();
        setMention(null);
        return;
      }
      if ((event.key === "Tab" || (event.key === "Enter" && !event.shiftKey)) && picker.current) {
        if (picker.current.selectCurrent()) {
          event.preventDefault();
          return;
        }
      }
    }
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      props.onSend();
    }
  };

  const onBlur = () => {
    if (blurTimer.current !== null) clearTimeout(blurTimer.current);
    blurTimer.current = setTimeout(() => {
      blurTimer.current = null;
      setMention(null);
    }, MENTION_BLUR_MS);
  };
  const onFocus = () => {
    if (blurTimer.current !== null) clearTimeout(blurTimer.current);
    blurTimer.current = null;
  };

  const canSend = value.trim() !== "" && !waiting;
  const fill = (text: string) => {
    onChange(text);
    inputRef.current?.focus();
  };
  return (
    // The right padding keeps the send button clear of the shell's silent-mode button.
    <div className="border-t border-vel-border bg-vel-surface pb-3 pl-4 pr-16 pt-2">
      {props.memoryNote && (
        <p data-testid="memory-note" className="mb-2 text-xs text-vel-text-secondary">
          🧠 Recordaré: {props.memoryNote}
        </p>
      )}
      {props.above}
      {props.documentOpen && (
        <TextChips texts={QUICK_EDITS} onPick={fill} className="mb-2 justify-start" small />
      )}
      <div className="relative">
        {mention && (
          <div className="absolute inset-x-0 bottom-full z-20 mb-2">
            <PathMentionDropdown
              ref={picker}
              query={mention.query}
              onSelect={choose}
              onClose={() => setMention(null)}
            />
          </div>
        )}
        {/* A narrow chat column puts the buttons on a line of their own under the message. */}
        <div className="vel-focus-frame flex flex-wrap items-end justify-end gap-1 rounded-vel-lg border border-vel-border bg-vel-surface-2 p-1.5">
          <Toggle
            on={props.ghost}
            onClick={props.onGhost}
            labels={["Modo Fantasma activo", "Activar modo fantasma"]}
            icon={Ghost}
          />
          <textarea
            ref={inputRef}
            aria-label="Mensaje"
            data-focus-key="chat-message"
            rows={1}
            value={value}
            disabled={waiting}
            placeholder={waiting ? `${props.busyLabel}… espera un momento` : PLACEHOLDER}
            onChange={change}
            onClick={(event) =>
              setMention(mentionAt(value, event.currentTarget.selectionStart ?? value.length))
            }
            onKeyDown={onKeyDown}
            onBlur={onBlur}
            onFocus={onFocus}
            className="min-h-[36px] min-w-0 flex-[1_1_10rem] resize-none bg-transparent px-2 py-2 text-sm outline-none disabled:opacity-60"
            style={{ maxHeight: INPUT_MAX_PX }}
          />
          <Toggle
            on={props.voice}
            onClick={props.onVoice}
            labels={["Voz automática: activa", "Voz automática: desactivada"]}
            icon={props.voice ? Volume2 : VolumeX}
          />
          <Toggle
            on={props.think}
            onClick={props.onThink}
            labels={["Pensamiento profundo activado", "Activar pensamiento profundo"]}
            icon={Brain}
          />
          {props.voiceControls}
          <button
            type="button"
            aria-label={props.isLoading ? "Detener respuesta" : "Enviar"}
            title={props.isLoading ? "Detener respuesta" : "Enviar"}
            disabled={!props.isLoading && !canSend}
            onClick={props.isLoading ? props.onStop : props.onSend}
            className={`rounded-vel-md p-2 text-white disabled:opacity-40 ${
              props.isLoading ? "bg-rose-500 hover:bg-rose-600" : "bg-accent hover:bg-accent-hover"
            }`}
          >
            {props.isLoading ? (
              <Square aria-hidden className="h-4 w-4" />
            ) : (
              <Send aria-hidden className="h-4 w-4" />
            )}
          </button>
        </div>
      </div>
      <p className="mt-1.5 flex items-center justify-center gap-2 text-center text-xs text-vel-text-secondary">
        {props.lastDocument && !props.documentOpen ? (
          <>
            <span className="truncate">{props.lastDocument.name} — última sesión</span>
            <button type="button" onClick={props.onReopen} className="font-medium text-accent">
              Reabrir
            </button>
            <button type="button" onClick={props.onDiscard} className="hover:underline">
              Descartar
            </button>
          </>
        ) : (
          "Todas las conversaciones permanecen en tu dispositivo"
        )}
      </p>
    </div>
  );
}
