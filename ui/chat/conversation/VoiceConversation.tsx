// The spoken conversation as a list of turns: the user's on the accent colour, the assistant's as
// Markdown with the files it produced, each with its attachment chips before the text.
import type { ChatFileRef } from "../types";
import { FileCard } from "../cards/FileCard";
import { AnswerMarkdown } from "../markdown/AnswerMarkdown";

/** A file or image attached to a turn; `base64` holds an image's thumbnail. */
export interface VoiceAttachment {
  name: string;
  type?: string;
  base64?: string;
}

export interface VoiceTurn {
  id: string;
  role: "user" | "assistant";
  content: string;
  attachments?: VoiceAttachment[];
  /** The files an assistant turn created or attached. */
  files?: ChatFileRef[];
}

export interface VoiceConversationProps {
  turns: VoiceTurn[];
  /** Removes one attachment of a turn; chips offer "Quitar adjunto" only when it is given. */
  onRemoveAttachment?: (turnId: string, index: number) => void;
  onPreviewAttachment?: (attachment: VoiceAttachment) => void;
}

/** The tile's label: the text after the last dot in capitals, "DOC" without one. */
export function attachmentLabel(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot >= 0 && dot < name.length - 1 ? name.slice(dot + 1).toUpperCase() : "DOC";
}

function Chip({
  attachment,
  onRemove,
  onPreview,
}: {
  attachment: VoiceAttachment;
  onRemove?: () => void;
  onPreview?: () => void;
}) {
  return (
    <div className="relative flex items-center gap-2 rounded-lg border border-zinc-200 bg-white p-1 pr-2 text-xs text-zinc-700 dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-200">
      {attachment.base64 ? (
        <button type="button" aria-label="Ampliar" title="Ampliar" onClick={onPreview}>
          <img
            src={`data:${attachment.type || "image/png"};base64,${attachment.base64}`}
            alt={attachment.name}
            className="h-10 w-10 rounded object-cover"
          />
        </button>
      ) : (
        <>
          <span className="flex h-10 w-10 items-center justify-center rounded bg-zinc-100 text-[10px] font-bold dark:bg-zinc-800">
            {attachmentLabel(attachment.name)}
          </span>
          <span className="max-w-[10rem] truncate">{attachment.name}</span>
        </>
      )}
      {onRemove && (
        <button
          type="button"
          aria-label="Quitar adjunto"
          title="Quitar adjunto"
          onClick={onRemove}
          className="absolute -right-1.5 -top-1.5 h-4 w-4 rounded-full bg-zinc-700 text-[10px] leading-4 text-white"
        >
          ×
        </button>
      )}
    </div>
  );
}

export function VoiceConversation({
  turns,
  onRemoveAttachment,
  onPreviewAttachment,
}: VoiceConversationProps) {
  return (
    <ol className="flex flex-col gap-3">
      {turns.map((turn) => {
        const user = turn.role === "user";
        return (
          <li
            key={turn.id}
            className={user ? "flex flex-col items-end" : "flex flex-col items-start"}
          >
            {turn.attachments && turn.attachments.length > 0 && (
              <div className="mb-1 flex flex-wrap gap-2">
                {turn.attachments.map((attachment, i) => (
                  <Chip
                    key={`${i}-${attachment.name}`}
                    attachment={attachment}
                    onRemove={onRemoveAttachment && (() => onRemoveAttachment(turn.id, i))}
                    onPreview={onPreviewAttachment && (() => onPreviewAttachment(attachment))}
                  />
                ))}
              </div>
            )}
            {user ? (
              <div className="max-w-[80%] whitespace-pre-wrap rounded-2xl bg-accent px-4 py-2 text-sm text-white">
                {turn.content}
              </div>
            ) : (
              <div className="max-w-[90%] text-sm">
                <AnswerMarkdown text={turn.content} />
                {turn.files?.map((file) => (
                  <FileCard key={file.rel_path} file={file} />
                ))}
              </div>
            )}
          </li>
        );
      })}
    </ol>
  );
}
