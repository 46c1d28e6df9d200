// The classic explorer's state over the shared folder, trash and favourites: its sort and view,
// the folder search, the open dialog and what each action tells the user in the toast.
import { useEffect, useMemo, useRef, useState } from "react";
import type { CloudApi } from "../../cloudApi";
import { classicUploadAll } from "../../cloudUpload";
import { downloadBoxPath } from "../../download";
import { field, readEntries, readFileEntry, type FileEntry } from "../../entries";
import { sortClassic, type ClassicSortKey } from "../../listing";
import { fixedOrder, joinPath, renamedPath, samePath } from "../../paths";
import type { UseFavorites } from "../../useFavorites";
import type { UseFolder } from "../../useFolder";
import type { UseTrash } from "../../useTrash";
import { copyText } from "../shared";
import type { ClassicToast } from "./useClassicToast";

export const FOLDER_SEARCH_DELAY_MS = 400;

export type ExplorerDialog =
  | { kind: "mkdir" }
  | { kind: "file" }
  | { kind: "rename"; entry: FileEntry }
  | { kind: "delete"; entry: FileEntry }
  | null;

export interface ExplorerDeps {
  api: CloudApi;
  folder: UseFolder;
  trash: UseTrash;
  favorites: UseFavorites;
  toast: ClassicToast;
}

export function useClassicExplorer({ api, folder, trash, favorites, toast }: ExplorerDeps) {
  const [sort, setSort] = useState<ClassicSortKey>("name");
  const [ascending, setAscending] = useState(true);
  const [view, setView] = useState<"grid" | "list">("list");
  const [search, setSearch] = useState("");
  const [results, setResults] = useState<FileEntry[] | null>(null);
  const [dialog, setDialog] = useState<ExplorerDialog>(null);
  const [name, setName] = useState("");
  const [content, setContent] = useState("");
  const [upload, setUpload] = useState<string | null>(null);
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

  const copyPath = (entry: FileEntry) =>
    void copyText(entry.path).then((ok) => toast.show(ok ? "Ruta copiada" : "No se pudo copiar"));

  const toggleFavorite = (entry: FileEntry) =>
    void favorites
      .toggle(entry.path, entry.is_dir)
      .then((on) =>
        toast.show(
          on === null
            ? "No se pudo actualizar favoritos"
            : `"${entry.name}" ${on ? "agregado a" : "quitado de"} favoritos`,
        ),
      );

  const startMkdir = () => {
    setName("");
    setDialog({ kind: "mkdir" });
  };
  const startFile = () => {
    setName("");
    setContent("");
    setDialog({ kind: "file" });
  };
  const startRename = (entry: FileEntry) => {
    setName(entry.name);
    setDialog({ kind: "rename", entry });
  };

  return {
    sort,
    setSort,
    ascending,
    flipOrder: () => setAscending((a) => !a),
    view,
    flipView: () => setView((v) => (v === "grid" ? "list" : "grid")),
    search,
    setSearch,
    searching: results !== null,
    shown,
    crumbs,
    isFixed,
    dialog,
    setDialog,
    name,
    setName,
    content,
    setContent,
    upload,
    startMkdir,
    startFile,
    startRename,
    create,
    rename,
    moveToTrash,
    uploadFiles,
    download,
    copyPath,
    toggleFavorite,
  };
}
