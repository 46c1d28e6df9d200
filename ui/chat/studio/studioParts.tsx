// Pieces both studio panels share: the editor, the preview, the question before closing with
// unsaved changes, and the save shortcut.
import {
  memo,
  useDeferredValue,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { ModalDialog } from "../../shell/dialogs";
import { AnswerMarkdown } from "../markdown/AnswerMarkdown";
import { markdownSections } from "./studioText";
import type { DocumentStudio } from "./useDocumentStudio";

/** A plain text area without spell checking that grows with its text. */
export function StudioEditor({
  value,
  onChange,
  label,
}: {
  value: string;
  onChange(text: string): void;
  label?: string;
}) {
  const area = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    element.style.height = "auto";
    element.style.height = `${element.scrollHeight}px`;
  }, [value]);
  return (
    <textarea
      ref={area}
      aria-label={label}
      spellCheck={false}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      className="block min-h-full w-full resize-none overflow-hidden bg-transparent p-6 font-mono text-sm leading-relaxed outline-none"
    />
  );
}

const DocumentSection = memo(function DocumentSection({ text }: { text: string }) {
  return <AnswerMarkdown text={text} className="prose prose-zinc max-w-none dark:prose-invert" />;
});

function DocumentMarkdown({ text }: { text: string }) {
  const sections = useMemo(() => markdownSections(text), [text]);
  return (
    <div className="p-6">
      {sections.map((section, i) => (
        <DocumentSection key={i} text={section} />
      ))}
    </div>
  );
}

/**
 * The document's Markdown, section by section. It follows the editor a step behind while the user
 * types and redraws only the section that changed, so a long document never holds a keystroke back.
 */
export function StudioPreview({
  text,
  flashing,
  updating,
  updatingText,
}: {
  text: string;
  flashing: boolean;
  updating: boolean;
  updatingText: string;
}) {
  const shown = useDeferredValue(text);
  return (
    <div
      data-testid="studio-preview"
      data-flashing={flashing || undefined}
      className={`relative min-h-full transition-colors duration-700 ${flashing ? "bg-amber-50" : ""}`}
    >
      {updating && (
        <div
          role="status"
          className="absolute right-4 top-3 rounded-full bg-zinc-900/80 px-3 py-1 text-xs text-white"
        >
          {updatingText}
        </div>
      )}
      <DocumentMarkdown text={shown} />
    </div>
  );
}

/**
 * "¿Cerrar sin guardar?" with "Cancelar" (where it starts: nothing is lost there), "Guardar" (saves
 * and stays) and "Cerrar".
 */
export function CloseWithoutSaving({
  isOpen,
  onCancel,
  onSave,
  onDiscard,
}: {
  isOpen: boolean;
  onCancel(): void;
  onSave(): void;
  onDiscard(): void;
}) {
  // Named by its own heading, without the header's close button beside a "Cerrar" that discards.
  const titleId = useId();
  return (
    <ModalDialog
      isOpen={isOpen}
      onClose={onCancel}
      size="sm"
      role="alertdialog"
      labelledBy={titleId}
      footer={
        <>
          <button
            type="button"
            className="vel-modal-btn vel-modal-btn-secondary"
            data-autofocus
            onClick={onCancel}
          >
            Cancelar
          </button>
          <button type="button" className="vel-modal-btn vel-modal-btn-secondary" onClick={onSave}>
            Guardar
          </button>
          <button type="button" className="vel-modal-btn vel-modal-btn-danger" onClick={onDiscard}>
            Cerrar
          </button>
        </>
      }
    >
      <h2 id={titleId} className="vel-modal-title">
        ¿Cerrar sin guardar?
      </h2>
      <p>Tienes cambios pendientes que no se han guardado en el servidor.</p>
    </ModalDialog>
  );
}

/** Closing that asks first when there are unsaved changes; the dialog's state and handlers. */
export function useGuardedClose(studio: DocumentStudio) {
  const [asking, setAsking] = useState(false);
  const path = studio.activeDocument?.rel_path;
  return {
    asking,
    requestClose() {
      if (studio.isDirty) setAsking(true);
      else studio.closeDocument();
    },
    dialog: {
      isOpen: asking,
      onCancel: () => setAsking(false),
      onSave: () => {
        setAsking(false);
        if (path) void studio.saveEdits(path, studio.content);
      },
      onDiscard: () => {
        setAsking(false);
        studio.closeDocument();
      },
    },
  };
}

/** Ctrl+S or Cmd+S saves the open document when it has unsaved changes. */
export function useSaveShortcut(studio: DocumentStudio, onSaved?: (ok: boolean) => void) {
  const latest = useRef({ studio, onSaved });
  latest.current = { studio, onSaved };
  const open = studio.activeDocument !== null;
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "s") return;
      event.preventDefault();
      const { studio: now, onSaved: report } = latest.current;
      const path = now.activeDocument?.rel_path;
      if (!path || !now.isDirty || now.isSaving) return;
      void now.saveEdits(path, now.content).then((ok) => report?.(ok));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);
}
