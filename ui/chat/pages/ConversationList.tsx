import {
  MessageSquare,
  PanelLeftClose,
  PanelLeftOpen,
  Pencil,
  Plus,
  Sun,
  Trash2,
} from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import type { ConversationSummary } from "../types";
import { countBadge } from "./pageRules";

export const LIST_WIDTH = 260;
export const LIST_COLLAPSED_WIDTH = 60;

export interface ConversationListProps {
  conversations: ConversationSummary[];
  currentId: string;
  /** Wide screens: full width, else the 60 px strip. */
  expanded: boolean;
  onToggle(): void;
  /** Narrow screens show the list over the chat. */
  overlay: boolean;
  onSelect(summary: ConversationSummary): void;
  onNew(): void;
  onRename(id: string, title: string): void;
  onDelete(summary: ConversationSummary): void;
}

// One formatter for every entry: the list is drawn again with each frame of a streaming answer.
const SHORT_DATE = new Intl.DateTimeFormat("es", { day: "numeric", month: "short" });
const shortDate = (ms: number) => SHORT_DATE.format(ms);

/** The briefing first, under its own name, then the others as the store orders them. */
function ordered(conversations: ConversationSummary[]) {
  const briefing = conversations.filter((c) => c.kind === "briefing");
  return [...briefing, ...conversations.filter((c) => c.kind !== "briefing")];
}

function Entry({
  summary,
  open,
  onSelect,
  onRename,
  onDelete,
}: {
  summary: ConversationSummary;
  open: boolean;
  onSelect(): void;
  onRename(title: string): void;
  onDelete(): void;
}) {
  const [editing, setEditing] = useState<string | null>(null);
  const briefing = summary.kind === "briefing";
  const title = briefing ? summary.title.trim() || "Tu día" : summary.title;
  const finish = (keep: boolean) => {
    if (keep && editing !== null && editing.trim() !== "") onRename(editing.trim());
    setEditing(null);
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") finish(true);
    else if (event.key === "Escape") finish(false);
  };
  return (
    <li
      data-id={summary.id}
      data-kind={summary.kind}
      className={`group flex items-center gap-1 rounded-vel-md px-2 py-1.5 text-sm ${
        open ? "bg-accent-light text-accent-light-fg" : "hover:bg-vel-surface-hover"
      }`}
    >
      {editing !== null ? (
        <input
          aria-label="Nuevo nombre"
          autoFocus
          value={editing}
          onChange={(event) => setEditing(event.target.value)}
          onKeyDown={onKey}
          onBlur={() => finish(false)}
          className="min-w-0 flex-1 rounded border border-vel-border bg-vel-surface px-1 py-0.5"
        />
      ) : (
        <button
          type="button"
          aria-current={open ? "true" : undefined}
          onClick={onSelect}
          className="flex min-w-0 flex-1 items-center gap-2 text-left"
        >
          {briefing && <Sun aria-hidden className="h-3.5 w-3.5 flex-none text-amber-500" />}
          <span className="min-w-0 flex-1 truncate">{title}</span>
          <span className={`flex-none text-xs ${open ? "" : "text-vel-text-secondary"}`}>
            {shortDate(summary.savedAt)}
          </span>
        </button>
      )}
      {editing === null && (
        <span className="flex flex-none gap-0.5 opacity-0 focus-within:opacity-100 group-hover:opacity-100">
          <button
            type="button"
            title="Renombrar"
            aria-label={`Renombrar ${title}`}
            onClick={() => setEditing(summary.title)}
            className="rounded p-1 hover:bg-black/5"
          >
            <Pencil aria-hidden className="h-3.5 w-3.5" />
          </button>
          {!briefing && (
            <button
              type="button"
              title="Eliminar"
              aria-label={`Eliminar ${title}`}
              onClick={onDelete}
              className="rounded p-1 hover:bg-black/5"
            >
              <Trash2 aria-hidden className="h-3.5 w-3.5" />
            </button>
          )}
        </span>
      )}
    </li>
  );
}

/** The classic chat's side list of conversations. */
export function ConversationList(props: ConversationListProps) {
  const { conversations, expanded, overlay } = props;
  const count = conversations.length;
  const wide = expanded || overlay;
  return (
    <aside
      aria-label="Conversaciones"
      data-testid="conversation-list"
      data-expanded={String(wide)}
      className={`flex flex-none flex-col border-r border-vel-border bg-vel-surface transition-[width] ${
        overlay ? "fixed inset-y-0 left-0 z-40 shadow-vel-lg" : "relative"
      }`}
      style={{ width: wide ? LIST_WIDTH : LIST_COLLAPSED_WIDTH }}
    >
      <div className="flex items-center gap-2 border-b border-vel-border p-2">
        {wide && <h2 className="flex-1 truncate px-1 text-sm font-semibold">Conversaciones</h2>}
        <button
          type="button"
          onClick={props.onToggle}
          title={wide ? "Contraer conversaciones" : "Expandir conversaciones"}
          aria-label={wide ? "Contraer conversaciones" : "Expandir conversaciones"}
          className="relative rounded-vel-md p-2 hover:bg-vel-surface-hover"
        >
          {wide ? (
            <PanelLeftClose aria-hidden className="h-4 w-4" />
          ) : (
            <PanelLeftOpen aria-hidden className="h-4 w-4" />
          )}
        </button>
      </div>
      <div className="p-2">
        <button
          type="button"
          onClick={props.onNew}
          title="Nuevo chat"
          aria-label="Nuevo chat"
          className="flex w-full items-center justify-center gap-2 rounded-vel-md bg-accent px-3 py-2 text-sm font-medium text-white hover:bg-accent-hover"
        >
          <Plus aria-hidden className="h-4 w-4" />
          {wide && "Nuevo chat"}
        </button>
      </div>
      {wide ? (
        count === 0 ? (
          <p className="px-4 py-6 text-center text-sm text-vel-text-secondary">
            Sin conversaciones aún
          </p>
        ) : (
          <ul className="min-h-0 flex-1 space-y-0.5 overflow-y-auto px-2 pb-2">
            {ordered(conversations).map((summary) => (
              <Entry
                key={summary.id}
                summary={summary}
                open={summary.id === props.currentId}
                onSelect={() => props.onSelect(summary)}
                onRename={(title) => props.onRename(summary.id, title)}
                onDelete={() => props.onDelete(summary)}
              />
            ))}
          </ul>
        )
      ) : (
        <button
          type="button"
          onClick={props.onToggle}
          title={`${count} conversaciones`}
          aria-label={`${count} conversaciones`}
          className="relative mx-auto mt-2 rounded-vel-md p-2 hover:bg-vel-surface-hover"
        >
          <MessageSquare aria-hidden className="h-5 w-5" />
          {count > 0 && (
            <span className="absolute -right-1 -top-1 min-w-[18px] rounded-full bg-accent px-1 text-center text-[10px] font-semibold leading-[18px] text-white">
              {countBadge(count)}
            </span>
          )}
        </button>
      )}
    </aside>
  );
}
