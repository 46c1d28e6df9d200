import { Volume2, VolumeX } from "lucide-react";
import { memo } from "react";
import { samePropsAndPlace, type VirtualItem } from "../../shell/kit";
import { FileCard } from "../cards/FileCard";
import { AnswerMarkdown } from "../markdown/AnswerMarkdown";
import { splitThinkForm } from "../thinkForm";
import type { ChatFileRef, ChatMessage } from "../types";
import { isStudioDocument } from "../studio/studioText";
import { tokensPerSecond } from "./pageRules";
import { ReasoningView } from "./ReasoningView";

export interface ClassicMessageProps {
  message: ChatMessage;
  /** This is the answer streaming now. */
  streaming: boolean;
  /** The speech queue is reading this answer. */
  playing: boolean;
  showTokens: boolean;
  /** Told the answer's text and its message's id. */
  onListen(text: string, id: string): void;
  onOpenInStudio(file: ChatFileRef): void;
  /** The reasoning is shown whole. */
  reasoningOpen: boolean;
  /** Told the message's id when its reasoning is opened or closed. */
  onToggleReasoning(id: string): void;
  /** The bubble's place in a long conversation drawn only near the view. */
  place?: VirtualItem;
}

function Files({ files, open }: { files: ChatFileRef[]; open(file: ChatFileRef): void }) {
  return (
    <div className="mt-2 flex flex-col gap-2">
      {files.map((file) => (
        <FileCard
          key={file.rel_path}
          file={file}
          onOpenInStudio={isStudioDocument(file) ? open : undefined}
        />
      ))}
    </div>
  );
}

/** One bubble of the classic chat; drawn again only when its own message changes. */
export const ClassicMessage = memo(function ClassicMessage({
  message,
  streaming,
  playing,
  showTokens,
  onListen,
  onOpenInStudio,
  reasoningOpen,
  onToggleReasoning,
  place,
}: ClassicMessageProps) {
  if (message.role === "user") {
    return (
      <li {...place?.props} data-role="user" className="flex justify-end">
        <div className="max-w-[80%] whitespace-pre-wrap break-words rounded-2xl rounded-br-sm bg-accent px-4 py-2 text-sm text-white">
          {message.attachments?.map((chip) => (
            <span key={chip.name} className="mb-1 block text-xs opacity-80">
              📎 {chip.name}
            </span>
          ))}
          {message.content}
        </div>
      </li>
    );
  }
  const split = splitThinkForm(message.content);
  const rate = showTokens ? tokensPerSecond(message.usage) : null;
  const kind = message.meta?.rem ? "rest" : message.meta?.error ? "error" : "answer";
  const files = [...(message.createdFiles ?? []), ...(message.attachedFiles ?? [])];
  return (
    <li {...place?.props} data-role="assistant" data-kind={kind} className="flex justify-start">
      <div className="min-w-0 max-w-[85%] rounded-2xl rounded-bl-sm border border-vel-border bg-vel-surface px-4 py-3 text-sm">
        {split.reasoning !== null && split.reasoning !== "" && (
          <ReasoningView
            reasoning={split.reasoning}
            running={split.reasoningRunning}
            streaming={streaming}
            open={reasoningOpen}
            onToggle={() => onToggleReasoning(message.id)}
          />
        )}
        <div data-part="text" className="break-words">
          <AnswerMarkdown
            text={streaming ? `${split.answer}▋` : split.answer}
            streaming={streaming}
          />
        </div>
        {files.length > 0 && <Files files={files} open={onOpenInStudio} />}
        {!streaming && split.answer !== "" && kind === "answer" && (
          <div className="mt-2 flex items-center gap-3 text-xs text-vel-text-secondary">
            <button
              type="button"
              onClick={() => onListen(split.answer, message.id)}
              className="flex items-center gap-1 hover:text-vel-text-primary"
            >
              {playing ? (
                <VolumeX aria-hidden className="h-3.5 w-3.5" />
              ) : (
                <Volume2 aria-hidden className="h-3.5 w-3.5" />
              )}
              {playing ? "Reproduciendo..." : "Escuchar"}
            </button>
            {rate !== null && <span data-part="rate">⚡ {rate.toFixed(1)} t/s</span>}
            <span>{message.timestamp}</span>
          </div>
        )}
      </div>
    </li>
  );
}, samePropsAndPlace);
