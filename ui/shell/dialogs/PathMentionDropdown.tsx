import { ChevronRight, File, Folder, Loader2, X } from "lucide-react";
import {
  forwardRef,
  useEffect,
  useId,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
} from "react";
import { planMention, rowsStillMatching, type MentionRow } from "./mention";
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
  /** From a change of the query until the answer for it. */
  loading: boolean;
  /** The query the rows were answered for. */
  answered: string;
  rows: MentionRow[];
  highlight: number;
}

/** The picker that completes a file path of the box typed after "@" in the chat input. */
export const PathMentionDropdown = forwardRef<PathMentionHandle, PathMentionDropdownProps>(
  function PathMentionDropdown({ query, onSelect, onClose }, ref) {
    const [view, setView] = useState<View>({ loading: true, answered: "", rows: [], highlight: 0 });
    const loader = useRef<MentionLoader | null>(null);
    const items = useRef<(HTMLLIElement | null)[]>([]);
    const listId = useId();
    const shown = useMemo(
      () => rowsStillMatching(view.rows, view.answered, query),
      [view.rows, view.answered, query],
    );
    const highlight = Math.max(0, Math.min(view.highlight, shown.length - 1));
    const latest = useRef({ shown, highlight, onSelect });
    latest.current = { shown, highlight, onSelect };

    useEffect(() => {
      const created = createMentionLoader({
        load: loadMentionRows,
        onLoading: () => setView((now) => ({ ...now, loading: true, highlight: 0 })),
        onRows: (answered, rows) => setView({ loading: false, answered, rows, highlight: 0 }),
      });
      loader.current = created;
      return () => {
        created.dispose();
        loader.current = null;
      };
    }, []);

    useEffect(() => {
      setView((now) => (now.loading ? now : { ...now, loading: true }));
      loader.current?.update(query);
    }, [query]);

    useEffect(() => {
      items.current[highlight]?.scrollIntoView?.({ block: "nearest" });
    }, [highlight, shown]);

    // Within the rows on screen; the stored highlight may point past them after they narrowed.
    const moved = (from: number, step: number) => {
      const last = latest.current.shown.length - 1;
      return Math.max(0, Math.min(last, Math.min(from, last) + step));
    };

    useImperativeHandle(
      ref,
      () => ({
        navigateUp: () => setView((now) => ({ ...now, highlight: moved(now.highlight, -1) })),
        navigateDown: () => setView((now) => ({ ...now, highlight: moved(now.highlight, 1) })),
        selectCurrent: () => {
          const { shown: rows, highlight: at, onSelect: select } = latest.current;
          const row = rows[at];
          if (!row) return false;
          select(row.path, row.isDirectory);
          return true;
        },
      }),
      [],
    );

    if (!view.loading && shown.length === 0) return null;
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
          {shown.map((row, at) => {
            const Icon = row.isDirectory ? Folder : File;
            const current = at === highlight;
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
        <div className="border-t border-vel-border px-3 py-1.5 text-[11px] text-vel-text-secondary">
          {FOOTER}
        </div>
      </div>
    );
  },
);
