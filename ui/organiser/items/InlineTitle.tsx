import { useState } from "react";

/**
 * A title that turns into a field in place: Enter or leaving saves when it changed and is not
 * blank, Escape cancels.
 */
export function useInlineEdit(current: string, onSave: (title: string) => void) {
  const [draft, setDraft] = useState<string | null>(null);
  const finish = () => {
    if (draft === null) return;
    const next = draft.trim();
    setDraft(null);
    if (next && next !== current) onSave(next);
  };
  const field =
    draft === null ? null : (
      <input
        className="min-w-0 flex-1 rounded border border-vel-border-strong bg-transparent px-1"
        aria-label="Título"
        value={draft}
        autoFocus
        onChange={(e) => setDraft(e.target.value)}
        onBlur={finish}
        onKeyDown={(e) => {
          if (e.key === "Enter") finish();
          if (e.key === "Escape") setDraft(null);
        }}
      />
    );
  return { editing: draft !== null, start: () => setDraft(current), field };
}
