import { Download } from "lucide-react";
import { memo } from "react";
import { copyText, samePropsAndPlace, useFleeting, type VirtualItem } from "../../shell/kit";
import { AnswerMarkdown } from "../markdown/AnswerMarkdown";
import { isStudioDocument } from "../studio/studioText";
import { splitThinkForm } from "../thinkForm";
import type { ChatFileRef, ChatMessage } from "../types";
import { tokensPerSecond } from "./pageRules";
import { lastFolder, v3FileKind, v3FileSize } from "./v3Rules";

export const COPIED_MS = 2_000;

export interface V3MessageProps {
  message: ChatMessage;
  /** This is the answer streaming now. */
  streaming: boolean;
  /** The engine's status line while this answer waits, if any. */
  status: string | null;
  playing: boolean;
  showTokens: boolean;
  /** Told the answer's text and its message's id. */
  onListen(text: string, id: string): void;
  onOpen(file: ChatFileRef): void;
  onDownload(file: ChatFileRef): void;
  /** The reasoning is shown whole. */
  reasoningOpen: boolean;
  /** Told the message's id when its reasoning is opened or closed. */
  onToggleReasoning(id: string): void;
  /** The bubble's place in a long conversation drawn only near the view. */
  place?: VirtualItem;
}

const quiet = { color: "var(--tx3)" };
const small = "rounded-full px-2 py-0.5 text-xs hover:bg-[rgba(var(--velo),0.08)]";

/** One file under an answer: its name, kind, size and folder, and what can be done with it. */
function FileRow({
  file,
  onOpen,
  onDownload,
}: {
  file: ChatFileRef;
  onOpen(file: ChatFileRef): void;
  onDownload(file: ChatFileRef): void;
}) {
  const folder = lastFolder(file.subfolder);
  const details = [v3FileKind(file), v3FileSize(file.size), folder].filter(Boolean).join(" · ");
  return (
    <li
      data-testid="file-row"
      className="flex items-center gap-3 rounded-xl border px-3 py-2"
      style={{ borderColor: "rgba(var(--tinta), 0.12)" }}
    >
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm font-medium">{file.name}</div>
        <div className="text-xs" style={quiet}>
          {details}
        </div>
      </div>
      {isStudioDocument(file) && (
        <button type="button" className={small} onClick={() => onOpen(file)}>
          Abrir
        </button>
      )}
      <button
        type="button"
        className={small}
        aria-label={`Descargar ${file.name}`}
        title={`Descargar ${file.name}`}
        onClick={() => onDownload(file)}
      >
        <Download aria-hidden className="h-4 w-4" />
      </button>
    </li>
  );
}

function Reasoning(props: { text: string; running: boolean; open: boolean; onToggle(): void }) {
  const { text, running, open } = props;
  return (
    <div data-part="reasoning" className="mb-2 text-xs" style={quiet}>
      <button type="button" aria-expanded={open} onClick={props.onToggle}>
        {running ? "Pensando · razonamiento" : "Razonamiento"}
      </button>
      {open && <p className="mt-1 whitespace-pre-wrap">{text}</p>}
    </div>
  );
}

/** One bubble of the v3 chat; drawn again only when its own message changes. */
export const V3Message = memo(function V3Message(props: V3MessageProps) {
  const { message, streaming } = props;
  const [copied, setCopied] = useFleeting<true>(COPIED_MS);
  if (message.role === "user") {
    return (
      <li {...props.place?.props} data-role="user" className="flex justify-end">
        <div
          className="max-w-[80%] whitespace-pre-wrap break-words rounded-2xl px-4 py-2 text-sm"
          style={{ background: "rgba(var(--velo), 0.08)" }}
        >
          {message.content}
        </div>
      </li>
    );
  }
  const split = splitThinkForm(message.content);
  const rate = props.showTokens ? tokensPerSecond(message.usage) : null;
  const files = [...(message.createdFiles ?? []), ...(message.attachedFiles ?? [])];
  const plain = !message.meta?.rem && !message.meta?.error;
  const waiting = streaming && split.answer === "";
  const waitingText = props.status ?? (split.reasoning !== null ? "Pensando…" : null);
  const copy = async () => {
    if (await copyText(split.answer)) setCopied(true);
  };
  return (
    <li {...props.place?.props} data-role="assistant" className="flex justify-start">
      <div className="min-w-0 max-w-[85%] text-sm">
        {split.reasoning !== null && split.reasoning !== "" && (
          <Reasoning
            text={split.reasoning}
            running={split.reasoningRunning && streaming}
            open={props.reasoningOpen}
            onToggle={() => props.onToggleReasoning(message.id)}
          />
        )}
        {waiting && (
          <p data-part="waiting" className="text-sm italic" style={quiet}>
            {waitingText ?? (
              <span aria-hidden className="animate-pulse">
                •••
              </span>
            )}
          </p>
        )}
        {split.answer !== "" && (
          <div data-part="text" className="break-words">
            <AnswerMarkdown text={split.answer} streaming={streaming} />
          </div>
        )}
        {files.length > 0 && (
          <ul className="mt-2 flex flex-col gap-2">
            {files.map((file) => (
              <FileRow
                key={file.rel_path}
                file={file}
                onOpen={props.onOpen}
                onDownload={props.onDownload}
              />
            ))}
          </ul>
        )}
        {!streaming && plain && split.answer !== "" && (
          <div className="mt-1 flex items-center gap-2 text-xs" style={quiet}>
            <button
              type="button"
              className={small}
              onClick={() => props.onListen(split.answer, message.id)}
            >
              {props.playing ? "Escuchando…" : "Escuchar"}
            </button>
            <button type="button" className={small} onClick={() => void copy()}>
              {copied ? "Copiado" : "Copiar"}
            </button>
            <span>{message.timestamp}</span>
            {rate !== null && <span data-part="rate">· {Math.round(rate)} tok/s</span>}
          </div>
        )}
      </div>
    </li>
  );
}, samePropsAndPlace);
