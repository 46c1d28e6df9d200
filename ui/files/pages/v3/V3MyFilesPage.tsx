// The v3 "Mi Nube" page: five tabs over the shared hooks, the quota bar, the transfer queue with
// its drop overlay, the preview and notes panels, and files handed over by the desktop.
import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { onFileIntent, readUploadBase64 } from "../../../desktop";
import { V3Button, V3Segmented, useV3Toasts } from "../../../shell/v3kit";
import { defaultCloudApi } from "../../api";
import { downloadBoxPath } from "../../download";
import type { FileEntry } from "../../entries";
import {
  extensionOf,
  joinOwn,
  lastSegment,
  miNubePath,
  parentPath,
  relPath,
  renamedPath,
} from "../../paths";
import { V3_TEXT } from "../../kinds";
import { itemLine, queueSummary } from "../../uploadQueue";
import { useFavorites } from "../../useFavorites";
import { useFolder } from "../../useFolder";
import { useRecentFiles } from "../../useRecentFiles";
import { useStorageSummary } from "../../useStorageSummary";
import { useTrash } from "../../useTrash";
import { useUploadQueue } from "../../useUploadQueue";
import { copyText } from "../shared";
import { newItemName, V3Browser, type ItemActions, type NewKind } from "./V3Browser";
import { V3NoteEditor, V3Preview } from "./V3Side";
import { V3Favorites, V3QuotaBar, V3Recents, V3Storage, V3Trash } from "./V3Tabs";

type Tab = "files" | "recent" | "favorites" | "trash" | "storage";
const TABS = [
  ["files", "Archivos"],
  ["recent", "Recientes"],
  ["favorites", "Favoritos"],
  ["trash", "Papelera"],
  ["storage", "Almacenamiento"],
] as const;

export interface V3MyFilesPageProps {
  auth: { agentName: string };
  /** The v3 shell's ask handler: opens the chat with the question pending. */
  onStartChat?: (question?: string) => void;
}

function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function V3MyFilesPage({ auth, onStartChat }: V3MyFilesPageProps) {
  const api = defaultCloudApi();
  const [tab, setTab] = useState<Tab>("files");
  const [preview, setPreview] = useState<FileEntry | null>(null);
  const [editing, setEditing] = useState<FileEntry | null>(null);
  const [dropping, setDropping] = useState(false);
  const [queueOpen, setQueueOpen] = useState(false);
  const { avisa, vista } = useV3Toasts();
  const folder = useFolder("v3", api);
  const trash = useTrash(api);
  const favorites = useFavorites(api);
  const storage = useStorageSummary("v3", api);
  const picker = useRef<HTMLInputElement>(null);
  const here = useRef(folder.path);
  here.current = folder.path;

  const relOf = useCallback(
    (path: string) => (folder.root ? relPath(folder.root, path) : null),
    [folder.root],
  );
  const shownPath = (path: string, isDir: boolean) => {
    const rel = relOf(path);
    return rel === null ? path : miNubePath(rel, isDir);
  };
  const { reload } = folder;
  const { refresh: refreshSummary } = storage;
  const queue = useUploadQueue({
    relOf,
    onUploaded: () => {
      void reload();
      void refreshSummary(true);
    },
    say: (text) => avisa(text),
  });

  const enqueue = useCallback(
    (files: File[]) => {
      if (files.length === 0) return;
      queue.add(files, here.current);
      setQueueOpen(true);
    },
    [queue],
  );

  // Files handed over by the desktop (a drop on the window, the file manager's verb) go to the
  // folder shown at that moment.
  useEffect(
    () =>
      onFileIntent((intent) => {
        if (intent.action !== "attach") return;
        const name = intent.name || "archivo";
        readUploadBase64(intent.path).then(
          (base64) => enqueue([new File([decodeBase64(base64)], name)]),
          (error: unknown) =>
            avisa(
              typeof error === "string" && error
                ? error
                : error instanceof Error && error.message
                  ? error.message
                  : `No pude leer «${name}»`,
              { cls: "mal" },
            ),
        );
      }),
    [enqueue, avisa],
  );
  useEffect(() => {
    const over = (event: Event) =>
      setDropping((event as CustomEvent<{ over?: boolean }>).detail?.over === true);
    window.addEventListener("orb-drag-over", over);
    return () => window.removeEventListener("orb-drag-over", over);
  }, []);

  const closePanels = () => {
    setPreview(null);
    setEditing(null);
  };

  const trashEntry = async (path: string, name: string) => {
    const made = await trash.send(path);
    if (!made) {
      avisa("No pude mandarlo a la papelera", { cls: "mal" });
      return;
    }
    if (preview?.path === path) setPreview(null);
    void reload();
    void refreshSummary(true);
    avisa(`Mandé «${name}» a la papelera`, {
      deshacer: () =>
        trash.restore(made.id).then((ok) => {
          avisa(ok ? `Regresé «${name}»` : "No pude regresarlo; búscalo en la Papelera");
          if (ok) {
            void reload();
            void refreshSummary(true);
          }
        }),
    });
  };

  const download = (path: string, isDir: boolean) => {
    const name = lastSegment(path);
    const finish = isDir ? queue.addDownload(`${name}.zip`) : null;
    if (isDir) setQueueOpen(true);
    void downloadBoxPath(path, {
      isDir,
      report: (report) => {
        if (report.phase === "done") {
          finish?.({ ok: true });
          if (!finish) avisa(`Descargado: ${report.name}`);
        } else if (report.phase === "failed") {
          finish?.({ ok: false, error: report.text });
          if (!finish) avisa(report.text, { cls: "mal" });
        }
      },
    });
  };

  const actions: ItemActions = {
    open: (entry) => {
      if (entry.is_dir) {
        closePanels();
        folder.open(entry.path);
      } else setPreview(entry);
    },
    download: (entry) => download(entry.path, entry.is_dir),
    copyPath: (entry) => {
      const shown = shownPath(entry.path, entry.is_dir);
      void copyText(shown).then((ok) => avisa(ok ? `Copié ${shown}` : "No pude copiar la ruta"));
    },
    toggleFavorite: (entry) =>
      void favorites
        .toggle(entry.path, entry.is_dir)
        .then((on) =>
          avisa(
            on === null
              ? "No se pudo actualizar favoritos"
              : `«${entry.name}» ${on ? "agregado a" : "quitado de"} favoritos`,
          ),
        ),
    isFavorite: favorites.isFavorite,
    rename: async (entry, typed) => {
      const name = typed.trim();
      if (!name || name === entry.name) return null;
      const answer = await api.rename(entry.path, renamedPath(entry.path, name));
      if (!answer.ok) return answer.failure.detail ?? `Error ${answer.failure.status}`;
      void reload();
      return null;
    },
    trash: (entry) => void trashEntry(entry.path, entry.name),
    ask: (entry) => {
      closePanels();
      onStartChat?.(`Resúmeme @${entry.path} `);
    },
    create: async (kind: NewKind, typed: string) => {
      const name = newItemName(typed, kind);
      if (!name) return null;
      if (folder.entries.some((e) => e.name.toLowerCase() === name.toLowerCase())) {
        return `Ya hay «${name}» aquí: ponle otro nombre`;
      }
      const target = joinOwn(folder.path, name);
      const answer = kind === "folder" ? await api.mkdir(target) : await api.write(target, "");
      if (!answer.ok) return answer.failure.detail ?? `Error ${answer.failure.status}`;
      avisa(`Creé «${name}»`);
      void reload();
      if (kind !== "folder") {
        setPreview(null);
        setEditing({
          name,
          path: target,
          is_dir: false,
          size: 0,
          modified: "",
          extension: extensionOf(name),
          readable: true,
        });
      }
      return null;
    },
    upload: () => picker.current?.click(),
    downloadFolder: () => folder.path && download(folder.path, true),
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDropping(false);
    enqueue([...event.dataTransfer.files]);
  };

  const folderLabel = shownPath(folder.path, false);
  return (
    <div
      style={{
        display: "flex",
        height: "100%",
        minHeight: 0,
        color: "var(--tx1)",
        position: "relative",
      }}
      onDragOver={(e) => {
        e.preventDefault();
        setDropping(true);
      }}
      onDragLeave={() => setDropping(false)}
      onDrop={onDrop}
    >
      <main
        style={{
          flex: 1,
          minWidth: 0,
          overflow: "auto",
          padding: 20,
          display: "flex",
          flexDirection: "column",
          gap: 14,
        }}
      >
        <header style={{ display: "flex", alignItems: "center", gap: 16, flexWrap: "wrap" }}>
          <h1 style={{ margin: 0, fontFamily: "var(--fd)" }}>Mi Nube</h1>
          <V3QuotaBar summary={storage.summary} />
          {queue.items.length > 0 && (
            <V3Button
              t={queueSummary(queue.items)}
              tipo="text"
              onClick={() => setQueueOpen((o) => !o)}
            />
          )}
        </header>
        <V3Segmented<Tab> valor={tab} opciones={TABS} onChange={setTab} />
        {tab === "files" && (
          <V3Browser api={api} folder={folder} summary={storage.summary} actions={actions} />
        )}
        {tab === "recent" && (
          <RecentTab
            say={avisa}
            onOpen={(entry) => {
              setTab("files");
              if (entry.is_dir) folder.open(entry.path);
              else {
                folder.open(parentPath(entry.path));
                setPreview({
                  name: entry.name,
                  path: entry.path,
                  is_dir: false,
                  size: 0,
                  modified: entry.last_accessed_at,
                  extension: extensionOf(entry.name),
                  readable: V3_TEXT.has(extensionOf(entry.name)),
                });
              }
            }}
          />
        )}
        {tab === "favorites" && (
          <V3Favorites
            favorites={favorites}
            say={avisa}
            onOpen={(entry) =>
              actions.open({
                name: entry.name,
                path: entry.original_path,
                is_dir: entry.is_dir,
                size: 0,
                modified: "",
                extension: extensionOf(entry.name),
                readable: false,
              })
            }
          />
        )}
        {tab === "trash" && (
          <V3Trash
            trash={trash}
            say={avisa}
            onChanged={() => {
              void reload();
              void refreshSummary(true);
            }}
          />
        )}
        {tab === "storage" && (
          <V3Storage
            storage={storage}
            onTrash={(file) => void trashEntry(file.path, file.name)}
            onDownload={(file) => download(file.path, false)}
            onCopy={(file) =>
              actions.copyPath({
                name: file.name,
                path: file.path,
                is_dir: false,
                size: file.size_bytes,
                modified: file.modified,
                extension: extensionOf(file.name),
                readable: false,
              })
            }
          />
        )}
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          aria-label="Elegir archivos"
          onChange={(e) => {
            enqueue([...(e.target.files ?? [])]);
            e.target.value = "";
          }}
        />
      </main>
      {editing ? (
        <V3NoteEditor
          api={api}
          entry={editing}
          onClose={() => {
            setEditing(null);
            void reload();
          }}
        />
      ) : preview ? (
        <V3Preview
          api={api}
          entry={preview}
          root={folder.root}
          agentName={auth.agentName}
          onEdit={() => setEditing(preview)}
          onAsk={() => actions.ask(preview)}
          onClose={() => setPreview(null)}
        />
      ) : null}
      {queueOpen && queue.items.length > 0 && (
        <aside
          aria-label="Transferencias"
          className="cf-card"
          style={{
            position: "absolute",
            right: 16,
            bottom: 16,
            width: 340,
            padding: 12,
            zIndex: 30,
          }}
        >
          <div style={{ display: "flex", justifyContent: "space-between", alignItems: "center" }}>
            <strong>{queueSummary(queue.items)}</strong>
            <V3Button
              t="Cerrar"
              tipo="text"
              onClick={() => {
                queue.clear();
                setQueueOpen(false);
              }}
            />
          </div>
          <ul style={{ listStyle: "none", padding: 0, margin: 0 }}>
            {queue.items.map((item) => (
              <li key={item.id} className="cf-row" style={{ gap: 8 }}>
                <span style={{ flex: 1, minWidth: 0 }}>
                  <span style={{ display: "block", overflow: "hidden", textOverflow: "ellipsis" }}>
                    {item.name}
                  </span>
                  <span style={{ display: "block", fontSize: 12, color: "var(--tx3)" }}>
                    {itemLine(item)}
                  </span>
                </span>
                {item.kind === "upload" &&
                  (item.state === "queued" || item.state === "sending") && (
                    <V3Button t="Cancelar" tipo="text" onClick={() => queue.cancel(item.id)} />
                  )}
                {(item.state === "done" || item.state === "failed") && (
                  <V3Button t="Quitar" tipo="text" onClick={() => queue.remove(item.id)} />
                )}
              </li>
            ))}
          </ul>
        </aside>
      )}
      {dropping && (
        <div
          role="status"
          style={{
            position: "absolute",
            inset: 0,
            display: "flex",
            flexDirection: "column",
            alignItems: "center",
            justifyContent: "center",
            background: "var(--velo)",
            zIndex: 40,
            pointerEvents: "none",
          }}
        >
          <strong>Suelta para guardarlo en {folderLabel}</strong>
          <span>Hasta 150 MB por archivo.</span>
        </div>
      )}
      {vista}
    </div>
  );
}

// The recents load when their tab is shown.
function RecentTab(props: {
  say: (text: string) => void;
  onOpen: Parameters<typeof V3Recents>[0]["onOpen"];
}) {
  const recents = useRecentFiles(defaultCloudApi());
  return <V3Recents recents={recents} {...props} />;
}
