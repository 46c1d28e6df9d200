// The classic page's other four sections: recents, favourites, trash and storage.
import { useState } from "react";
import { firstClickOnly, useBoxQuery, VirtualList } from "../../../shell/kit";
import type { FileEntry } from "../../entries";
import { downloadBoxPath } from "../../download";
import { extensionOf } from "../../paths";
import {
  CATEGORY_LABELS,
  daysLeft,
  RECENT_ACTION_LABELS,
  type Category,
  type RecentAction,
  type StorageFile,
  type TrashTreeEntry,
} from "../../records";
import { classicSize } from "../../sizes";
import type { UseFavorites } from "../../useFavorites";
import type { RecentFilter, UseRecentFiles } from "../../useRecentFiles";
import type { UseStorageSummary } from "../../useStorageSummary";
import type { DeepSearch, UseTrash } from "../../useTrash";
import { copyText } from "../shared";
import { STORAGE_TOAST_MS, type ClassicToast } from "./useClassicToast";

const button =
  "rounded-vel-sm border border-vel-border px-2 py-1 text-sm hover:bg-vel-surface-hover disabled:opacity-40";
const row = "flex items-center gap-2 rounded-vel-sm px-2 py-1 text-sm hover:bg-vel-surface-hover";

const asEntry = (path: string, name: string, isDir: boolean, size = 0): FileEntry => ({
  path,
  name,
  is_dir: isDir,
  size,
  modified: "",
  extension: isDir ? "" : extensionOf(name),
  readable: true,
});

const RECENT_FILTERS: [RecentFilter, string][] = [
  ["all", "Todos"],
  ["view", "Vistos"],
  ["edit", "Editados"],
  ["upload", "Subidos"],
  ["create", "Creados"],
];

export function ClassicRecents({
  recents,
  toast,
  onPreview,
}: {
  recents: UseRecentFiles;
  toast: ClassicToast;
  onPreview(entry: FileEntry): void;
}) {
  return (
    <section aria-label="Recientes" className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2">
        {RECENT_FILTERS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={button}
            aria-pressed={recents.filter === id}
            onClick={() => recents.setFilter(id)}
          >
            {label}
          </button>
        ))}
        <button
          type="button"
          className={button}
          onClick={() => recents.setIncludeDirs(!recents.includeDirs)}
        >
          {recents.includeDirs ? "Con carpetas" : "Solo archivos"}
        </button>
        <input
          aria-label="Buscar en recientes"
          placeholder="Buscar"
          className="rounded-vel-sm border border-vel-border bg-vel-surface px-2 py-1 text-sm"
          value={recents.query}
          onChange={(e) => recents.setQuery(e.target.value)}
        />
        <button
          type="button"
          className={button}
          onClick={() =>
            void recents
              .clearAll()
              .then((deleted) =>
                toast.show(
                  deleted === null
                    ? "No se pudo limpiar el historial"
                    : deleted > 0
                      ? `Historial limpiado · ${deleted} elemento(s)`
                      : "No hay nada que limpiar",
                ),
              )
          }
        >
          Limpiar historial
        </button>
      </div>
      <p className="text-xs text-vel-text-secondary">{recents.total} en total</p>
      <VirtualList
        aria-label="Archivos recientes"
        items={recents.entries}
        itemKey={(entry) => entry.path}
        estimateSize={40}
      >
        {(entry, place) => (
          <li key={place.key} {...place.props} className={row}>
            <button
              type="button"
              className="min-w-0 flex-1 truncate text-left"
              onClick={() =>
                entry.is_dir
                  ? void copyText(entry.path).then(() =>
                      toast.show("Ruta copiada — ábrela en Explorador"),
                    )
                  : onPreview(asEntry(entry.path, entry.name, false))
              }
            >
              {entry.name}
            </button>
            <span className="text-xs text-vel-text-secondary">
              {RECENT_ACTION_LABELS[entry.last_action as RecentAction] ?? entry.last_action}
            </span>
            <button
              type="button"
              aria-label={`Quitar ${entry.name} de recientes`}
              className="px-1"
              onClick={() =>
                void recents
                  .removeOne(entry.path)
                  .then((ok) => !ok && toast.show("No se pudo quitar"))
              }
            >
              ×
            </button>
          </li>
        )}
      </VirtualList>
    </section>
  );
}

export function ClassicFavorites({
  favorites,
  toast,
  onOpen,
}: {
  favorites: UseFavorites;
  toast: ClassicToast;
  onOpen(entry: FileEntry): void;
}) {
  return (
    <section aria-label="Favoritos">
      {favorites.entries.length === 0 && (
        <p className="text-sm text-vel-text-secondary">Sin favoritos todavía.</p>
      )}
      <VirtualList
        aria-label="Archivos favoritos"
        items={favorites.entries}
        itemKey={(entry) => entry.original_path}
        estimateSize={40}
      >
        {(entry, place) => (
          <li key={place.key} {...place.props} className={row}>
            <button
              type="button"
              className="min-w-0 flex-1 truncate text-left"
              onClick={firstClickOnly(() =>
                onOpen(asEntry(entry.original_path, entry.name, entry.is_dir)),
              )}
            >
              {entry.name}
            </button>
            <button
              type="button"
              className={button}
              onClick={() =>
                void favorites
                  .remove(entry.original_path)
                  .then((ok) =>
                    toast.show(
                      ok
                        ? `"${entry.name}" quitado de favoritos`
                        : "No se pudo actualizar favoritos",
                    ),
                  )
              }
            >
              Quitar
            </button>
          </li>
        )}
      </VirtualList>
    </section>
  );
}

function withoutKey<T>(all: Record<string, T>, key: string): Record<string, T> {
  return Object.fromEntries(Object.entries(all).filter(([k]) => k !== key));
}

const shareColour = (percent: number) =>
  percent > 85 ? "bg-red-500" : percent > 60 ? "bg-amber-500" : "bg-vel-blue";

export function ClassicTrash({
  trash,
  toast,
  now = Date.now,
}: {
  trash: UseTrash;
  toast: ClassicToast;
  now?: () => number;
}) {
  const [open, setOpen] = useState<Record<string, TrashTreeEntry[]>>({});
  const { quota } = trash;
  const share =
    quota.limit_bytes > 0 ? Math.round((quota.used_bytes / quota.limit_bytes) * 100) : 0;

  // A search that finds nothing at the top of the trash looks inside its folders.
  const searching = !trash.loading && trash.entries.length === 0 && trash.query.trim().length >= 2;
  const deepRead = useBoxQuery<DeepSearch | null>({
    key: ["files", "trash", "deep", trash.query.trim()],
    read: () => trash.deepSearch(trash.query),
    enabled: searching,
    // Asked once per text while the trash shows it; a restore from it asks again.
    staleTime: Infinity,
    // The next text's answer replaces the one shown when it lands.
    keepPrevious: true,
  });
  const deep = searching ? (deepRead.data ?? null) : null;

  const toggle = async (id: string) => {
    if (open[id]) {
      setOpen((all) => withoutKey(all, id));
      return;
    }
    const tree = await trash.listTree(id);
    if (tree) setOpen((all) => ({ ...all, [id]: tree }));
  };

  return (
    <section aria-label="Papelera" className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <span>
          {quota.count} elemento(s) · {classicSize(quota.used_bytes)} · Auto-limpieza{" "}
          {quota.retention_days} días
        </span>
        <span
          className="h-2 w-32 overflow-hidden rounded bg-vel-surface-3"
          aria-label={`Usado ${share}%`}
        >
          <span
            className={`block h-full ${shareColour(share)}`}
            style={{ width: `${Math.min(100, share)}%` }}
          />
        </span>
        <input
          aria-label="Buscar en la papelera"
          placeholder="Buscar"
          className="rounded-vel-sm border border-vel-border bg-vel-surface px-2 py-1"
          value={trash.query}
          onChange={(e) => trash.setQuery(e.target.value)}
        />
        {(
          [
            [null, "Todos"],
            ["file", "Archivos"],
            ["dir", "Carpetas"],
          ] as const
        ).map(([kind, label]) => (
          <button
            key={label}
            type="button"
            className={button}
            aria-pressed={trash.kind === kind}
            onClick={() => trash.setKind(kind)}
          >
            {label}
          </button>
        ))}
        <button
          type="button"
          className={button}
          disabled={trash.entries.length === 0}
          onClick={() =>
            void trash
              .empty()
              .then((freed) =>
                toast.show(
                  freed === null
                    ? "No se pudo vaciar la papelera"
                    : `Papelera vaciada · ${classicSize(freed)} liberado`,
                ),
              )
          }
        >
          Vaciar papelera
        </button>
      </div>
      {trash.error && <p className="text-sm text-vel-danger">{trash.error}</p>}
      <VirtualList
        aria-label="Elementos en la papelera"
        items={trash.entries}
        itemKey={(entry) => entry.id}
        estimateSize={40}
      >
        {(entry, place) => (
          <li key={place.key} {...place.props} className="flex flex-col">
            <div className={row}>
              {entry.is_dir ? (
                <button
                  type="button"
                  className="min-w-0 flex-1 truncate text-left"
                  onClick={() => void toggle(entry.id)}
                >
                  📁 {entry.name}
                </button>
              ) : (
                <span className="min-w-0 flex-1 truncate">{entry.name}</span>
              )}
              <span className="text-xs text-vel-text-secondary">
                {classicSize(entry.size_bytes)} · eliminado {entry.deleted_at.slice(0, 10)} ·{" "}
                {daysLeft(entry.expires_at, now())} días
              </span>
              <button
                type="button"
                className={button}
                onClick={() =>
                  void trash
                    .restore(entry.id)
                    .then((ok) =>
                      toast.show(ok ? `"${entry.name}" restaurado` : "No se pudo restaurar"),
                    )
                }
              >
                Restaurar
              </button>
              <button
                type="button"
                className={button}
                onClick={() =>
                  void trash
                    .purge(entry.id)
                    .then((ok) => !ok && toast.show("No se pudo eliminar definitivamente"))
                }
              >
                Eliminar
              </button>
            </div>
            {open[entry.id]?.map((inner) => (
              <div key={inner.relative_path} className={`${row} pl-8`}>
                <span className="min-w-0 flex-1 truncate">{inner.relative_path}</span>
                <button
                  type="button"
                  className={button}
                  onClick={() =>
                    void trash.restorePartial(entry.id, inner.relative_path).then(async (gone) => {
                      if (gone === null) toast.show("No se pudo restaurar");
                      else {
                        toast.show(`"${inner.name}" restaurado`);
                        const tree = gone ? null : await trash.listTree(entry.id);
                        setOpen((all) =>
                          tree ? { ...all, [entry.id]: tree } : withoutKey(all, entry.id),
                        );
                      }
                    })
                  }
                >
                  Restaurar
                </button>
              </div>
            ))}
          </li>
        )}
      </VirtualList>
      {deep && (
        <div>
          <h3 className="text-sm font-semibold">Encontrado dentro de carpetas</h3>
          {deep.truncated && (
            <p className="text-xs text-vel-text-secondary">
              Resultados truncados — refina tu búsqueda
            </p>
          )}
          <ul>
            {deep.nested.map((hit) => (
              <li key={`${hit.parent_trash_id}/${hit.relative_path}`} className={row}>
                <span className="min-w-0 flex-1 truncate">
                  {hit.parent_name}/{hit.relative_path}
                </span>
                <button
                  type="button"
                  className={button}
                  onClick={() =>
                    void trash
                      .restorePartial(hit.parent_trash_id, hit.relative_path)
                      .then((gone) => {
                        toast.show(
                          gone === null ? "No se pudo restaurar" : `"${hit.name}" restaurado`,
                        );
                        // What came back leaves the folders' results.
                        if (gone !== null) void deepRead.refetch();
                      })
                  }
                >
                  Restaurar
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

export function ClassicStorage({
  storage,
  trash,
  toast,
}: {
  storage: UseStorageSummary;
  trash: UseTrash;
  toast: ClassicToast;
}) {
  const { summary } = storage;
  const say = (text: string) => toast.show(text, { ms: STORAGE_TOAST_MS });
  const fileRow = (file: StorageFile) => (
    <li key={file.path} className={row}>
      <span className="min-w-0 flex-1 truncate">{file.name}</span>
      <span className="text-xs text-vel-text-secondary">{classicSize(file.size_bytes)}</span>
      <button
        type="button"
        className={button}
        onClick={() =>
          void downloadBoxPath(file.path, {
            isDir: false,
            report: (r) =>
              r.phase === "done"
                ? say(`Descargado: ${r.name}`)
                : r.phase === "failed" && say(r.text),
          })
        }
      >
        Descargar
      </button>
      <button
        type="button"
        className={button}
        onClick={() =>
          void copyText(file.path).then((ok) => say(ok ? "Ruta copiada" : "No se pudo copiar"))
        }
      >
        Copiar ruta
      </button>
      <button
        type="button"
        className={button}
        onClick={() =>
          void trash.send(file.path).then((made) => {
            say(made ? `"${file.name}" enviado a la papelera` : "No se pudo mover a la papelera");
            if (made) void storage.refresh(true);
          })
        }
      >
        Mover a la papelera
      </button>
    </li>
  );
  if (!summary) {
    return (
      <section aria-label="Almacenamiento">
        <p className="text-sm">{storage.loading ? "Calculando…" : (storage.error ?? "")}</p>
        {!storage.loading && (
          <button type="button" className={button} onClick={() => void storage.refresh(false)}>
            Reintentar
          </button>
        )}
      </section>
    );
  }
  const q = summary.quota;
  const percent = Math.round(q.percent_used);
  return (
    <section aria-label="Almacenamiento" className="flex flex-col gap-3 text-sm">
      <div className="flex items-center gap-3">
        <strong>
          {classicSize(q.used_bytes)} de {classicSize(q.quota_bytes)}
        </strong>
        <span>
          {classicSize(q.free_bytes)} libres · {percent}%
        </span>
        <span>{q.use_case}</span>
        <button
          type="button"
          className={button}
          disabled={storage.refreshing}
          onClick={() => void storage.refresh(true)}
        >
          Recalcular ahora
        </button>
      </div>
      <span className="h-2 w-full overflow-hidden rounded bg-vel-surface-3">
        <span
          className={`block h-full ${shareColour(percent)}`}
          style={{ width: `${Math.min(100, percent)}%` }}
        />
      </span>
      <p className="text-xs text-vel-text-secondary">
        Calculado {summary.computed_at.replace("T", " ").slice(0, 16)}
        {summary.from_cache ? " (caché)" : ""} · {summary.walked_ms} ms
      </p>
      <ul aria-label="Por categoría">
        {(Object.keys(CATEGORY_LABELS) as Category[]).map((key) => (
          <li key={key} className={row}>
            <span className="flex-1">{CATEGORY_LABELS[key]}</span>
            <span>
              {summary.by_category[key].count} · {classicSize(summary.by_category[key].size_bytes)}
            </span>
          </li>
        ))}
      </ul>
      <h3 className="font-semibold">Los más pesados</h3>
      <ul>{summary.top_files.map(fileRow)}</ul>
      <h3 className="font-semibold">
        Sin tocar en mucho tiempo <span className="text-xs text-vel-text-secondary">≥ 90 días</span>
      </h3>
      <ul>{summary.stale_files.map(fileRow)}</ul>
    </section>
  );
}
