// The v3 "Archivos" tab: "Mi Nube" and its fixed folders as tiles, the folder's listing with a
// local filter and three sorts, pictures in a grid of their own, "Nuevo", renaming in place and
// the actions of each item.
import { useMemo, useState } from "react";
import { firstClickOnly, VirtualList, type VirtualItem } from "../../../shell/kit";
import { V3Button, V3Explain, V3Segmented } from "../../../shell/v3kit";
import type { CloudApi } from "../../cloudApi";
import type { FileEntry } from "../../entries";
import { V3_IMAGES } from "../../kinds";
import { filterByName, sortV3, type V3SortKey } from "../../listing";
import { FIXED_FOLDERS, fixedLabel, relPath, samePath } from "../../paths";
import type { StorageSummary } from "../../records";
import { v3Size } from "../../sizes";
import type { UseFolder } from "../../useFolder";
import { ActionMenu, Thumb } from "../shared";
import { V3FileRow } from "./V3FileRow";

export const FIXED_EXPLAINER =
  "Estas carpetas son fijas: Velmora ordena ahí lo que llega. Dentro de ellas organizas como quieras.";
export const NAME_SEPARATORS_TEXT = "El nombre no puede llevar / ni \\";

export type NewKind = "folder" | "note" | "text";
export const NEW_KINDS: [NewKind, string, string, string][] = [
  ["folder", "Carpeta", "Carpeta nueva", ""],
  ["note", "Nota", "Nota sin título", ".md"],
  ["text", "Texto sin formato", "Texto sin título", ".txt"],
];

/** The name a new item gets: separators become hyphens, the kind's extension goes after it. */
export function newItemName(typed: string, kind: NewKind): string {
  const [, , , ext] = NEW_KINDS.find(([k]) => k === kind) ?? NEW_KINDS[0];
  const base = typed.trim().replace(/[\\/]/g, "-");
  return base.toLowerCase().endsWith(ext) || !ext ? base : `${base}${ext}`;
}

/** The size line under a fixed folder's tile. */
export function fixedFolderLine(name: string, bytes: number | undefined): string {
  if (name === "inbox") return bytes ? `Lo que te mandan · ${v3Size(bytes)}` : "nada en espera";
  return bytes ? v3Size(bytes) : "Vacía";
}

export interface Renaming {
  path: string;
  name: string;
  error: string | null;
}

export interface ItemActions {
  open(entry: FileEntry): void;
  download(entry: FileEntry): void;
  copyPath(entry: FileEntry): void;
  toggleFavorite(entry: FileEntry): void;
  isFavorite(path: string): boolean;
  rename(entry: FileEntry, name: string): Promise<string | null>;
  trash(entry: FileEntry): void;
  ask(entry: FileEntry): void;
  create(kind: NewKind, name: string): Promise<string | null>;
  upload(): void;
  downloadFolder(): void;
}

const SORTS = [
  ["name", "Nombre"],
  ["modified", "Recientes"],
  ["size", "Tamaño"],
] as const;

const tile: React.CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 4,
  padding: 12,
  borderRadius: 12,
  background: "var(--hoja)",
  border: "1px solid var(--tx4)",
  textAlign: "left",
  color: "var(--tx1)",
  cursor: "pointer",
};

export function V3Browser({
  api,
  folder,
  summary,
  actions,
}: {
  api: CloudApi;
  folder: UseFolder;
  summary: StorageSummary | null;
  actions: ItemActions;
}) {
  const [filter, setFilter] = useState("");
  const [sort, setSort] = useState<V3SortKey>("name");
  const [making, setMaking] = useState<{
    kind: NewKind;
    name: string;
    error: string | null;
  } | null>(null);
  const [renaming, setRenaming] = useState<Renaming | null>(null);

  const atCloudRoot = folder.root !== "" && samePath(folder.path, folder.root);
  const rel = folder.root ? relPath(folder.root, folder.path) : null;
  const inImages = rel === "images" || rel?.startsWith("images/") === true;
  const shown = useMemo(
    () => sortV3(filterByName(folder.entries, filter), sort),
    [folder.entries, filter, sort],
  );
  const fixed = atCloudRoot ? shown.filter((e) => e.is_dir && fixedLabel(e.name)) : [];
  const isPicture = (e: FileEntry) => inImages && !e.is_dir && V3_IMAGES.has(e.extension);
  const fixedPaths = new Set(fixed.map((e) => e.path));
  const rest = fixed.length === 0 ? shown : shown.filter((e) => !fixedPaths.has(e.path));
  const pictures = inImages ? rest.filter(isPicture) : [];
  const rows = inImages ? rest.filter((e) => !isPicture(e)) : rest;

  const crumbs = useMemo(() => {
    const names = (rel ?? "").split("/").filter(Boolean);
    const sep = folder.root.includes("\\") ? "\\" : "/";
    const out = [{ label: "Mi Nube", path: folder.root }];
    let at = folder.root;
    names.forEach((name, i) => {
      at = at.endsWith(sep) ? `${at}${name}` : `${at}${sep}${name}`;
      out.push({ label: i === 0 ? (fixedLabel(name) ?? name) : name, path: at });
    });
    return out;
  }, [rel, folder.root]);

  const submitNew = async () => {
    if (!making) return;
    const error = await actions.create(making.kind, making.name);
    if (error) setMaking({ ...making, error });
    else setMaking(null);
  };
  const submitRename = async (entry: FileEntry) => {
    if (!renaming) return;
    if (/[\\/]/.test(renaming.name)) {
      setRenaming({ ...renaming, error: NAME_SEPARATORS_TEXT });
      return;
    }
    const error = await actions.rename(entry, renaming.name);
    if (error) setRenaming({ ...renaming, error });
    else setRenaming(null);
  };

  const item = (entry: FileEntry, place: VirtualItem) => (
    <V3FileRow
      key={place.key}
      place={place}
      entry={entry}
      api={api}
      root={folder.root}
      favorite={actions.isFavorite(entry.path)}
      actions={actions}
      renaming={renaming?.path === entry.path ? renaming : null}
      setRenaming={setRenaming}
      submitRename={submitRename}
    />
  );

  return (
    <section aria-label="Archivos" style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <nav
        aria-label="Ruta"
        style={{ display: "flex", gap: 6, flexWrap: "wrap", alignItems: "center" }}
      >
        {crumbs.map((crumb, i) => (
          <span key={crumb.path} style={{ display: "flex", gap: 6 }}>
            {i > 0 && <span aria-hidden>›</span>}
            <button
              type="button"
              onClick={() => folder.open(crumb.path)}
              style={{
                background: "none",
                border: 0,
                color: "var(--tx1)",
                cursor: "pointer",
                fontWeight: i === crumbs.length - 1 ? 600 : 400,
              }}
            >
              {crumb.label}
            </button>
          </span>
        ))}
      </nav>
      <div style={{ display: "flex", gap: 8, flexWrap: "wrap", alignItems: "center" }}>
        <V3Button t="Subir un nivel" disabled={folder.atRoot} onClick={folder.up} />
        <input
          aria-label="Filtrar aquí"
          placeholder="Filtrar aquí"
          className="cf-input"
          style={{ flex: 1, minWidth: 160 }}
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
        />
        <V3Segmented<V3SortKey> valor={sort} opciones={SORTS} onChange={setSort} />
        <ActionMenu
          label="Nuevo"
          text="Nuevo"
          className="cf-btn"
          menuClassName="cf-card"
          menuStyle={{
            display: "flex",
            flexDirection: "column",
            padding: 6,
            left: 0,
            right: "auto",
          }}
        >
          {NEW_KINDS.map(([kind, label, initial]) => (
            <V3Button
              key={kind}
              tipo="text"
              t={label}
              onClick={() => setMaking({ kind, name: initial, error: null })}
            />
          ))}
        </ActionMenu>
        <V3Button t="Subir archivos" tipo="primary" onClick={actions.upload} />
        <V3Button t="Descargar carpeta" onClick={actions.downloadFolder} />
      </div>
      {making && (
        <div
          className="cf-card"
          style={{ padding: 12, display: "flex", gap: 8, alignItems: "center", flexWrap: "wrap" }}
        >
          <input
            autoFocus
            aria-label="Nombre"
            className="cf-input"
            value={making.name}
            onChange={(e) => setMaking({ ...making, name: e.target.value, error: null })}
            onKeyDown={(e) => e.key === "Enter" && void submitNew()}
          />
          <V3Button
            t="Crear"
            tipo="primary"
            disabled={!making.name.trim()}
            onClick={() => void submitNew()}
          />
          <V3Button t="Cancelar" tipo="text" onClick={() => setMaking(null)} />
          {making.error && (
            <span role="alert" style={{ color: "var(--mal, #c33)", fontSize: 13 }}>
              {making.error}
            </span>
          )}
        </div>
      )}
      {folder.error && <p role="alert">{folder.error}</p>}
      {fixed.length > 0 && (
        <>
          <div
            style={{
              display: "grid",
              gridTemplateColumns: "repeat(auto-fill, minmax(150px, 1fr))",
              gap: 10,
            }}
          >
            {FIXED_FOLDERS.map(([name, label]) => {
              const entry = fixed.find((e) => e.name === name);
              if (!entry) return null;
              return (
                <button
                  key={name}
                  type="button"
                  style={tile}
                  onClick={firstClickOnly(() => folder.open(entry.path))}
                >
                  <strong>{label}</strong>
                  <span style={{ color: "var(--tx3)", fontSize: 12 }}>
                    {fixedFolderLine(name, summary?.by_folder[name])}
                  </span>
                </button>
              );
            })}
          </div>
          <V3Explain>{FIXED_EXPLAINER}</V3Explain>
        </>
      )}
      <VirtualList
        aria-label="Fotos"
        style={{
          display: "grid",
          gridTemplateColumns: "repeat(auto-fill, minmax(120px, 1fr))",
          gap: 8,
          listStyle: "none",
          padding: 0,
        }}
        items={pictures}
        itemKey={(entry) => entry.path}
        estimateSize={130}
        gap={8}
        grid
      >
        {(entry, place) => (
          <li key={place.key} {...place.props}>
            <button
              type="button"
              aria-label={entry.name}
              onClick={firstClickOnly(() => actions.open(entry))}
              style={{ ...tile, padding: 4, width: "100%", aspectRatio: "1" }}
            >
              <Thumb
                api={api}
                entry={entry}
                root={folder.root}
                design="v3"
                className="cf-picture"
              />
            </button>
          </li>
        )}
      </VirtualList>
      {filter.trim() !== "" && shown.length === 0 && <p>Nada aquí se llama «{filter.trim()}».</p>}
      <VirtualList
        aria-label="Contenido"
        style={{ listStyle: "none", padding: 0, margin: 0 }}
        items={rows}
        itemKey={(entry) => entry.path}
        estimateSize={52}
      >
        {item}
      </VirtualList>
    </section>
  );
}
