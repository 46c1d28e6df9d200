import { Mic, Search } from "lucide-react";
import { useRef, useState } from "react";
import { useArrivalFocus } from "../dialogs";
import { V3AccountMenu, type V3AccountEntry } from "./V3AccountMenu";
import type { PendingCounts } from "./usePendingCounts";
import { visibleV3Tabs, type TabId } from "./tabs";

export interface V3NavProps {
  tab: TabId;
  onTab(tab: TabId): void;
  /** The tabs the role may stay on; empty for all. */
  permitidas: readonly TabId[];
  counts: PendingCounts;
  agente: string;
  nombre: string;
  /** The account button's role line. */
  rol: string;
  onTalk(): void;
  account: readonly V3AccountEntry[];
}

/** A Ctrl+K press, as the cloud search listens for it. */
function pressCtrlK(): void {
  document.dispatchEvent(
    new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: true, bubbles: true }),
  );
}

function counterOf(tab: TabId, counts: PendingCounts): number {
  if (tab === "whatsapp-signals") return counts.perdidos;
  if (tab === "pendings") return counts.pendientes;
  return 0;
}

/**
 * The v3 side navigation: search, the tabs with their counters, talk and the account. In a window
 * of 767 px or less it narrows to a rail of icons, each naming itself to the screen reader and in
 * its tooltip: beside the full width the pages would keep about 150 px of the smallest window.
 */
export function V3Nav(props: V3NavProps) {
  const { tab, onTab, permitidas, counts, agente, nombre, rol, onTalk, account } = props;
  const [menuOpen, setMenuOpen] = useState(false);
  const accountButton = useRef<HTMLButtonElement>(null);
  // Signed in, the keyboard starts on the tab on show.
  const currentTab = useArrivalFocus<HTMLButtonElement>();
  const entries = visibleV3Tabs(permitidas);

  return (
    <nav
      aria-label="Navegación"
      className="flex h-full w-[232px] flex-none flex-col gap-2 p-3 font-v3 text-sm max-md:w-[60px] max-md:px-2"
      style={{ color: "var(--tx2)" }}
    >
      <button
        type="button"
        onClick={pressCtrlK}
        title="Buscar en Mi Nube"
        className="flex items-center gap-2 rounded-lg px-3 py-2 max-md:justify-center max-md:px-0"
        style={{ background: "rgba(var(--velo), 0.05)" }}
      >
        <Search aria-hidden className="h-4 w-4 flex-none" />
        {/* The shortcut goes under its label: beside it, neither fits the sidebar's width. */}
        <span className="flex min-w-0 flex-1 flex-col text-left max-md:sr-only">
          <span className="truncate">Buscar en Mi Nube</span>
          <kbd className="text-[11px]" style={{ color: "var(--tx3)" }}>
            Ctrl K
          </kbd>
        </span>
      </button>
      <ul className="flex-1 space-y-0.5 overflow-y-auto overflow-x-hidden">
        {entries.map((entry) => {
          const counter = counterOf(entry.id, counts);
          const Icon = entry.icon;
          return (
            <li key={entry.id}>
              {entry.separatorBefore && (
                <hr
                  aria-hidden
                  className="mx-3 my-2 border-0 border-t max-md:mx-1"
                  style={{ borderColor: "rgba(var(--tinta), 0.08)" }}
                />
              )}
              <button
                ref={entry.id === tab ? currentTab : undefined}
                type="button"
                aria-current={entry.id === tab ? "page" : undefined}
                onClick={() => onTab(entry.id)}
                title={entry.label}
                className="relative flex w-full items-center gap-2.5 rounded-lg px-3 py-1.5 text-left max-md:justify-center max-md:px-0 max-md:py-2"
                style={
                  entry.id === tab
                    ? { background: "rgba(var(--velo), 0.08)", color: "var(--tx1)" }
                    : undefined
                }
              >
                <Icon aria-hidden className="h-4 w-4 flex-none" strokeWidth={1.6} />
                <span className="flex-1 max-md:sr-only">{entry.label}</span>
                {counter > 0 && (
                  // On the deeper amber of the notices' text the count stays readable in the
                  // light theme too.
                  <span
                    aria-label={`${counter} sin atender`}
                    className="rounded-full px-1.5 text-[11px] font-semibold tabular-nums max-md:absolute max-md:right-0 max-md:top-0 max-md:px-1 max-md:text-[10px]"
                    style={{ background: "var(--atento-tx)", color: "var(--tx-inv)" }}
                  >
                    {counter}
                  </span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
      <button
        type="button"
        onClick={onTalk}
        title={`Hablar con ${agente}`}
        className="flex items-center gap-2 rounded-lg px-3 py-2 max-md:justify-center max-md:px-0"
        style={{ background: "rgba(var(--velo), 0.06)", color: "var(--tx1)" }}
      >
        <Mic aria-hidden className="h-4 w-4 flex-none" />
        <span className="flex min-w-0 flex-1 flex-col text-left max-md:sr-only">
          <span className="truncate">Hablar con {agente}</span>
          <kbd className="text-[11px]" style={{ color: "var(--tx3)" }}>
            Ctrl ⇧ Espacio
          </kbd>
        </span>
      </button>
      <div className="relative">
        {menuOpen && (
          <V3AccountMenu
            entries={account}
            onClose={() => setMenuOpen(false)}
            returnFocus={accountButton}
          />
        )}
        <button
          ref={accountButton}
          type="button"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={() => setMenuOpen((open) => !open)}
          title={nombre}
          className="flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-left max-md:justify-center max-md:px-0"
        >
          <span
            aria-hidden
            className="flex h-7 w-7 flex-none items-center justify-center rounded-full text-xs font-semibold"
            style={{ background: "rgba(var(--velo), 0.1)", color: "var(--tx1)" }}
          >
            {(nombre.trim()[0] ?? "?").toUpperCase()}
          </span>
          <span className="min-w-0 max-md:sr-only">
            <span className="block truncate" style={{ color: "var(--tx1)" }}>
              {nombre}
            </span>
            <span className="block truncate text-xs" style={{ color: "var(--tx3)" }}>
              {rol}
            </span>
          </span>
        </button>
      </div>
    </nav>
  );
}
