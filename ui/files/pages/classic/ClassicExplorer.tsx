// The classic explorer: roots, breadcrumbs, sorts, the folder search, the listing with its menu,
// the create, rename and delete dialogs, uploads and downloads.
import { useEffect, useRef, type DragEvent } from "react";
import { ConfirmDialog, ModalDialog } from "../../../shell/dialogs";
import { VirtualList } from "../../../shell/kit";
import type { FileEntry } from "../../entries";
import { classicCounts, type ClassicSortKey } from "../../listing";
import { stemLength } from "../../paths";
import { ClassicFileRow } from "./ClassicFileRow";
import { ClassicPreview } from "./ClassicPreview";
import { useClassicExplorer, type ExplorerDeps } from "./useClassicExplorer";

const button =
  "rounded-vel-sm border border-vel-border px-2 py-1 text-sm hover:bg-vel-surface-hover disabled:opacity-40";

export interface ClassicExplorerProps extends ExplorerDeps {
  preview: FileEntry | null;
  setPreview(entry: FileEntry | null): void;
}

export function ClassicExplorer({ preview, setPreview, ...deps }: ClassicExplorerProps) {
  const { api, folder, favorites } = deps;
  const explorer = useClassicExplorer(deps);
  const { view, search, setSearch, shown, dialog, setDialog, name, setName } = explorer;
  const { create, rename, uploadFiles, download, isFixed } = explorer;
  const picker = useRef<HTMLInputElement>(null);
  const renameInput = useRef<HTMLInputElement>(null);

  const openEntry = (entry: FileEntry) =>
    entry.is_dir ? (setSearch(""), folder.open(entry.path)) : setPreview(entry);
  const askToRemove = (entry: FileEntry) => setDialog({ kind: "delete", entry });

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    void uploadFiles([...event.dataTransfer.files]);
  };

  useEffect(() => {
    if (dialog?.kind !== "rename") return;
    const input = renameInput.current;
    if (!input) return;
    input.focus();
    input.setSelectionRange(0, stemLength(dialog.entry.name));
  }, [dialog]);

  return (
    <section
      aria-label="Explorador"
      className="flex min-h-0 flex-1 flex-col gap-3"
      onDragOver={(e) => e.preventDefault()}
      onDrop={onDrop}
    >
      {folder.roots.length >= 2 && (
        <div className="flex flex-wrap gap-2" aria-label="Raíces">
          {folder.roots.map((root) => (
            <button
              key={root}
              type="button"
              className={button}
              aria-pressed={root === folder.root}
              onClick={() => folder.chooseRoot(root)}
            >
              {root}
            </button>
          ))}
        </div>
      )}
      <nav aria-label="Ruta" className="flex flex-wrap items-center gap-1 text-sm">
        <button type="button" className={button} onClick={() => folder.open(folder.root)}>
          {folder.root || "…"}
        </button>
        {explorer.crumbs.map((crumb) => (
          <span key={crumb.path} className="flex items-center gap-1">
            <span aria-hidden>›</span>
            <button
              type="button"
              className="hover:underline"
              onClick={() => folder.open(crumb.path)}
            >
              {crumb.label}
            </button>
          </span>
        ))}
      </nav>
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" className={button} disabled={folder.atRoot} onClick={folder.up}>
          Subir un nivel
        </button>
        <input
          aria-label="Buscar en esta carpeta"
          placeholder="Buscar en esta carpeta"
          className="min-w-40 flex-1 rounded-vel-sm border border-vel-border bg-vel-surface px-2 py-1 text-sm"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select
          aria-label="Ordenar por"
          className={`${button} bg-vel-surface`}
          value={explorer.sort}
          onChange={(e) => explorer.setSort(e.target.value as ClassicSortKey)}
        >
          <option value="name">Nombre</option>
          <option value="modified">Fecha</option>
          <option value="size">Tamaño</option>
        </select>
        <button type="button" className={button} onClick={explorer.flipOrder}>
          <span aria-hidden>{explorer.ascending ? "A↓" : "Z↓"}</span>
          <span className="sr-only">Cambiar el orden</span>
        </button>
        <button type="button" className={button} onClick={explorer.flipView}>
          {view === "grid" ? "Lista" : "Cuadrícula"}
        </button>
        <button type="button" className={button} onClick={explorer.startMkdir}>
          Nueva Carpeta
        </button>
        <button type="button" className={button} onClick={explorer.startFile}>
          Nuevo Archivo
        </button>
        <button type="button" className={button} onClick={() => picker.current?.click()}>
          Subir archivos
        </button>
        <button
          type="button"
          className={button}
          disabled={!folder.path}
          onClick={() => download(folder.path, true)}
        >
          Descargar carpeta (ZIP)
        </button>
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          aria-label="Elegir archivos"
          onChange={(e) => {
            void uploadFiles([...(e.target.files ?? [])]);
            e.target.value = "";
          }}
        />
      </div>
      {explorer.upload && (
        <p className="text-sm text-vel-text-secondary" role="status">
          Subiendo {explorer.upload}
        </p>
      )}
      {folder.error && <p className="text-sm text-vel-danger">{folder.error}</p>}
      <p className="text-xs text-vel-text-secondary">{classicCounts(shown, explorer.searching)}</p>
      {/* The room at the foot lets the last row scroll clear of the shell's floating buttons. */}
      <div className="pb-16">
        <VirtualList
          className={
            view === "grid"
              ? "grid grid-cols-[repeat(auto-fill,minmax(9rem,1fr))] gap-2"
              : "flex flex-col"
          }
          aria-label="Archivos"
          items={shown}
          itemKey={(entry) => entry.path}
          estimateSize={40}
          gap={view === "grid" ? 8 : 0}
          grid={view === "grid"}
        >
          {(entry, item) => (
            <ClassicFileRow
              key={item.key}
              place={item}
              entry={entry}
              api={api}
              root={folder.root}
              fixed={isFixed(entry)}
              favorite={favorites.isFavorite(entry.path)}
              open={openEntry}
              preview={setPreview}
              download={download}
              copyPath={explorer.copyPath}
              toggleFavorite={explorer.toggleFavorite}
              rename={explorer.startRename}
              remove={askToRemove}
            />
          )}
        </VirtualList>
      </div>

      <ModalDialog
        isOpen={dialog?.kind === "mkdir" || dialog?.kind === "file"}
        onClose={() => setDialog(null)}
        title={dialog?.kind === "mkdir" ? "Nueva Carpeta" : "Nuevo Archivo"}
        footer={
          <div className="flex justify-end gap-2">
            <button type="button" className={button} onClick={() => setDialog(null)}>
              Cancelar
            </button>
            <button
              type="button"
              className={button}
              disabled={!name.trim()}
              onClick={() => void create()}
            >
              Crear
            </button>
          </div>
        }
      >
        <label className="flex flex-col gap-1 text-sm">
          Nombre
          <input
            autoFocus
            className="rounded-vel-sm border border-vel-border bg-vel-surface px-2 py-1"
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => e.key === "Enter" && void create()}
          />
        </label>
        {dialog?.kind === "file" && (
          <label className="mt-2 flex flex-col gap-1 text-sm">
            Contenido (opcional)
            <textarea
              className="min-h-24 rounded-vel-sm border border-vel-border bg-vel-surface px-2 py-1 font-mono"
              value={explorer.content}
              onChange={(e) => explorer.setContent(e.target.value)}
            />
          </label>
        )}
      </ModalDialog>

      <ModalDialog
        isOpen={dialog?.kind === "rename"}
        onClose={() => setDialog(null)}
        title="Renombrar"
        footer={
          <div className="flex justify-end gap-2">
            <button type="button" className={button} onClick={() => setDialog(null)}>
              Cancelar
            </button>
            <button
              type="button"
              className={button}
              onClick={() => dialog?.kind === "rename" && void rename(dialog.entry)}
            >
              Renombrar
            </button>
          </div>
        }
      >
        <input
          ref={renameInput}
          aria-label="Nuevo nombre"
          className="w-full rounded-vel-sm border border-vel-border bg-vel-surface px-2 py-1 text-sm"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) =>
            e.key === "Enter" && dialog?.kind === "rename" && void rename(dialog.entry)
          }
        />
      </ModalDialog>

      <ConfirmDialog
        isOpen={dialog?.kind === "delete"}
        onClose={() => setDialog(null)}
        onConfirm={() => {
          if (dialog?.kind === "delete") void explorer.moveToTrash(dialog.entry);
          setDialog(null);
        }}
        title="Mover a la papelera"
        message={
          dialog?.kind === "delete"
            ? `${dialog.entry.name}${dialog.entry.is_dir ? " y todo su contenido" : ""} se moverá a la papelera. Podrás recuperarlo durante 30 días.`
            : ""
        }
        confirmLabel="Mover a la papelera"
        variant="danger"
      />
      <ClassicPreview api={api} file={preview} onClose={() => setPreview(null)} />
    </section>
  );
}
