import { Bell, CheckCircle2, ClipboardList } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent } from "react";
import { useOpenSet, VirtualList, type VirtualItem } from "../kit";
import { useModalFocus } from "../focus";
import type { NotificationMessage } from "./messages";
import { CloseButton } from "./CloseButton";
import { notificationDetails, relativeTime } from "./format";

export interface PanelNotification extends NotificationMessage {
  id: string | number;
}

export interface NotificationPanelProps {
  notifications: PanelNotification[];
  onClose(): void;
  onMarkRead(id: string | number): void;
}

const KINDS: Record<string, { label: string; Icon: typeof Bell }> = {
  access_granted: { label: "Acceso concedido", Icon: CheckCircle2 },
  task_assigned: { label: "Tarea asignada", Icon: ClipboardList },
};
const fallbackKind = { label: "Notificación", Icon: Bell };
const MARGIN = 8;
// A row of two clamped lines, before it is measured.
const ROW_PX = 76;

function Row({
  item,
  place,
  open,
  onToggle,
}: {
  item: PanelNotification;
  place: VirtualItem;
  open: boolean;
  onToggle(item: PanelNotification): void;
}) {
  const { label, Icon } = KINDS[item.type] ?? fallbackKind;
  const unread = !item.read_at;
  const details = notificationDetails(item.metadata_json);
  const created = item.created_at ? new Date(item.created_at) : null;
  return (
    <li
      {...place.props}
      className={place.index > 0 ? "border-t border-black/5 dark:border-white/5" : undefined}
    >
      <button
        type="button"
        className="flex w-full gap-3 px-4 py-3 text-left hover:bg-black/5 dark:hover:bg-white/5"
        aria-expanded={open}
        onClick={() => onToggle(item)}
      >
        <Icon aria-hidden className="mt-0.5 h-4 w-4 shrink-0 opacity-70" />
        <span className="min-w-0 flex-1">
          <span className="flex items-center gap-2 text-sm font-medium">
            <span className="truncate">{item.sender_name || label}</span>
            <span className="ml-auto shrink-0 text-xs opacity-60">
              {item.created_at ? relativeTime(item.created_at) : ""}
            </span>
            {unread && (
              <span aria-label="sin leer" className="h-2 w-2 shrink-0 rounded-full bg-sky-500" />
            )}
          </span>
          <span className={`block text-sm opacity-80 ${open ? "" : "line-clamp-2"}`}>
            {item.content}
          </span>
          {open && (
            <span className="mt-2 block space-y-0.5 text-xs opacity-60">
              {details.path && <span className="block">{details.path}</span>}
              {details.taskId && <span className="block">{details.taskId.slice(0, 12)}…</span>}
              {created && Number.isFinite(created.getTime()) && (
                <span className="block">{created.toLocaleString("es")}</span>
              )}
            </span>
          )}
        </span>
      </button>
    </li>
  );
}

/** The list of recent notifications; the header drags it within the window, Escape closes it. */
export function NotificationPanel({ notifications, onClose, onMarkRead }: NotificationPanelProps) {
  const panel = useRef<HTMLDivElement>(null);
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [opened, toggleOpen] = useOpenSet<string | number>();
  const unread = notifications.filter((n) => !n.read_at).length;
  const markRead = useRef(onMarkRead);
  markRead.current = onMarkRead;
  const toggle = useCallback(
    (item: PanelNotification) => {
      toggleOpen(item.id);
      if (!item.read_at) markRead.current(item.id);
    },
    [toggleOpen],
  );

  useModalFocus(panel, { onClose, initial: "first" });

  const startDrag = (event: ReactPointerEvent) => {
    const node = panel.current;
    if (!node || (event.target as HTMLElement).closest("button")) return;
    const rect = node.getBoundingClientRect();
    const from = { x: event.clientX, y: event.clientY, offset };
    const clamp = (value: number, max: number) => Math.min(Math.max(value, MARGIN), max - MARGIN);
    const move = (e: PointerEvent) => {
      const left = clamp(rect.left + e.clientX - from.x, window.innerWidth - rect.width);
      const top = clamp(rect.top + e.clientY - from.y, window.innerHeight - rect.height);
      setOffset({ x: from.offset.x + left - rect.left, y: from.offset.y + top - rect.top });
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const summary =
    notifications.length === 0
      ? "Sin actividad reciente"
      : unread > 0
        ? `${unread} sin leer`
        : "Todo al día";

  return (
    <div
      ref={panel}
      role="dialog"
      aria-label="Notificaciones"
      tabIndex={-1}
      className="flex max-h-[70vh] w-80 flex-col overflow-hidden rounded-2xl border border-black/10 bg-white shadow-xl dark:border-white/10 dark:bg-neutral-900"
      style={{ transform: `translate(${offset.x}px, ${offset.y}px)` }}
    >
      <header
        className="flex cursor-move select-none items-center gap-2 border-b border-black/10 px-4 py-3 dark:border-white/10"
        onPointerDown={startDrag}
      >
        <div className="flex-1">
          <h2 className="text-sm font-semibold">Notificaciones</h2>
          <p className="text-xs opacity-60">{summary}</p>
        </div>
        <CloseButton onClose={onClose} />
      </header>
      {notifications.length === 0 ? (
        <div className="px-4 py-10 text-center">
          <p className="text-sm font-medium">Estás al día</p>
          <p className="text-xs opacity-60">Te avisaremos cuando algo nuevo pase</p>
        </div>
      ) : (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <VirtualList items={notifications} itemKey={(n) => String(n.id)} estimateSize={ROW_PX}>
            {(entry, place) => (
              <Row
                key={place.key}
                item={entry}
                place={place}
                open={opened.has(entry.id)}
                onToggle={toggle}
              />
            )}
          </VirtualList>
        </div>
      )}
      <footer className="border-t border-black/10 px-4 py-2 text-center text-xs opacity-75 dark:border-white/10">
        Gestionado por la IA
      </footer>
    </div>
  );
}
