// The classic design's document studio: a toolbar over the preview, the editor or both.
import { useCallback, useRef, useState } from "react";
import { useFleeting } from "../../shell/kit";
import { useOutsideClick } from "../common/useOutsideClick";
import {
  CloseWithoutSaving,
  StudioEditor,
  StudioPreview,
  useGuardedClose,
  useSaveShortcut,
} from "./studioParts";
import { documentIcon, saveState, versionDate, versionSize } from "./studioText";
import type { DocumentStudio, StudioViewMode } from "./useDocumentStudio";

export const COPIED_MS = 2000;

const VIEWS: [StudioViewMode, string][] = [
  ["preview", "Vista previa"],
  ["edit", "Editar"],
  ["both", "Vista dividida"],
];

const STATE_TEXT = {
  saving: "Guardando...",
  dirty: "Cambios sin guardar",
  saved: "Guardado",
  none: null,
} as const;

const STATE_COLOUR = {
  saving: "bg-amber-400",
  dirty: "bg-orange-500",
  saved: "bg-emerald-500",
  none: "",
};

const toolButton =
  "rounded-md px-2 py-1 text-xs text-zinc-600 hover:bg-zinc-100 dark:text-zinc-300 dark:hover:bg-zinc-800";

function VersionsMenu({ studio }: { studio: DocumentStudio }) {
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  const current = `v${studio.versions.length + 1}`;
  const path = studio.activeDocument?.rel_path;

  const closeMenu = useCallback(() => setOpen(false), []);
  useOutsideClick(menu, open, closeMenu);

  return (
    <div ref={menu} className="relative">
      <button
        type="button"
        className={toolButton}
        aria-expanded={open}
        title="Historial de versiones"
        onClick={() => setOpen(!open)}
      >
        {current}
      </button>
      {open && (
        <div
          role="menu"
          aria-label="Historial de versiones"
          className="absolute right-0 z-20 mt-1 w-72 rounded-lg border border-zinc-200 bg-white p-1 text-xs shadow-lg dark:border-zinc-700 dark:bg-zinc-900"
        >
          <div className="px-2 py-1 font-semibold">Historial de versiones</div>
          <div className="flex justify-between rounded px-2 py-1.5 text-zinc-500">
            <span>{current}</span>
            <span>Versión actual</span>
          </div>
          {studio.versions.map((version) => (
            <button
              key={version.version}
              type="button"
              role="menuitem"
              className="flex w-full items-center gap-2 rounded px-2 py-1.5 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800"
              onClick={() => {
                setOpen(false);
                if (path) void studio.restoreVersion(path, version.version);
              }}
            >
              <span className="font-medium">v{version.version}</span>
              <span className="min-w-0 flex-1 truncate">
                {version.change_summary || "Versión anterior"}
              </span>
              <span className="text-zinc-500">{versionDate(version.created_at)}</span>
              <span className="text-zinc-500">{versionSize(version.size)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function StudioPanel({ studio }: { studio: DocumentStudio }) {
  const [copied, setCopied] = useFleeting<true>(COPIED_MS);
  const guard = useGuardedClose(studio);
  useSaveShortcut(studio);

  const file = studio.activeDocument;
  if (!file) return null;
  const state = saveState(studio, studio.versions);
  const stateText = STATE_TEXT[state];
  const { viewMode } = studio;
  const preview = (
    <StudioPreview
      text={studio.content}
      flashing={studio.isFlashing}
      updating={studio.isUpdating}
      updatingText="Actualizando..."
    />
  );
  const editor = (
    <StudioEditor
      value={studio.content}
      onChange={studio.handleContentChange}
      label="Editor del documento"
    />
  );

  return (
    <section
      aria-label="Document Studio"
      className="flex h-full min-w-0 flex-col bg-white dark:bg-zinc-950"
    >
      <header className="flex flex-wrap items-center gap-1 border-b border-zinc-200 px-2 py-1.5 dark:border-zinc-800">
        <button
          type="button"
          className={toolButton}
          aria-label="Cerrar Document Studio"
          title="Cerrar Document Studio"
          onClick={guard.requestClose}
        >
          ✕
        </button>
        <span aria-hidden>{documentIcon(file.ext)}</span>
        <span className="min-w-0 truncate text-sm font-medium">{file.name}</span>
        {stateText && (
          <span
            role="status"
            aria-label={stateText}
            title={stateText}
            className={`h-2 w-2 rounded-full ${STATE_COLOUR[state]}`}
          />
        )}
        <div
          role="group"
          aria-label="Vista"
          className="ml-2 flex rounded-md bg-zinc-100 p-0.5 dark:bg-zinc-900"
        >
          {VIEWS.map(([mode, label]) => (
            <button
              key={mode}
              type="button"
              aria-pressed={viewMode === mode}
              className={`rounded px-2 py-0.5 text-xs ${viewMode === mode ? "bg-white shadow-sm dark:bg-zinc-700" : ""}`}
              onClick={() => studio.setViewMode(mode)}
            >
              {label}
            </button>
          ))}
        </div>
        <span className="ml-auto text-xs text-zinc-500">
          {studio.wordCount} palabras · {studio.readingTimeMin} min
        </span>
        <VersionsMenu studio={studio} />
        {studio.isDirty && !studio.isSaving && (
          <button
            type="button"
            className={toolButton}
            title="Guardar cambios (Ctrl+S)"
            onClick={() => void studio.saveEdits(file.rel_path, studio.content)}
          >
            Guardar
          </button>
        )}
        <button
          type="button"
          className={toolButton}
          title="Copiar contenido al portapapeles"
          onClick={() => void studio.copyToClipboard().then((ok) => ok && setCopied(true))}
        >
          {copied ? "¡Copiado!" : "Copiar"}
        </button>
        <button
          type="button"
          className={toolButton}
          title="Descargar documento"
          onClick={() => void studio.downloadDocument(file.rel_path, file.name)}
        >
          Descargar
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-hidden">
        {viewMode === "both" ? (
          <div className="grid h-full grid-cols-2 divide-x divide-zinc-200 dark:divide-zinc-800">
            <div className="overflow-auto">{editor}</div>
            <div className="overflow-auto">{preview}</div>
          </div>
        ) : (
          <div className="h-full overflow-auto">{viewMode === "edit" ? editor : preview}</div>
        )}
      </div>
      <CloseWithoutSaving {...guard.dialog} />
    </section>
  );
}
