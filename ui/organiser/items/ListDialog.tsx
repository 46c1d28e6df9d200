// The classic dialog of one list: pending and done elements, adding, renaming, ticking, deleting,
// and reordering by drag.
import { Check, GripVertical, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { cx } from "../../shell/kit";
import { useInlineEdit } from "./InlineTitle";
import {
  classicDrop,
  counted,
  doneElements,
  isDone,
  pendingElements,
  shownTitle,
  type SortPatch,
  type UserItem,
} from "./items";

export const SLIDE_MS = 280;

export interface ListDialogProps {
  list: UserItem | null;
  onClose(): void;
  onAdd(text: string): Promise<void>;
  onToggle(element: UserItem): Promise<void>;
  onRename(element: UserItem, title: string): Promise<void>;
  onDelete(element: UserItem): Promise<void>;
  onReorder(patches: SortPatch[]): Promise<void>;
}

export function listSubtitle(list: UserItem): string {
  const pending = pendingElements(list).length;
  const done = doneElements(list).length;
  const head = counted(pending, "pendiente", "pendientes");
  return done > 0 ? `${head} · ${counted(done, "hecho", "hechos")}` : head;
}

export function ListDialog({
  list,
  onClose,
  onAdd,
  onToggle,
  onRename,
  onDelete,
  onReorder,
}: ListDialogProps) {
  const [text, setText] = useState("");
  const [dragged, setDragged] = useState<string | null>(null);
  const [leaving, setLeaving] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  if (!list) return null;
  const pending = pendingElements(list);
  const done = doneElements(list);

  const guarded = async (work: () => Promise<void>) => {
    setError(null);
    try {
      await work();
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    }
  };
  const add = () => {
    const value = text.trim();
    if (!value) return;
    setText("");
    void guarded(() => onAdd(value));
  };
  const remove = (element: UserItem) => {
    setLeaving(element.id);
    window.setTimeout(() => {
      void guarded(() => onDelete(element)).finally(() => setLeaving(null));
    }, SLIDE_MS);
  };
  const drop = (target: UserItem) => {
    if (!dragged) return;
    const patches = classicDrop(pending, dragged, target.id);
    setDragged(null);
    if (patches.length) void guarded(() => onReorder(patches));
  };

  const row = (element: UserItem) => (
    <ElementRow
      key={element.id}
      element={element}
      leaving={leaving === element.id}
      onToggle={() => void guarded(() => onToggle(element))}
      onRename={(title) => void guarded(() => onRename(element, title))}
      onDelete={() => remove(element)}
      onDragStart={() => setDragged(element.id)}
      onDrop={() => drop(element)}
    />
  );

  return (
    <ModalDialog
      isOpen
      onClose={onClose}
      title={shownTitle(list)}
      subtitle={listSubtitle(list)}
      footer={
        <div className="flex gap-2">
          <input
            className="min-w-0 flex-1 rounded-vel-sm border border-vel-border-strong bg-transparent px-3 py-2 text-sm"
            placeholder="Añadir elemento…"
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") add();
            }}
          />
          <button
            type="button"
            aria-label="Añadir"
            className="rounded-vel-sm bg-accent px-3 text-white"
            onClick={add}
          >
            <Plus size={16} aria-hidden />
          </button>
        </div>
      }
    >
      {error && (
        <p role="alert" className="mb-2 text-sm text-vel-danger">
          {error}
        </p>
      )}
      {list.children.length === 0 ? (
        <div className="py-6 text-center text-sm">
          <p className="font-medium">Lista vacía</p>
          <p className="text-vel-text-secondary">Añade el primer elemento abajo</p>
        </div>
      ) : (
        <>
          <h3 className="mb-1 text-xs font-medium text-vel-text-secondary">
            Pendientes · {pending.length}
          </h3>
          <ul className="flex flex-col gap-1" aria-label="Pendientes">
            {pending.map(row)}
          </ul>
          {done.length > 0 && (
            <>
              <h3 className="mb-1 mt-3 text-xs font-medium text-vel-text-secondary">
                Completados · {done.length}
              </h3>
              <ul className="flex flex-col gap-1" aria-label="Completados">
                {done.map(row)}
              </ul>
            </>
          )}
        </>
      )}
    </ModalDialog>
  );
}

function ElementRow({
  element,
  leaving,
  onToggle,
  onRename,
  onDelete,
  onDragStart,
  onDrop,
}: {
  element: UserItem;
  leaving: boolean;
  onToggle(): void;
  onRename(title: string): void;
  onDelete(): void;
  onDragStart(): void;
  onDrop(): void;
}) {
  const done = isDone(element);
  const edit = useInlineEdit(element.title, onRename);
  const qty = element.metadata.qty;
  const unit = element.metadata.unit;
  return (
    <li
      data-testid="list-element"
      draggable={!done && !edit.editing}
      onDragStart={(e) => {
        e.dataTransfer.effectAllowed = "move";
        e.dataTransfer.setData("text/plain", element.id);
        onDragStart();
      }}
      onDragOver={(e) => {
        if (!done) e.preventDefault();
      }}
      onDrop={(e) => {
        e.preventDefault();
        onDrop();
      }}
      className={cx(
        "flex items-center gap-2 rounded-vel-sm px-2 py-1.5 transition-transform duration-[280ms]",
        leaving && "-translate-x-full opacity-0",
      )}
    >
      {!done && (
        <span title="Arrastra para reordenar" className="cursor-grab text-vel-text-tertiary">
          <GripVertical size={14} aria-hidden />
        </span>
      )}
      <button
        type="button"
        aria-label={done ? "Marcar como pendiente" : "Marcar como hecho"}
        className={cx(
          "flex h-4 w-4 flex-none items-center justify-center rounded border",
          done ? "border-accent bg-accent text-white" : "border-vel-border-strong",
        )}
        onClick={onToggle}
      >
        {done && <Check size={12} aria-hidden />}
      </button>
      {edit.field ?? (
        <span
          className={cx("flex-1 truncate text-sm", done && "text-vel-text-secondary line-through")}
          title={done ? undefined : "Doble-click para editar"}
          onDoubleClick={done ? undefined : edit.start}
        >
          {shownTitle(element)}
          {!done && qty !== undefined && qty !== null && (
            <span className="ml-2 text-xs text-vel-text-secondary">
              {String(qty)}
              {typeof unit === "string" && unit ? ` ${unit}` : ""}
            </span>
          )}
        </span>
      )}
      <button type="button" aria-label={`Eliminar ${shownTitle(element)}`} onClick={onDelete}>
        <Trash2 size={14} aria-hidden />
      </button>
    </li>
  );
}
