// The classic explorer: roots, breadcrumbs, sorts, the folder search, the listing with its menu,
// the create, rename and delete dialogs, uploads and downloads.
import { useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { ConfirmDialog, ModalDialog } from "../../../shell/dialogs";
import { firstClickOnly, VirtualList } from "../../../shell/kit";
import type { CloudApi } from "../../cloudApi";
import { classicUploadAll } from "../../cloudUpload";
import { downloadBoxPath } from "../../download";
import { field, readEntries, readFileEntry, type FileEntry } from "../../entries";
import { classicCounts, sortClassic, type ClassicSortKey } from "../../listing";
import { fixedLabel, fixedOrder, joinPath, renamedPath, samePath, stemLength } from "../../paths";
import { classicSize } from "../../sizes";
import type { UseFavorites } from "../../useFavorites";
import type { UseFolder } from "../../useFolder";
import type { UseTrash } from "../../useTrash";
import { ActionMenu, copyText, Thumb } from "../shared";
import { ClassicPreview } from "./ClassicPreview";
import type { ClassicToast } from "./useClassicToast";

export const FOLDER_SEARCH_DELAY_MS = 400;

type Dialog =
  | { kind: "mkdir" }
  | { kind: "file" }
  | { kind: "rename"; entry: FileEntry }
  | { kind: "delete"; entry: FileEntry }
  | null;

const button =
  "rounded-vel-sm border border-vel-border px-2 py-1 text-sm hover:bg-vel-surface-hover disabled:opacity-40";

export interface ClassicExplorerProps {
  api: CloudApi;
  folder: UseFolder;
  trash: UseTrash;
  favorites: UseFavorites;
  toast: ClassicToast;
  preview: FileEntry | null;
  setPreview(entry: FileEntry | null): void;
}

export function ClassicExplorer({
  api,
  folder,
  trash,
  favorites,
  toast,
  preview,
  setPreview,
}: ClassicExplorerProps) {
  const [sort, setSort] = useState<ClassicSortKey>("name");
  const [ascending, setAscending] = useState(true);
  const [view, setView] = useState<"grid" | "list">("list");
  const [search, setSearch] = useState("");
  const [results, setResults] = useState<FileEntry[] | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [name, setName] = useState("");
  const [content, setContent] = useState("");
  const [upload, setUpload] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const renameInput = useRef<HTMLInputElement>(null);
  const searchRun = useRef(0);

  // The folder search waits for a pause in typing; an empty text returns to the listing.
  useEffect(() => {
    const text = search.trim();
    const run = ++searchRun.current;
    if (!text) {
      setResults(null);
      return undefined;
    }
    const timer = window.setTimeout(() => {
      void api.search(folder.path, `*${text}*`).then((answer) => {
        if (run !== searchRun.current) return;
        setResults(answer.ok ? readEntries(field(answer.value, "results"), readFileEntry) : []);
      });
    }, FOLDER_SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [api, folder.path, search]);

  const atCloudRoot = samePath(folder.path, folder.root);
  const shown = useMemo(
    () => sortClassic(results ?? folder.entries, sort, ascending, atCloudRoot && results === null),
    [results, folder.entries, sort, ascending, atCloudRoot],
  );

  const crumbs = useMemo(() => {
    const root = folder.root;
    if (!root || !folder.path) return [];
    const below = folder.path.slice(root.length).split(/[\\/]/).filter(Boolean);
    const sep = root.includes("\\") ? "\\" : "/";
    const out: { label: string; path: string }[] = [];
    let at = root;
    for (const part of below) {
      at = at.endsWith(sep) ? `${at}${part}` : `${at}${sep}${part}`;
      out.push({ label: part, path: at });
    }
    return out;
  }, [folder.path, folder.root]);

  const isFixed = (entry: FileEntry) => atCloudRoot && entry.is_dir && fixedOrder(entry.name) < 99;

  const moveToTrash = async (entry: FileEntry) => {
    const made = await trash.send(entry.path);
    if (!made) {
      toast.show("No se pudo mover a la papelera");
      return;
    }
    void folder.reload();
    toast.show(`"${entry.name}" enviado a la papelera`, {
      undo: () =>
        void trash.restore(made.id).then((ok) => {
          if (ok) void folder.reload();
          else toast.show("No se pudo restaurar");
        }),
    });
  };

  const create = async () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    const target = joinPath(folder.path, trimmed);
    const answer =
      dialog?.kind === "mkdir" ? await api.mkdir(target) : await api.write(target, content);
    if (!answer.ok) {
      toast.show(
        dialog?.kind === "mkdir" ? "No se pudo crear la carpeta" : "No se pudo crear el archivo",
      );
      return;
    }
    setDialog(null);
    void folder.reload();
  };

  const rename = async (entry: FileEntry) => {
    const trimmed = name.trim();
    setDialog(null);
    if (!trimmed || trimmed === entry.name) return;
    const answer = await api.rename(entry.path, renamedPath(entry.path, trimmed));
    if (!answer.ok) toast.show("No se pudo renombrar");
    void folder.reload();
  };

  const uploadFiles = async (files: File[]) => {
    if (files.length === 0) return;
    await classicUploadAll(
      files,
      folder.path,
      { failed: (text) => toast.show(text), summary: (text) => toast.show(text) },
      (file, percent) => setUpload(`${file} · ${percent}%`),
    );
    setUpload(null);
    void folder.reload();
  };

  const download = (path: string, isDir: boolean) =>
    void downloadBoxPath(path, {
      isDir,
      report: (report) => {
        if (report.phase === "start") toast.show(report.text);
        else if (report.phase === "done") toast.show(`Descargado: ${report.name}`);
        else toast.show(report.text);
      },
    });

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
        {crumbs.map((crumb) => (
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
          value={sort}
          onChange={(e) => setSort(e.target.value as ClassicSortKey)}
        >
          <option value="name">Nombre</option>
          <option value="modified">Fecha</option>
          <option value="size">Tamaño</option>
        </select>
        <button type="button" className={button} onClick={() => setAscending((a) => !a)}>
          <span aria-hidden>{ascending ? "A↓" : "Z↓"}</span>
          <span className="sr-only">Cambiar el orden</span>
        </button>
        <button
          type="button"
          className={button}
          onClick={() => setView((v) => (v === "grid" ? "list" : "grid"))}
        >
          {view === "grid" ? "Lista" : "Cuadrícula"}
        </button>
        <button
          type="button"
          className={button}
          onClick={() => {
            setName("");
            setDialog({ kind: "mkdir" });
          }}
        >
          Nueva Carpeta
        </button>
        <button
          type="button"
          className={button}
          onClick={() => {
            setName("");
            setContent("");
            setDialog({ kind: "file" });
          }}
        >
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
      {upload && (
        <p className="text-sm text-vel-text-secondary" role="status">
          Subiendo {upload}
        </p>
      )}
      {folder.error && <p className="text-sm text-vel-danger">{folder.error}</p>}
      <p className="text-xs text-vel-text-secondary">{classicCounts(shown, results !== null)}</p>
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
            <li
              key={item.key}
              {...item.props}
              className="group flex items-center gap-2 rounded-vel-sm px-2 py-1 hover:bg-vel-surface-hover"
            >
              <Thumb
                api={api}
                entry={entry}
                root={folder.root}
                design="classic"
                className="h-8 w-8 items-center justify-center overflow-hidden"
              />
              <button
                type="button"
                className="min-w-0 flex-1 truncate text-left text-sm"
                onClick={firstClickOnly(() =>
                  entry.is_dir ? (setSearch(""), folder.open(entry.path)) : setPreview(entry),
                )}
              >
                {isFixed(entry) ? (fixedLabel(entry.name) ?? entry.name) : entry.name}
              </button>
              {!entry.is_dir && (
                <span className="text-xs text-vel-text-secondary">{classicSize(entry.size)}</span>
              )}
              <ActionMenu
                label={`Acciones de ${entry.name}`}
                text="⋯"
                className="px-1 text-sm"
                menuClassName="flex w-44 flex-col rounded-vel-md bg-vel-surface-2 p-1 text-sm shadow-vel-md"
              >
                {!entry.is_dir && (
                  <button
                    type="button"
                    className="px-2 py-1 text-left hover:bg-vel-surface-hover"
                    onClick={() => setPreview(entry)}
                  >
                    Vista previa
                  </button>
                )}
                <button
                  type="button"
                  className="px-2 py-1 text-left hover:bg-vel-surface-hover"
                  onClick={() => download(entry.path, entry.is_dir)}
                >
                  Descargar
                </button>
                <button
                  type="button"
                  className="px-2 py-1 text-left hover:bg-vel-surface-hover"
                  onClick={() =>
                    void copyText(entry.path).then((ok) =>
                      toast.show(ok ? "Ruta copiada" : "No se pudo copiar"),
                    )
                  }
                >
                  Copiar ruta
                </button>
                <button
                  type="button"
                  className="px-2 py-1 text-left hover:bg-vel-surface-hover"
                  onClick={() =>
                    void favorites
                      .toggle(entry.path, entry.is_dir)
                      .then((on) =>
                        toast.show(
                          on === null
                            ? "No se pudo actualizar favoritos"
                            : `"${entry.name}" ${on ? "agregado a" : "quitado de"} favoritos`,
                        ),
                      )
                  }
                >
                  {favorites.isFavorite(entry.path) ? "Quitar de favoritos" : "Agregar a favoritos"}
                </button>
                {!isFixed(entry) && (
                  <>
                    <button
                      type="button"
                      className="px-2 py-1 text-left hover:bg-vel-surface-hover"
                      onClick={() => {
                        setName(entry.name);
                        setDialog({ kind: "rename", entry });
                      }}
                    >
                      Renombrar
                    </button>
                    <button
                      type="button"
                      className="px-2 py-1 text-left text-vel-danger hover:bg-vel-surface-hover"
                      onClick={() => setDialog({ kind: "delete", entry })}
                    >
                      Eliminar
                    </button>
                  </>
                )}
              </ActionMenu>
            </li>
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
              value={content}
              onChange={(e) => setContent(e.target.value)}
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
          if (dialog?.kind === "delete") void moveToTrash(dialog.entry);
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
