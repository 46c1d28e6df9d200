// The v3 page's other tabs: recents, favourites, trash and storage.
import { useEffect, useState } from "react";
import { VirtualList } from "../../../shell/kit";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Row,
  V3Segmented,
  V3Switch,
} from "../../../shell/v3kit";
import {
  daysLeft,
  RECENT_ACTION_LABELS,
  type RecentAction,
  type RecentEntry,
  type StorageFile,
  type StorageSummary,
  type FavoriteEntry,
} from "../../records";
import { v3Size } from "../../sizes";
import type { RecentFilter, UseRecentFiles } from "../../useRecentFiles";
import type { UseFavorites } from "../../useFavorites";
import type { UseStorageSummary } from "../../useStorageSummary";
import type { TrashKind, UseTrash } from "../../useTrash";

type Say = (text: string, options?: { deshacer?: () => unknown }) => void;

/** A card row's height before it is drawn: a name over one line of detail. */
const ROW_PX = 49;

const RECENT_FILTERS = [
  ["all", "Todo"],
  ["view", "Vistos"],
  ["edit", "Editados"],
  ["upload", "Subidos"],
  ["create", "Creados"],
] as const;

export function V3Recents({
  recents,
  say,
  onOpen,
}: {
  recents: UseRecentFiles;
  say: Say;
  onOpen(entry: RecentEntry): void;
}) {
  return (
    <V3Card h="Recientes" hint={`${recents.total} en total`}>
      <div
        style={{
          display: "flex",
          gap: 8,
          flexWrap: "wrap",
          alignItems: "center",
          padding: "0 0 8px",
        }}
      >
        <V3Segmented<RecentFilter>
          valor={recents.filter}
          opciones={RECENT_FILTERS}
          onChange={recents.setFilter}
        />
        <V3Switch
          on={recents.includeDirs}
          t="Incluir carpetas"
          onClick={() => recents.setIncludeDirs(!recents.includeDirs)}
        />
        <input
          aria-label="Buscar en recientes"
          placeholder="Buscar"
          className="cf-input"
          value={recents.query}
          onChange={(e) => recents.setQuery(e.target.value)}
        />
        <V3Button
          t="Vaciar historial"
          tipo="text"
          onClick={() =>
            void recents
              .clearAll()
              .then((n) =>
                say(n === null ? "No pude vaciar el historial" : "Vacié tu historial de recientes"),
              )
          }
        />
      </div>
      <VirtualList
        as="div"
        role="list"
        items={recents.entries}
        itemKey={(entry) => entry.path}
        estimateSize={ROW_PX}
      >
        {(entry, place) => (
          <div key={place.key} {...place.props} role="listitem">
            <V3Row
              t={entry.name}
              d={RECENT_ACTION_LABELS[entry.last_action as RecentAction] ?? entry.last_action}
            >
              <V3Button t="Abrir" onClick={() => onOpen(entry)} />
              <V3Button t="Quitar" tipo="text" onClick={() => void recents.removeOne(entry.path)} />
            </V3Row>
          </div>
        )}
      </VirtualList>
    </V3Card>
  );
}

export function V3Favorites({
  favorites,
  say,
  onOpen,
}: {
  favorites: UseFavorites;
  say: Say;
  onOpen(entry: FavoriteEntry): void;
}) {
  return (
    <V3Card h="Favoritos">
      {favorites.entries.length === 0 && <V3Row t="Nada marcado todavía" />}
      <VirtualList
        as="div"
        role="list"
        items={favorites.entries}
        itemKey={(entry) => entry.original_path}
        estimateSize={ROW_PX}
      >
        {(entry, place) => (
          <div key={place.key} {...place.props} role="listitem">
            <V3Row t={entry.name} d={entry.is_dir ? "Carpeta" : undefined}>
              <V3Button t="Abrir" onClick={() => onOpen(entry)} />
              <V3Button
                t="Quitar"
                tipo="text"
                onClick={() =>
                  void favorites.remove(entry.original_path).then((ok) =>
                    ok
                      ? say(`Quité «${entry.name}» de favoritos`, {
                          deshacer: () => favorites.add(entry.original_path, entry.is_dir),
                        })
                      : say("No pude quitarlo"),
                  )
                }
              />
            </V3Row>
          </div>
        )}
      </VirtualList>
    </V3Card>
  );
}

const leaves = (days: number) => (days === 0 ? "Se va hoy" : `Se va en ${days} día(s)`);

export function V3Trash({
  trash,
  say,
  onChanged,
  now = Date.now,
}: {
  trash: UseTrash;
  say: Say;
  onChanged(): void;
  now?: () => number;
}) {
  const [selected, setSelected] = useState<Set<string>>(new Set());
  useEffect(
    () =>
      setSelected(
        (all) => new Set([...all].filter((id) => trash.entries.some((e) => e.id === id))),
      ),
    [trash.entries],
  );

  const each = async (act: (id: string) => Promise<boolean>, verb: string) => {
    const ids = [...selected];
    let done = 0;
    // One after the other, so a refusal leaves the rest where they are.
    for (const id of ids) if (await act(id)) done += 1;
    setSelected(new Set());
    onChanged();
    say(
      done === ids.length
        ? `${verb} ${done} de ${ids.length}`
        : `${verb} ${done} de ${ids.length}; los demás siguen aquí`,
    );
  };

  return (
    <V3Card
      h="Papelera"
      hint={`${trash.quota.count} · ${v3Size(trash.quota.used_bytes)} · Auto-limpieza ${trash.quota.retention_days} días`}
    >
      <div style={{ display: "flex", gap: 8, flexWrap: "wrap", padding: "0 0 8px" }}>
        <input
          aria-label="Buscar en la papelera"
          placeholder="Buscar"
          className="cf-input"
          value={trash.query}
          onChange={(e) => trash.setQuery(e.target.value)}
        />
        <V3Segmented<"all" | "file" | "dir">
          valor={trash.kind ?? "all"}
          opciones={[
            ["all", "Todo"],
            ["file", "Archivos"],
            ["dir", "Carpetas"],
          ]}
          onChange={(value) => trash.setKind(value === "all" ? null : (value as TrashKind))}
        />
        <V3Button
          t="Regresar selección"
          disabled={selected.size === 0}
          onClick={() => void each(trash.restore, "Regresé")}
        />
        <V3Button
          t="Borrar selección"
          tipo="danger"
          disabled={selected.size === 0}
          onClick={() => void each(trash.purge, "Borré")}
        />
        <V3Button
          t="Vaciar"
          tipo="danger"
          disabled={trash.entries.length === 0}
          onClick={() =>
            void trash
              .empty()
              .then((freed) =>
                say(
                  freed === null
                    ? "No se pudo vaciar la papelera"
                    : `La papelera quedó vacía (liberé ${v3Size(freed)})`,
                ),
              )
          }
        />
      </div>
      {trash.error && <V3ErrorRow t={trash.error} onReintentar={() => void trash.refresh()} />}
      <VirtualList
        as="div"
        role="list"
        items={trash.entries}
        itemKey={(entry) => entry.id}
        estimateSize={ROW_PX}
      >
        {(entry, place) => (
          <div key={place.key} {...place.props} role="listitem">
            <V3Row
              t={entry.name}
              d={`${v3Size(entry.size_bytes)} · ${leaves(daysLeft(entry.expires_at, now()))}`}
            >
              <input
                type="checkbox"
                aria-label={`Elegir ${entry.name}`}
                checked={selected.has(entry.id)}
                onChange={() =>
                  setSelected((all) => {
                    const next = new Set(all);
                    if (!next.delete(entry.id)) next.add(entry.id);
                    return next;
                  })
                }
              />
              <V3Button
                t="Regresar"
                onClick={() =>
                  void trash.restore(entry.id).then((ok) => {
                    say(ok ? `Regresé «${entry.name}»` : "No se pudo restaurar");
                    if (ok) onChanged();
                  })
                }
              />
            </V3Row>
          </div>
        )}
      </VirtualList>
    </V3Card>
  );
}

export const barTone = (percent: number) =>
  percent >= 95 ? "mal" : percent >= 80 ? "atento" : "ok";

/** The header's quota bar. */
export function V3QuotaBar({ summary }: { summary: StorageSummary | null }) {
  if (!summary) return null;
  const { quota } = summary;
  const percent =
    quota.quota_bytes > 0 ? Math.round((quota.used_bytes / quota.quota_bytes) * 100) : 0;
  const tone = barTone(percent);
  return (
    <div
      aria-label="Espacio usado"
      style={{ display: "flex", flexDirection: "column", gap: 4, minWidth: 200 }}
    >
      <span style={{ height: 6, borderRadius: 3, background: "var(--pozo)", overflow: "hidden" }}>
        <span
          data-tone={tone}
          style={{
            display: "block",
            height: "100%",
            width: `${Math.min(100, percent)}%`,
            background: tone === "mal" ? "#d64545" : tone === "atento" ? "#d9912b" : "var(--o1)",
          }}
        />
      </span>
      <span style={{ fontSize: 12, color: "var(--tx3)" }}>
        {quota.free_bytes > 0 ? `Te quedan ${v3Size(quota.free_bytes)}` : "Tu nube está llena"}
      </span>
    </div>
  );
}

const GROUPS = [
  ["Videos y audio", ["media"]],
  ["Imágenes", ["images"]],
  ["Documentos", ["documents"]],
  ["Otros", ["code", "archives", "other"]],
] as const;

export function V3Storage({
  storage,
  onTrash,
  onDownload,
  onCopy,
}: {
  storage: UseStorageSummary;
  onTrash(file: StorageFile): void;
  onDownload(file: StorageFile): void;
  onCopy(file: StorageFile): void;
}) {
  const { summary } = storage;
  if (storage.loading) return <V3Loading />;
  if (!summary) {
    return (
      <V3Card
        h="No pude medir tu espacio"
        hint="Tu caja tardó demasiado en contestar. Tus archivos no se movieron."
      >
        <V3Button t="Reintentar" onClick={() => void storage.refresh(false)} />
      </V3Card>
    );
  }
  const quota = summary.quota.quota_bytes;
  const stale = summary.stale_files;
  const fileRow = (file: StorageFile) => (
    <V3Row key={file.path} t={file.name} d={v3Size(file.size_bytes)}>
      <V3Button t="Descargar" tipo="text" onClick={() => onDownload(file)} />
      <V3Button t="Copiar ruta" tipo="text" onClick={() => onCopy(file)} />
      <V3Button t="Mover a la papelera" tipo="danger" onClick={() => onTrash(file)} />
    </V3Row>
  );
  return (
    <>
      <V3Card
        h="Almacenamiento"
        hint={`Tu espacio en la nube es de ${v3Size(quota)}. La papelera no cuenta; el disco de la caja es aparte.`}
      >
        {GROUPS.map(([label, keys]) => {
          const bytes = keys.reduce((sum, key) => sum + summary.by_category[key].size_bytes, 0);
          if (bytes === 0) return null;
          const share = quota > 0 ? (bytes / quota) * 100 : 0;
          return (
            <V3Row
              key={label}
              t={label}
              d={`${v3Size(bytes)} · ${share < 1 ? share.toFixed(1) : Math.round(share)}%`}
            >
              <span
                style={{
                  width: 120,
                  height: 6,
                  background: "var(--pozo)",
                  borderRadius: 3,
                  overflow: "hidden",
                  display: "inline-block",
                }}
              >
                <span
                  style={{
                    display: "block",
                    height: "100%",
                    width: `${Math.max(1, Math.min(100, share))}%`,
                    background: "var(--o1)",
                  }}
                />
              </span>
            </V3Row>
          );
        })}
        <V3Button
          t="Recalcular ahora"
          disabled={storage.refreshing}
          onClick={() => void storage.refresh(true)}
        />
      </V3Card>
      <V3Card h="Los más pesados">{summary.top_files.slice(0, 5).map(fileRow)}</V3Card>
      {stale.length > 0 && (
        <V3Card
          h="Sin tocar en más de 90 días"
          hint={`${stale.length} · ${v3Size(stale.reduce((s, f) => s + f.size_bytes, 0))}`}
        >
          {stale.slice(0, 4).map(fileRow)}
        </V3Card>
      )}
    </>
  );
}
