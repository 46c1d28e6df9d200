import { ChevronRight, File, Folder, Loader2, X } from "lucide-react";
import { forwardRef, useEffect, useId, useImperativeHandle, useRef, useState } from "react";
import { planMention, type MentionRow } from "./mention";
import { loadMentionRows } from "./mentionApi";
import { createMentionLoader, type MentionLoader } from "./mentionLoader";

export interface PathMentionDropdownProps {
  /** The text typed after "@". */
  query: string;
  onSelect(path: string, isDirectory: boolean): void;
  onClose(): void;
}

/** What the chat input drives from its own key handling, so the focus never leaves it. */
export interface PathMentionHandle {
  navigateUp(): void;
  navigateDown(): void;
  /** Chooses the highlighted row; false when there is none, so the key can do its usual work. */
  selectCurrent(): boolean;
}

// A space and a no-break space on each side of each dot, so the hints never wrap at a dot.
const FOOTER = "↑↓ navegar \u00a0·\u00a0 Enter / Tab seleccionar \u00a0·\u00a0 Esc cerrar";

interface View {
  loading: boolean;
  rows: MentionRow[];
  highlight: number;
}

/** The picker that completes a file path of the box typed after "@" in the chat input. */
export const PathMentionDropdown = forwardRef<PathMentionHandle, PathMentionDropdownProps>(
  function PathMentionDropdown({ query, onSelect, onClose }, ref) {
    const [view, setView] = useState<View>({ loading: true, rows: [], highlight: 0 });
    const loader = useRef<MentionLoader | null>(null);
    const items = useRef<(HTMLLIElement | null)[]>([]);
    const listId = useId();
    const latest = useRef({ view, onSelect });
    latest.current = { view, onSelect };

    useEffect(() => {
      const created = createMentionLoader({
        load: loadMentionRows,
        onLoading: () => setView((now) => ({ ...now, loading: true, highlight: 0 })),
        onRows: (_query, rows) => setView({ loading: false, rows, highlight: 0 }),
      });
      loader.current = created;
      return () => {
        created.dispose();
        loader.current = null;
      };
    }, []);

    useEffect(() => {
      loader.current?.update(query);
    }, [query]);

    useEffect(() => {
      items.current[view.highlight]?.scrollIntoView?.({ block: "nearest" });
    }, [view.highlight, view.rows]);

    useImperativeHandle(
      ref,
      () => ({
        navigateUp: () => setView((now) => ({ ...now, highlight: Math.max(0, now.highlight - 1) })),
        navigateDown: () =>
          setView((now) => ({
            ...now,
            highlight: Math.max(0, Math.min(now.rows.length - 1, now.highlight + 1)),
          })),
        selectCurrent: () => {
          const { view: current, onSelect: select } = latest.current;
          const row = current.rows[current.highlight];
          if (!row) return false;
          select(row.path, row.isDirectory);
          return true;
        },
      }),
      [],
    );

    if (!view.loading && view.rows.length === 0) return null;
    const plan = planMention(query);
    const heading = plan.kind === "roots" ? "Sistema de archivos" : plan.folder;
    return (
      <div
        className="flex max-h-80 w-full flex-col overflow-hidden rounded-vel-sm border border-vel-border bg-vel-surface-3 text-vel-text-primary shadow-vel-lg"
        // Pressing inside must leave the caret in the chat input.
        onMouseDown={(event) => event.preventDefault()}
      >
        <div className="flex items-center gap-2 border-b border-vel-border px-3 py-2 text-xs text-vel-text-secondary">
          <Folder aria-hidden className="h-3.5 w-3.5 flex-none" />
          <span className="min-w-0 flex-1 truncate font-mono" title={heading}>
            {heading}
          </span>
          {view.loading && (
            <Loader2
              role="status"
              aria-label="Cargando"
              className="h-3.5 w-3.5 flex-none animate-spin"
            />
          )}
          <button
            type="button"
            aria-label="Cerrar"
            title="Cerrar"
            onClick={onClose}
            className="flex-none rounded p-0.5 hover:bg-black/5"
          >
            <X aria-hidden className="h-3.5 w-3.5" />
          </button>
        </div>
        <ul
          id={listId}
          role="listbox"
          aria-label={heading}
          className="min-h-0 flex-1 overflow-y-auto py-1"
        >
          {view.rows.map((row, at) => {
            const Icon = row.isDirectory ? Folder : File;
            const current = at === view.highlight;
            return (
              <li
                key={row.path}
                ref={(element) => {
                  items.current[at] = element;
                }}
                id={`${listId}-${at}`}
                role="option"
                aria-selected={current}
                onClick={() => onSelect(row.path, row.isDirectory)}
                onMouseEnter={() => setView((now) => ({ ...now, highlight: at }))}
                className={`flex cursor-pointer items-center gap-2 px-3 py-1.5 text-sm ${
                  current ? "bg-vel-blue-light" : ""
                }`}
              >
                <Icon
                  aria-hidden
                  className={`h-4 w-4 flex-none ${row.isDirectory ? "text-vel-blue" : "text-vel-text-tertiary"}`}
                />
                <span className="min-w-0 flex-1 truncate">{row.label}</span>
                {row.isDirectory && (
                  <ChevronRight aria-hidden className="h-4 w-4 flex-none text-vel-text-tertiary" />
                )}
              </li>
            );
          })}
        </ul>
        <div className="border-t border-vel-border px-3 py-1.5 text-[11px] text-vel-text-tertiary">
          {FOOTER}
        </div>
      </div>
    );
  },
);
