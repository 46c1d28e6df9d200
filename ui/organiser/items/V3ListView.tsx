// One list in the v3 page: its name, its elements in order (dragged or moved with the arrow keys
// on their handle), ticking and deleting.
import { useEffect, useState } from "react";
import { doneElements, isDone, moved, pendingElements, shownTitle, type UserItem } from "./items";
import { CheckBox, DeleteStep, type RowActions } from "./V3ItemsParts";

export interface V3ListViewProps {
  list: UserItem;
  onBack(): void;
  onRename(title: string): void;
  onToggle(element: UserItem): void;
  /** The new order of the pending elements, as shown. */
  onReorder(order: UserItem[]): void;
  deleteActions(item: UserItem): RowActions;
}

export function V3ListView({
  list,
  onBack,
  onRename,
  onToggle,
  onReorder,
  deleteActions,
}: V3ListViewProps) {
  const [name, setName] = useState(list.title);
  const [order, setOrder] = useState(() => pendingElements(list));
  const [dragged, setDragged] = useState<number | null>(null);
  useEffect(() => setName(list.title), [list.title]);
  useEffect(() => setOrder(pendingElements(list)), [list]);
  const done = doneElements(list);

  const move = (from: number, to: number) => {
    const next = moved(order, from, to);
    if (next === order) return;
    setOrder(next);
    onReorder(next);
  };
  const leave = () => {
    const next = name.trim();
    if (!next) setName(list.title);
    else if (next !== list.title) onRename(next);
  };

  return (
    <section aria-label={shownTitle(list)}>
      <div className="org-fila" style={{ marginBottom: 12 }}>
        <button
          type="button"
          className="org-icon"
          aria-label="Volver a las listas"
          onClick={onBack}
        >
          ‹
        </button>
        <input
          className="cf-input fd"
          aria-label="Nombre de la lista"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onBlur={leave}
          onKeyDown={(e) => {
            if (e.key === "Enter") e.currentTarget.blur();
          }}
        />
        <DeleteStep {...deleteActions(list)} />
      </div>
      {list.children.length > 1 && <p className="org-nota">Arrastra para reordenar</p>}
      {list.children.length === 0 ? (
        <p className="org-nota">La lista está vacía. Escribe arriba lo que le falta.</p>
      ) : (
        <ul className="org-list" aria-label="Elementos">
          {order.map((element, i) => (
            <li
              key={element.id}
              data-testid="v3-element"
              className={`org-row${deleteActions(element).deleting === "fading" ? " saliendo" : ""}`}
              draggable
              onDragStart={(e) => {
                e.dataTransfer.effectAllowed = "move";
                e.dataTransfer.setData("text/plain", element.id);
                setDragged(i);
              }}
              onDragOver={(e) => e.preventDefault()}
              onDrop={(e) => {
                e.preventDefault();
                if (dragged !== null) move(dragged, i);
                setDragged(null);
              }}
            >
              <button
                type="button"
                className="org-handle"
                aria-label={`Mover ${shownTitle(element)} (flechas arriba y abajo)`}
                onKeyDown={(e) => {
                  if (e.key === "ArrowUp") {
                    e.preventDefault();
                    move(i, i - 1);
                  }
                  if (e.key === "ArrowDown") {
                    e.preventDefault();
                    move(i, i + 1);
                  }
                }}
              >
                ⋮⋮
              </button>
              <CheckBox
                done={false}
                title={shownTitle(element)}
                onToggle={() => onToggle(element)}
              />
              <span className="org-row-t">{shownTitle(element)}</span>
              <DeleteStep {...deleteActions(element)} />
            </li>
          ))}
          {done.map((element) => (
            <li key={element.id} className="org-row hecha">
              <CheckBox
                done={isDone(element)}
                title={shownTitle(element)}
                onToggle={() => onToggle(element)}
              />
              <span className="org-row-t">{shownTitle(element)}</span>
              <DeleteStep {...deleteActions(element)} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
