// One row of the classic "Mis cosas": check, icon, title edited in place (a list's title opens the
// list), body, due time, a list's element count, tags and delete.
import { Check, Pencil, Trash2 } from "lucide-react";
import type { MouseEvent } from "react";
import { momentOf } from "../common/dates";
import { cx } from "../../shell/kit";
import { useInlineEdit } from "./InlineTitle";
import { ItemLink, itemAddress } from "./ItemLink";
import { KindIcon } from "./KindIcon";
import { classicDueText, counted, isDone, isOverdue, shownTitle, type UserItem } from "./items";

export interface ItemRowProps {
  item: UserItem;
  now: Date;
  leaving: boolean;
  onToggle(): void;
  onRename(title: string): void;
  onDelete(): void;
  onOpenList(): void;
}

export function ItemRow({
  item,
  now,
  leaving,
  onToggle,
  onRename,
  onDelete,
  onOpenList,
}: ItemRowProps) {
  const done = isDone(item);
  const edit = useInlineEdit(item.title, onRename);
  const due = momentOf(item.due_at);
  const isList = item.kind === "list";
  const startEditing = (e: MouseEvent) => {
    e.stopPropagation();
    edit.start();
  };
  return (
    <li
      data-testid="item-row"
      className={cx(
        "flex items-start gap-3 rounded-vel-sm bg-vel-surface p-3 transition-transform duration-[280ms]",
        done && "opacity-60",
        leaving && "-translate-x-full opacity-0",
      )}
    >
      <button
        type="button"
        aria-label={done ? "Marcar como pendiente" : "Marcar como hecho"}
        className={cx(
          "mt-0.5 flex h-5 w-5 flex-none items-center justify-center rounded border",
          done ? "border-accent bg-accent text-white" : "border-vel-border-strong",
        )}
        onClick={onToggle}
      >
        {done && <Check size={14} aria-hidden />}
      </button>
      <KindIcon kind={item.kind} size={16} className="mt-0.5 flex-none" aria-hidden />
      <div
        className={cx("min-w-0 flex-1", isList && "cursor-pointer")}
        onClick={isList && !edit.editing ? onOpenList : undefined}
      >
        <div className="flex items-center gap-1">
          {edit.field ??
            (isList ? (
              // The list's title is the control that opens it, so the keyboard reaches it too; a
              // click anywhere else on the row's text still opens it for the mouse.
              <button
                type="button"
                aria-haspopup="dialog"
                className={cx(
                  "truncate rounded-sm text-left font-medium outline-none focus-visible:ring-2 focus-visible:ring-accent",
                  done && "line-through",
                )}
                onClick={(e) => {
                  e.stopPropagation();
                  onOpenList();
                }}
                onDoubleClick={startEditing}
              >
                {shownTitle(item)}
              </button>
            ) : (
              <span
                className={cx("truncate font-medium", done && "line-through")}
                onDoubleClick={startEditing}
              >
                {shownTitle(item)}
              </span>
            ))}
          {!edit.editing && (
            <button
              type="button"
              aria-label="Editar título"
              className="text-vel-text-secondary"
              onClick={startEditing}
            >
              <Pencil size={12} aria-hidden />
            </button>
          )}
        </div>
        {item.kind === "link" ? (
          <ItemLink value={itemAddress(item)} className="block truncate text-sm text-accent" />
        ) : (
          item.body && (
            <p className="whitespace-pre-line text-sm text-vel-text-secondary">{item.body}</p>
          )
        )}
        <div className="mt-1 flex flex-wrap gap-2 text-xs text-vel-text-secondary">
          {due && (
            <span className={cx(isOverdue(item, now) && "font-medium text-vel-danger")}>
              {classicDueText(due, now)}
            </span>
          )}
          {isList && <span>{counted(item.children_count, "item", "items")}</span>}
          {item.tags.slice(0, 3).map((tag) => (
            <span key={tag}>#{tag}</span>
          ))}
        </div>
      </div>
      <button type="button" aria-label={`Eliminar ${shownTitle(item)}`} onClick={onDelete}>
        <Trash2 size={16} aria-hidden />
      </button>
    </li>
  );
}
