// The v3 "Mis cosas" rows and cards: a task, a note or poem card, a link, and the "¿Borrar?" step.
import { useState, type KeyboardEvent } from "react";
import { momentOf } from "../common/dates";
import { ItemLink, itemAddress } from "./ItemLink";
import { ageText, dueChip, isDone, shownTitle, type UserItem } from "./items";
import { linkTarget } from "./links";

export const FADE_MS = 360;

export interface RowActions {
  /** The row's delete step: asking, fading out, or nothing. */
  deleting: "asking" | "fading" | null;
  onAskDelete(): void;
  onAnswerDelete(yes: boolean): void;
}

export function DeleteStep({ deleting, onAskDelete, onAnswerDelete }: RowActions) {
  if (deleting === "asking") {
    return (
      <span className="org-fila" role="group" aria-label="¿Borrar?">
        ¿Borrar?
        <button type="button" className="org-chip" onClick={() => onAnswerDelete(true)}>
          Sí
        </button>
        <button type="button" className="org-chip" onClick={() => onAnswerDelete(false)}>
          No
        </button>
      </span>
    );
  }
  return (
    <button type="button" className="org-icon" aria-label="Borrar" onClick={onAskDelete}>
      ×
    </button>
  );
}

export function CheckBox({
  done,
  title,
  onToggle,
}: {
  done: boolean;
  title: string;
  onToggle(): void;
}) {
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={done}
      aria-label={title}
      className="org-check"
      onClick={onToggle}
    />
  );
}

export function TaskRow({
  item,
  now,
  onToggle,
  onRename,
  ...actions
}: { item: UserItem; now: Date; onToggle(): void; onRename(title: string): void } & RowActions) {
  const [draft, setDraft] = useState<string | null>(null);
  const due = momentOf(item.due_at);
  const chip = due ? dueChip(due, now) : null;
  const finish = () => {
    if (draft === null) return;
    const next = draft.trim();
    setDraft(null);
    if (next && next !== item.title) onRename(next);
  };
  return (
    <li
      data-testid="v3-task"
      className={`org-row${isDone(item) ? " hecha" : ""}${actions.deleting === "fading" ? " saliendo" : ""}`}
    >
      <CheckBox done={isDone(item)} title={shownTitle(item)} onToggle={onToggle} />
      {draft === null ? (
        <span className="org-row-t" onDoubleClick={() => setDraft(item.title)}>
          {shownTitle(item)}
        </span>
      ) : (
        <input
          className="cf-input org-row-t"
          aria-label="Editar tarea"
          value={draft}
          autoFocus
          onChange={(e) => setDraft(e.target.value)}
          onBlur={finish}
          onKeyDown={(e) => {
            if (e.key === "Enter") finish();
            if (e.key === "Escape") setDraft(null);
          }}
        />
      )}
      {chip && <span className={`org-due${chip === "Atrasada" ? " atrasada" : ""}`}>{chip}</span>}
      <DeleteStep {...actions} />
    </li>
  );
}

export function NoteCard({
  item,
  now,
  onSave,
  ...actions
}: {
  item: UserItem;
  now: Date;
  onSave(changes: { title?: string; body?: string }): void;
} & RowActions) {
  const [draft, setDraft] = useState<{ title: string; body: string } | null>(null);
  const at = momentOf(item.updated_at) ?? momentOf(item.created_at);
  const author = typeof item.metadata.author === "string" ? item.metadata.author : "";
  const open = () => setDraft({ title: item.title, body: item.body });
  const save = () => {
    if (!draft) return;
    const changes: { title?: string; body?: string } = {};
    if (draft.title.trim() && draft.title !== item.title) changes.title = draft.title.trim();
    if (draft.body !== item.body) changes.body = draft.body;
    setDraft(null);
    if (Object.keys(changes).length) onSave(changes);
  };
  if (draft) {
    return (
      <li className="org-row" style={{ flexDirection: "column", alignItems: "stretch" }}>
        <label className="org-campo">
          Título
          <input
            className="cf-input"
            value={draft.title}
            autoFocus
            onChange={(e) => setDraft({ ...draft, title: e.target.value })}
          />
        </label>
        <label className="org-campo">
          Texto
          <textarea
            className="cf-input"
            rows={4}
            value={draft.body}
            onChange={(e) => setDraft({ ...draft, body: e.target.value })}
          />
        </label>
        <div className="org-card-acts">
          <button type="button" className="org-chip" onClick={() => setDraft(null)}>
            Cancelar
          </button>
          <button type="button" className="org-chip" aria-pressed onClick={save}>
            Guardar
          </button>
        </div>
      </li>
    );
  }
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" && e.target === e.currentTarget) open();
  };
  return (
    <li
      data-testid="v3-note"
      tabIndex={0}
      className={`org-row${actions.deleting === "fading" ? " saliendo" : ""}`}
      style={{ flexDirection: "column", alignItems: "stretch" }}
      onDoubleClick={open}
      onKeyDown={onKey}
    >
      <div className="org-fila">
        <strong className="org-row-t">{shownTitle(item)}</strong>
        <DeleteStep {...actions} />
      </div>
      <p className="org-card-d" style={{ whiteSpace: "pre-line" }}>
        {item.body || "Doble clic para escribir…"}
      </p>
      <p className="org-nota">
        {author ? `${author} · ` : ""}
        {at ? ageText(at, now) : ""}
      </p>
    </li>
  );
}

export function LinkRow({ item, now, ...actions }: { item: UserItem; now: Date } & RowActions) {
  const address = itemAddress(item);
  const target = linkTarget(address);
  let host = address;
  if (target?.kind === "web") host = new URL(target.href).hostname.replace(/^www\./, "");
  const at = momentOf(item.created_at);
  return (
    <li className={`org-row${actions.deleting === "fading" ? " saliendo" : ""}`}>
      <span className="org-check" aria-hidden style={{ textAlign: "center", lineHeight: "18px" }}>
        {host.charAt(0).toUpperCase()}
      </span>
      <span className="org-row-t">
        <ItemLink value={address}>{shownTitle(item)}</ItemLink>
        <span className="org-nota">
          {" "}
          {host}
          {at ? ` · ${ageText(at, now)}` : ""}
        </span>
      </span>
      <DeleteStep {...actions} />
    </li>
  );
}
