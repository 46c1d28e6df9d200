import { Copy, Minus, Square, X } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import type { V3Notice } from "./notices";
import { useWindowActions, useWindowMaximized } from "./windowFrame";

export const TITLE_BAR_HEIGHT = 44;

export interface V3TitleBarProps {
  /** Shown after the product's name and a "·". */
  detalle?: string;
  /** The notices in order; the first two show. */
  avisos: readonly V3Notice[];
}

const onControl = (event: MouseEvent) => (event.target as Element).closest("button") !== null;

/** The v3 design's own title bar: the window's drag region, its notices and window buttons. */
export function V3TitleBar({ detalle, avisos }: V3TitleBarProps) {
  const frame = useWindowActions();
  const maximized = useWindowMaximized();

  // The second press of a double click toggles maximise; a first press starts moving the window.
  // Reading the press count here, rather than waiting for dblclick, keeps a drag from eating it.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || onControl(event)) return;
    if (event.detail === 2) frame.toggleMaximize();
    else if (event.detail === 1) frame.startDragging();
  };

  return (
    <header
      data-drag-region
      onMouseDown={onMouseDown}
      className="fixed inset-x-0 top-0 z-50 flex select-none items-center gap-4 border-b px-3 font-v3 text-[13px]"
      style={{
        height: TITLE_BAR_HEIGHT,
        background: "var(--barra)",
        borderColor: "rgba(var(--tinta), 0.08)",
        color: "var(--tx2)",
      }}
    >
      <div className="flex min-w-0 items-center gap-2">
        <span
          aria-hidden
          className="h-2.5 w-2.5 flex-none rounded-full"
          style={{ background: "radial-gradient(circle at 35% 35%, var(--o1), var(--o3))" }}
        />
        <span className="fd font-semibold" style={{ color: "var(--tx1)" }}>
          Velmora
        </span>
        {detalle && (
          <>
            <span aria-hidden>·</span>
            <span className="truncate">{detalle}</span>
          </>
        )}
      </div>
      <div className="flex min-w-0 flex-1 items-center justify-center gap-4" aria-live="polite">
        {avisos.slice(0, 2).map((aviso) => (
          <span key={aviso.cls} className="flex items-center gap-2">
            <span className={`rt-aviso ${aviso.cls}`}>{aviso.t}</span>
            {aviso.acc && (
              <button
                type="button"
                onClick={aviso.go}
                className="rounded-full px-2 py-0.5 text-xs font-medium"
                style={{ background: "rgba(var(--velo), 0.08)", color: "var(--tx1)" }}
              >
                {aviso.acc}
              </button>
            )}
          </span>
        ))}
      </div>
      <div className="flex items-center">
        <WindowButton label="Minimizar" onClick={frame.minimize}>
          <Minus aria-hidden className="h-4 w-4" />
        </WindowButton>
        <WindowButton label={maximized ? "Restaurar" : "Maximizar"} onClick={frame.toggleMaximize}>
          {maximized ? (
            <Copy aria-hidden className="h-3.5 w-3.5" />
          ) : (
            <Square aria-hidden className="h-3.5 w-3.5" />
          )}
        </WindowButton>
        <WindowButton label="Cerrar" onClick={frame.close} danger>
          <X aria-hidden className="h-4 w-4" />
        </WindowButton>
      </div>
    </header>
  );
}

function WindowButton(props: {
  label: string;
  onClick(): void;
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      onClick={props.onClick}
      className={`flex h-8 w-10 items-center justify-center rounded ${
        props.danger
          ? "hover:bg-[var(--mal)] hover:text-white"
          : "hover:bg-[rgba(var(--velo),0.08)]"
      }`}
    >
      {props.children}
    </button>
  );
}
