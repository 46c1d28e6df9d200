// One row of the classic explorer: the file's picture or icon, its name, its size and its menu.
import { memo } from "react";
import { firstClickOnly, samePropsAndPlace, type VirtualItem } from "../../../shell/kit";
import type { CloudApi } from "../../cloudApi";
import type { FileEntry } from "../../entries";
import { fixedLabel } from "../../paths";
import { classicSize } from "../../sizes";
import { ActionMenu, Thumb } from "../shared";

interface ClassicFileRowProps {
  place: VirtualItem;
  entry: FileEntry;
  api: CloudApi;
  root: string;
  /** One of the cloud's fixed folders: shown by its label, never renamed or deleted. */
  fixed: boolean;
  favorite: boolean;
  open(entry: FileEntry): void;
  preview(entry: FileEntry): void;
  download(path: string, isDir: boolean): void;
  copyPath(entry: FileEntry): void;
  toggleFavorite(entry: FileEntry): void;
  rename(entry: FileEntry): void;
  remove(entry: FileEntry): void;
}

const item = "px-2 py-1 text-left hover:bg-vel-surface-hover";

// Drawn again only when what it shows changes: a scroll of a long folder then draws just the rows
// that come into the window.
export const ClassicFileRow = memo(function ClassicFileRow(props: ClassicFileRowProps) {
  const { place, entry, fixed } = props;
  return (
    <li
      {...place.props}
      className="group flex items-center gap-2 rounded-vel-sm px-2 py-1 hover:bg-vel-surface-hover"
    >
      <Thumb
        api={props.api}
        entry={entry}
        root={props.root}
        design="classic"
        className="h-8 w-8 items-center justify-center overflow-hidden"
      />
      <button
        type="button"
        className="min-w-0 flex-1 truncate text-left text-sm"
        onClick={firstClickOnly(() => props.open(entry))}
      >
        {fixed ? (fixedLabel(entry.name) ?? entry.name) : entry.name}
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
          <button type="button" className={item} onClick={() => props.preview(entry)}>
            Vista previa
          </button>
        )}
        <button
          type="button"
          className={item}
          onClick={() => props.download(entry.path, entry.is_dir)}
        >
          Descargar
        </button>
        <button type="button" className={item} onClick={() => props.copyPath(entry)}>
          Copiar ruta
        </button>
        <button type="button" className={item} onClick={() => props.toggleFavorite(entry)}>
          {props.favorite ? "Quitar de favoritos" : "Agregar a favoritos"}
        </button>
        {!fixed && (
          <>
            <button type="button" className={item} onClick={() => props.rename(entry)}>
              Renombrar
            </button>
            <button
              type="button"
              className={`${item} text-vel-danger`}
              onClick={() => props.remove(entry)}
            >
              Eliminar
            </button>
          </>
        )}
      </ActionMenu>
    </li>
  );
}, samePropsAndPlace);
