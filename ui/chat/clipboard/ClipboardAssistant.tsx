// The dialog that says what the copied text is and runs one prepared request on it, streamed from
// the box. One stream per dialog: closing it, however, stops the stream.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import { ModalDialog } from "../../shell/dialogs";
import { quickChatStream } from "../../shell/kiosk";
import { copyText, useFleeting } from "../../shell/kit";
import { AnswerMarkdown } from "../markdown/AnswerMarkdown";
import {
  ACTION_LABELS,
  KIND_ACTIONS,
  KIND_LABELS,
  actionRequest,
  classifyClipboard,
  shownText,
  type ClipboardActionId,
} from "./clipboardKinds";

export const RESULT_COPIED_MS = 1600;
export const ACTION_FAILED_TEXT = "No se pudo completar la acción.";

type Phase =
  | { step: "choose" }
  | { step: "running" | "done"; action: Exclude<ClipboardActionId, "open">; result: string };

/** Appends the `content` of a "text" line; every other line is left out. */
export function textOfLine(line: string): string {
  try {
    const parsed = JSON.parse(line) as { type?: unknown; content?: unknown } | null;
    return parsed?.type === "text" && typeof parsed.content === "string" ? parsed.content : "";
  } catch {
    return "";
  }
}

export interface ClipboardAssistantProps {
  text: string;
  onClose(): void;
}

export function ClipboardAssistant({ text, onClose }: ClipboardAssistantProps) {
  const trimmed = text.trim();
  const kind = classifyClipboard(trimmed);
  const [phase, setPhase] = useState<Phase>({ step: "choose" });
  const [copied, setCopied] = useFleeting<true>(RESULT_COPIED_MS);
  const stream = useRef<AbortController | null>(null);
  const resultBox = useRef<HTMLDivElement>(null);

  useEffect(() => () => stream.current?.abort(), []);

  const result = phase.step === "choose" ? "" : phase.result;
  useLayoutEffect(() => {
    const box = resultBox.current;
    if (box) box.scrollTop = box.scrollHeight;
  }, [result]);

  const close = () => {
    stream.current?.abort();
    stream.current = null;
    onClose();
  };

  const run = (action: ClipboardActionId) => {
    if (action === "open") {
      openExternal(trimmed);
      close();
      return;
    }
    stream.current?.abort();
    const controller = new AbortController();
    stream.current = controller;
    setCopied(null);
    setPhase({ step: "running", action, result: "" });
    let received = "";
    const onLine = (line: string) => {
      const piece = textOfLine(line);
      if (!piece || controller.signal.aborted) return;
      received += piece;
      setPhase({ step: "running", action, result: received });
    };
    quickChatStream(actionRequest(action, trimmed), false, onLine, controller.signal).then(
      () => {
        if (!controller.signal.aborted) setPhase({ step: "done", action, result: received });
      },
      () => {
        if (controller.signal.aborted) return;
        setPhase({ step: "done", action, result: received || ACTION_FAILED_TEXT });
      },
    );
  };

  const copyResult = async () => {
    if (phase.step !== "choose" && (await copyText(phase.result))) setCopied(true);
  };

  if (trimmed === "") return null;
  const monospace = kind === "code" || kind === "error";
  return (
    <ModalDialog
      isOpen
      onClose={close}
      size="lg"
      title={
        <>
          Portapapeles{" "}
          <span className="ml-1 rounded bg-zinc-100 px-2 py-0.5 text-xs font-medium dark:bg-zinc-800">
            {KIND_LABELS[kind]}
          </span>
        </>
      }
    >
      <pre
        className={`max-h-40 overflow-auto whitespace-pre-wrap rounded-lg bg-zinc-50 p-3 text-xs dark:bg-zinc-900 ${monospace ? "font-mono" : "font-sans"}`}
      >
        {shownText(trimmed)}
      </pre>
      {phase.step === "choose" ? (
        <div className="mt-4">
          <p className="mb-2 text-sm font-medium">¿Qué hago con esto?</p>
          <div className="flex flex-wrap gap-2">
            {KIND_ACTIONS[kind].map((action) => (
              <button
                key={action}
                type="button"
                className="vel-modal-btn vel-modal-btn-secondary"
                onClick={() => run(action)}
              >
                {ACTION_LABELS[action]}
              </button>
            ))}
          </div>
        </div>
      ) : (
        <div className="mt-4">
          <p className="mb-2 flex items-center gap-2 text-sm font-medium">
            {ACTION_LABELS[phase.action]}
            {phase.step === "running" && (
              <span
                role="status"
                aria-label="En curso"
                className="h-2 w-2 animate-pulse rounded-full bg-accent"
              />
            )}
          </p>
          <div
            ref={resultBox}
            className="max-h-72 overflow-auto"
            aria-live="polite"
            data-testid="clipboard-result"
          >
            {phase.result ? (
              <AnswerMarkdown text={phase.result} />
            ) : (
              <p className="text-sm text-zinc-500">Pensando…</p>
            )}
          </div>
          {phase.step === "done" && (
            <div className="mt-3 flex gap-2">
              <button
                type="button"
                className="vel-modal-btn vel-modal-btn-secondary"
                onClick={() => setPhase({ step: "choose" })}
              >
                Otra acción
              </button>
              <button
                type="button"
                className="vel-modal-btn vel-modal-btn-primary"
                onClick={copyResult}
              >
                {copied ? "Copiado" : "Copiar resultado"}
              </button>
            </div>
          )}
        </div>
      )}
    </ModalDialog>
  );
}
