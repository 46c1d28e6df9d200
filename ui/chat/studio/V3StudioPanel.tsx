// The second design's document studio, 548 px beside the chat.
import { useCallback, useRef, useState, type ReactNode } from "react";
import { useFleeting } from "../../shell/kit";
import { useOutsideClick } from "../common/useOutsideClick";
import {
  CloseWithoutSaving,
  StudioEditor,
  StudioPreview,
  useGuardedClose,
  useSaveShortcut,
} from "./studioParts";
import { relativeTime, saveState } from "./studioText";
import type { DocumentStudio, StudioViewMode } from "./useDocumentStudio";

export const V3_STUDIO_WIDTH_PX = 548;
const NOTICE_MS = 4000;

const VIEWS: [StudioViewMode, string][] = [
  ["preview", "Ver"],
  ["edit", "Editar"],
  ["both", "Dividido"],
];

const SUFFIX = {
  saving: " · guardando",
  dirty: " · con cambios sin guardar",
  saved: " · guardada",
  none: " · guardada",
} as const;

export interface V3StudioPanelProps {
  studio: DocumentStudio;
  /** The chat page's quick requests, shown in the footer. */
  quickRequests?: ReactNode;
  /** Shows a short notice (the page's toasts); without it the panel shows it in its footer. */
  onNotice?: (text: string) => void;
  /** The clock of "now" for the versions' relative times. */
  now?: () => number;
}

const pill =
  "rounded-full border border-[var(--line,#e4e4e7)] px-3 py-1 text-xs disabled:opacity-40";

export function V3StudioPanel({
  studio,
  quickRequests,
  onNotice,
  now = Date.now,
}: V3StudioPanelProps) {
  const [historyOpen, setHistoryOpen] = useState(false);
  const [notice, setNotice] = useFleeting<string>(NOTICE_MS);
  const guard = useGuardedClose(studio);
  const history = useRef<HTMLDivElement>(null);

  const say = (text: string) => {
    if (onNotice) onNotice(text);
    else setNotice(text);
  };
  useSaveShortcut(studio, (ok) => ok && say("Guardé una versión nueva"));

  const closeHistory = useCallback(() => setHistoryOpen(false), []);
  useOutsideClick(history, historyOpen, closeHistory);

  const file = studio.activeDocument;
  if (!file) return null;
  const newest = studio.versions[0];
  const heading = `${newest ? `Versión ${newest.version}` : "Sin versiones"}${SUFFIX[saveState(studio, studio.versions)]}`;
  const { viewMode } = studio;

  const restore = async (version: number) => {
    setHistoryOpen(false);
    if (await studio.restoreVersion(file.rel_path, version)) say(`Regresé a la versión ${version}`);
  };
  const save = async () => {
    if (await studio.saveEdits(file.rel_path, studio.content)) say("Guardé una versión nueva");
  };

  const showEditor = viewMode !== "preview";
  const showPreview = viewMode !== "edit";
  return (
    <aside
      role="region"
      aria-label="Document Studio"
      style={{ width: V3_STUDIO_WIDTH_PX }}
      className="flex h-full shrink-0 flex-col border-l border-[var(--line,#e4e4e7)] bg-[var(--paper,#fff)] font-v3"
    >
      <header className="flex flex-col gap-2 border-b border-[var(--line,#e4e4e7)] px-4 py-3">
        <div className="flex items-center gap-2">
          <div className="min-w-0 flex-1">
            <div className="truncate text-sm font-semibold">{file.name}</div>
            <div className="text-xs opacity-70">{heading}</div>
          </div>
          <button
            type="button"
            className={pill}
            onClick={() => void studio.downloadDocument(file.rel_path, file.name)}
          >
            Descargar
          </button>
          <button
            type="button"
            className={pill}
            aria-label="Cerrar el Studio"
            title="Cerrar el Studio"
            onClick={guard.requestClose}
          >
            ✕
          </button>
        </div>
        <div className="flex items-center gap-2">
          <div role="group" aria-label="Vista" className="flex gap-1">
            {VIEWS.map(([mode, label]) => (
              <button
                key={mode}
                type="button"
                aria-pressed={viewMode === mode}
                className={`${pill} ${viewMode === mode ? "bg-[var(--ink,#18181b)] text-white" : ""}`}
                onClick={() => studio.setViewMode(mode)}
              >
                {label}
              </button>
            ))}
          </div>
          <div ref={history} className="relative ml-auto">
            <button
              type="button"
              className={pill}
              disabled={studio.versions.length === 0}
              aria-expanded={historyOpen}
              onClick={() => setHistoryOpen(!historyOpen)}
            >
              Historial de versiones
            </button>
            {historyOpen && (
              <ul
                role="menu"
                aria-label="Historial de versiones"
                className="absolute right-0 z-20 mt-1 w-72 rounded-xl border border-[var(--line,#e4e4e7)] bg-[var(--paper,#fff)] p-1 text-xs shadow-lg"
              >
                {studio.versions.map((version, i) => (
                  <li key={version.version}>
                    <button
                      type="button"
                      role="menuitem"
                      className="flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left hover:bg-black/5"
                      onClick={() =>
                        i === 0 ? setHistoryOpen(false) : void restore(version.version)
                      }
                    >
                      <span className="min-w-0 flex-1 truncate">
                        Versión {version.version}
                        {version.change_summary ? ` · ${version.change_summary}` : ""}
                      </span>
                      <span className="opacity-60">{relativeTime(version.created_at, now())}</span>
                      {i === 0 && <span className="rounded bg-black/10 px-1.5">Actual</span>}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        </div>
      </header>
      <div
        className={`grid min-h-0 flex-1 ${showEditor && showPreview ? "grid-cols-2" : "grid-cols-1"}`}
      >
        {showEditor && (
          <div className="overflow-auto">
            <StudioEditor
              value={studio.content}
              onChange={studio.handleContentChange}
              label="Texto del documento"
            />
          </div>
        )}
        {showPreview && (
          <div className="overflow-auto">
            <StudioPreview
              text={studio.content}
              flashing={studio.isFlashing}
              updating={studio.isUpdating}
              updatingText="Aplicando los cambios…"
            />
          </div>
        )}
      </div>
      <footer className="flex items-center gap-2 border-t border-[var(--line,#e4e4e7)] px-4 py-2">
        <div className="min-w-0 flex-1">{quickRequests}</div>
        {notice && (
          <span role="status" className="text-xs">
            {notice}
          </span>
        )}
        {studio.isDirty && <span className="text-xs opacity-70">Sin guardar</span>}
        <button
          type="button"
          className={pill}
          disabled={!studio.isDirty}
          onClick={() => void save()}
        >
          Guardar <kbd className="ml-1 opacity-60">Ctrl S</kbd>
        </button>
      </footer>
      <CloseWithoutSaving {...guard.dialog} />
    </aside>
  );
}
