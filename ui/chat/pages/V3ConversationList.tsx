import { MoreHorizontal } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { ConversationSummary } from "../types";
import { groupConversations, v3RelativeTime } from "./v3Rules";

export const V3_LIST_WIDTH_PX = 250;

export interface V3ConversationListProps {
  conversations: readonly ConversationSummary[];
  currentId: string;
  /** The clock the groups and times are read against. */
  now: number;
  titleOf(summary: ConversationSummary): string;
  onSelect(summary: ConversationSummary): void;
  onRename(summary: ConversationSummary, title: string): void;
  onDelete(summary: ConversationSummary): void;
}

function RenameInput({ initial, onDone }: { initial: string; onDone(title: string | null): void }) {
  const [value, setValue] = useState(initial);
  const done = useRef(false);
  const finish = (title: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(title);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      finish(value);
    } else if (event.key === "Escape") {
      event.preventDefault();
      finish(null);
    }
  };
  return (
    <input
      // The field appears because the user asked to rename: typing goes straight into it.
      autoFocus
      aria-label="Nuevo nombre"
      placeholder="Nuevo nombre"
      className="cf-input w-full text-sm"
      value={value}
      onChange={(event) => setValue(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => finish(value)}
    />
  );
}

function Entry(props: {
  summary: ConversationSummary;
  title: string;
  detail: string;
  active: boolean;
  onSelect(): void;
  onRename?: (title: string) => void;
  onDelete?: () => void;
}) {
  const [menu, setMenu] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const box = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (!menu) return undefined;
    const away = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setMenu(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [menu]);

  if (renaming && props.onRename) {
    const rename = props.onRename;
    return (
      <li className="px-2 py-1">
        <RenameInput
          initial={props.title}
          onDone={(title) => {
            setRenaming(false);
            if (title !== null) rename(title);
          }}
        />
      </li>
    );
  }
  return (
    <li ref={box} className="group relative">
      <button
        type="button"
        aria-current={props.active ? "true" : undefined}
        onClick={props.onSelect}
        className="flex w-full flex-col rounded-lg px-3 py-2 text-left hover:bg-[rgba(var(--velo),0.06)] aria-[current]:bg-[rgba(var(--velo),0.1)]"
      >
        <span className="truncate pr-6 text-sm">{props.title}</span>
        <span className="text-xs" style={{ color: "var(--tx3)" }}>
          {props.detail}
        </span>
      </button>
      {props.onRename && (
        <button
          type="button"
          aria-label="Opciones de la conversación"
          aria-expanded={menu}
          onClick={() => setMenu((open) => !open)}
          className="absolute right-1 top-2 rounded px-1.5 text-sm opacity-60 hover:opacity-100"
        >
          <MoreHorizontal aria-hidden className="h-4 w-4" />
        </button>
      )}
      {menu && (
        <div
          role="menu"
          className="absolute right-1 top-9 z-20 flex flex-col rounded-lg p-1 text-sm shadow-lg"
          style={{ background: "var(--flota)" }}
        >
          {(
            [
              ["Renombrar", () => setRenaming(true)],
              ["Eliminar", () => props.onDelete?.()],
            ] as const
          ).map(([label, run]) => (
            <button
              key={label}
              type="button"
              role="menuitem"
              className="rounded px-3 py-1.5 text-left hover:bg-[rgba(var(--velo),0.06)]"
              onClick={() => {
                setMenu(false);
                run();
              }}
            >
              {label}
            </button>
          ))}
        </div>
      )}
    </li>
  );
}

/** The v3 list of conversations: "Tu día" pinned, the rest by day, newest first. */
export function V3ConversationList(props: V3ConversationListProps) {
  const { briefing, groups } = groupConversations(props.conversations, props.now);
  return (
    <nav
      aria-label="Conversaciones"
      style={{ width: V3_LIST_WIDTH_PX, borderColor: "rgba(var(--tinta), 0.1)" }}
      className="flex h-full shrink-0 flex-col overflow-y-auto border-r p-2 max-md:h-auto max-md:max-h-[40%] max-md:!w-full max-md:border-b max-md:border-r-0"
    >
      {briefing && (
        <ul className="mb-2">
          <Entry
            summary={briefing}
            title="Tu día"
            detail="Tu voz y tus recordatorios"
            active={briefing.id === props.currentId}
            onSelect={() => props.onSelect(briefing)}
          />
        </ul>
      )}
      {groups.map((group) => (
        <section key={group.label} aria-label={group.label} className="mb-2">
          <h3 className="px-3 py-1 text-xs font-medium" style={{ color: "var(--tx3)" }}>
            {group.label}
          </h3>
          <ul>
            {group.items.map((summary) => (
              <Entry
                key={summary.id}
                summary={summary}
                title={props.titleOf(summary)}
                detail={v3RelativeTime(summary.savedAt, props.now)}
                active={summary.id === props.currentId}
                onSelect={() => props.onSelect(summary)}
                onRename={(title) => props.onRename(summary, title)}
                onDelete={() => props.onDelete(summary)}
              />
            ))}
          </ul>
        </section>
      ))}
    </nav>
  );
}
