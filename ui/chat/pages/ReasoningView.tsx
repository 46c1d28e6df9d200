import { Brain, ChevronDown, ChevronRight } from "lucide-react";
import { lastLine, wordCount } from "./pageRules";

export interface ReasoningViewProps {
  reasoning: string;
  /** The reasoning has no closing mark yet. */
  running: boolean;
  /** The answer is still streaming. */
  streaming: boolean;
  /** Shown whole; kept by the page, as a bubble scrolled far away is not drawn. */
  open: boolean;
  onToggle(): void;
}

/**
 * The assistant's reasoning above its answer: its last line while it runs, "Generando respuesta"
 * while the answer follows it, then a collapsed "Razonamiento" with its length in words.
 */
export function ReasoningView({
  reasoning,
  running,
  streaming,
  open,
  onToggle,
}: ReasoningViewProps) {
  const thinking = running && streaming;
  let label: string;
  if (thinking) label = "Pensando";
  else if (streaming) label = "Generando respuesta";
  else label = "Razonamiento";
  return (
    <div
      data-part="reasoning"
      data-running={String(thinking)}
      className="mb-2 rounded-vel-md border border-vel-border bg-vel-surface-2 text-xs text-vel-text-secondary"
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-2 px-3 py-1.5 text-left"
      >
        {open ? (
          <ChevronDown aria-hidden className="h-3.5 w-3.5 flex-none" />
        ) : (
          <ChevronRight aria-hidden className="h-3.5 w-3.5 flex-none" />
        )}
        <Brain aria-hidden className={`h-3.5 w-3.5 flex-none ${thinking ? "animate-pulse" : ""}`} />
        <span className="font-medium">{label}</span>
        {thinking && !open && (
          <span className="min-w-0 flex-1 truncate italic opacity-80">
            {lastLine(reasoning)}
            <span aria-hidden className="animate-pulse">
              ▋
            </span>
          </span>
        )}
        {!thinking && !streaming && <span>· {wordCount(reasoning)} p</span>}
      </button>
      {open && (
        <p className="whitespace-pre-wrap border-t border-vel-border px-3 py-2">{reasoning}</p>
      )}
    </div>
  );
}
