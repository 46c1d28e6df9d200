// One row of a v3 folder: the file's picture or icon, its name and size (or the field that renames
// it) and its actions.
import { memo } from "react";
import { firstClickOnly, samePropsAndPlace, type VirtualItem } from "../../../shell/kit";
import { V3Button } from "../../../shell/v3kit";
import type { CloudApi } from "../../cloudApi";
import type { FileEntry } from "../../entries";
import { v3Size } from "../../sizes";
import { ActionMenu, Thumb } from "../shared";
import type { ItemActions, Renaming } from "./V3Browser";

interface V3FileRowProps {
  place: VirtualItem;
  entry: FileEntry;
  api: CloudApi;
  root: string;
  favorite: boolean;
  actions: ItemActions;
  /** This row's renaming, when it is the one being renamed. */
  renaming: Renaming | null;
  setRenaming(renaming: Renaming | null): void;
  submitRename(entry: FileEntry): Promise<void>;
}

// Drawn again only when what it shows changes: a scroll of a long folder then draws just the rows
// that come into the window.
export const V3FileRow = memo(function V3FileRow(props: V3FileRowProps) {
  const { place, entry, api, root, favorite, actions, renaming, setRenaming } = props;
  return (
    <li {...place.props} className="cf-row" style={{ gap: 10, alignItems: "center" }}>
      <Thumb api={api} entry={entry} root={root} design="v3" className="cf-file-thumb" />
      {renaming ? (
        <span style={{ flex: 1, display: "flex", flexDirection: "column" }}>
          <input
            autoFocus
            aria-label="Nuevo nombre"
            className="cf-input"
            value={renaming.name}
            onChange={(e) => setRenaming({ ...renaming, name: e.target.value, error: null })}
            onKeyDown={(e) => {
              if (e.key === "Enter") void props.submitRename(entry);
              if (e.key === "Escape") setRenaming(null);
            }}
          />
          {renaming.error && (
            <span role="alert" style={{ color: "var(--mal, #c33)", fontSize: 12 }}>
              {renaming.error}
            </span>
          )}
        </span>
      ) : (
        <button
          type="button"
          onClick={firstClickOnly(() => actions.open(entry))}
          style={{
            flex: 1,
            textAlign: "left",
            color: "var(--tx1)",
            background: "none",
            border: 0,
            cursor: "pointer",
          }}
        >
          {entry.name}
          <span style={{ display: "block", color: "var(--tx3)", fontSize: 12 }}>
            {entry.is_dir ? "Carpeta" : v3Size(entry.size)}
          </span>
        </button>
      )}
      <ActionMenu
        label={`Acciones de ${entry.name}`}
        text="⋯"
        className="cf-btn text"
        menuClassName="cf-card"
        menuStyle={{ minWidth: 200, display: "flex", flexDirection: "column", gap: 2, padding: 6 }}
      >
        <V3Button tipo="text" t="Descargar" onClick={() => actions.download(entry)} />
        <V3Button tipo="text" t="Copiar ruta" onClick={() => actions.copyPath(entry)} />
        <V3Button
          tipo="text"
          t={favorite ? "Quitar de favoritos" : "Agregar a favoritos"}
          onClick={() => actions.toggleFavorite(entry)}
        />
        <V3Button
          tipo="text"
          t="Renombrar"
          onClick={() => setRenaming({ path: entry.path, name: entry.name, error: null })}
        />
        {!entry.is_dir && (
          <V3Button tipo="text" t="Pregúntale" onClick={() => actions.ask(entry)} />
        )}
        <V3Button tipo="danger" t="Eliminar" onClick={() => actions.trash(entry)} />
      </ActionMenu>
    </li>
  );
}, samePropsAndPlace);
