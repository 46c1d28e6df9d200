import { Bell } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useModalFocus } from "../../shell/focus";
import type { PanelNotification } from "../../shell/notifications";
import { countBadge } from "./pageRules";
import { v3RelativeTime } from "./v3Rules";

export const SHOWN_NOTIFICATIONS = 8;

/** The notifications the v3 chat shows, and how one is marked read. */
export interface V3NotificationFeed {
  notifications: readonly PanelNotification[];
  markAsRead(id: string | number): unknown;
}

export interface V3NotificationsButtonProps {
  feed: V3NotificationFeed;
  agentName: string;
  now?: () => number;
}

const initialOf = (name: string | null | undefined, agent: string) =>
  ((name ?? "").trim() || agent.trim() || "?").charAt(0).toUpperCase();

const timeOf = (created: unknown, now: number) => {
  const at = typeof created === "string" ? Date.parse(created) : NaN;
  return Number.isNaN(at) ? "" : v3RelativeTime(at, now);
};

/** "Notificaciones" with its unread badge; closing the popover marks everything read. */
export function V3NotificationsButton({
  feed,
  agentName,
  now = Date.now,
}: V3NotificationsButtonProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const unread = feed.notifications.filter((n) => !n.read_at);
  const latest = useRef({ feed, unread });
  latest.current = { feed, unread };

  const close = () => {
    setOpen(false);
    for (const item of latest.current.unread) void latest.current.feed.markAsRead(item.id);
  };
  const closeRef = useRef(close);
  closeRef.current = close;
  const panel = useRef<HTMLDivElement>(null);
  useModalFocus(panel, { open, onClose: close });

  useEffect(() => {
    if (!open) return undefined;
    const away = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) closeRef.current();
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);

  const label = unread.length > 0 ? `Notificaciones, ${unread.length} sin leer` : "Notificaciones";
  const at = now();
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        aria-label={label}
        title={label}
        aria-expanded={open}
        onClick={() => (open ? close() : setOpen(true))}
        className="cf-btn relative"
      >
        <Bell aria-hidden className="h-4 w-4" />
        {unread.length > 0 && (
          <span
            aria-hidden
            className="absolute -right-1 -top-1 rounded-full px-1 text-[10px] text-white"
            style={{ background: "var(--mal)" }}
          >
            {countBadge(unread.length)}
          </span>
        )}
      </button>
      {open && (
        <div
          ref={panel}
          role="dialog"
          aria-label="Notificaciones"
          tabIndex={-1}
          className="absolute right-0 z-30 mt-2 w-80 rounded-xl p-2 shadow-xl"
          style={{ background: "var(--flota)" }}
        >
          <h2 className="px-2 py-1 text-sm font-semibold">Notificaciones</h2>
          {feed.notifications.length === 0 ? (
            <p className="px-2 py-3 text-sm" style={{ color: "var(--tx3)" }}>
              Nada nuevo por ahora.
            </p>
          ) : (
            <ul>
              {feed.notifications.slice(0, SHOWN_NOTIFICATIONS).map((item) => (
                <li key={item.id} className="flex gap-2 px-2 py-2 text-sm">
                  <span aria-hidden className="cf-av">
                    {initialOf(item.sender_name, agentName)}
                  </span>
                  <span className="min-w-0 flex-1">
                    <span className="block break-words">{item.content}</span>
                    <span className="text-xs" style={{ color: "var(--tx3)" }}>
                      {timeOf(item.created_at, at)}
                    </span>
                  </span>
                  {!item.read_at && <span className="sr-only">sin leer</span>}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
