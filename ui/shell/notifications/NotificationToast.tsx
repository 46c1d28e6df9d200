import { useCallback, useEffect, useRef, useState } from "react";
import type { NotificationMessage } from "./messages";
import { CloseButton } from "./CloseButton";
import { truncate } from "./format";

export interface NotificationToastProps {
  notification: NotificationMessage;
  onDismiss(): void;
  onMarkRead?(id: string | number): void;
  autoDismissMs?: number;
}

const KINDS: Record<string, { label: string; accent: string }> = {
  event_reminder: { label: "Recordatorio", accent: "bg-sky-500" },
  daily_briefing: { label: "Briefing del dia", accent: "bg-amber-500" },
  task_overdue: { label: "Tarea vencida", accent: "bg-rose-500" },
  task_assigned: { label: "Nueva tarea", accent: "bg-emerald-500" },
  memory_insight: { label: "Insight", accent: "bg-violet-500" },
};
const fallbackKind = { label: "Notificacion", accent: "bg-neutral-500" };
const SLIDE_MS = 300;

/** One pop-up notification that closes by itself; closing marks it read. */
export function NotificationToast({
  notification,
  onDismiss,
  onMarkRead,
  autoDismissMs = 8000,
}: NotificationToastProps) {
  const [leaving, setLeaving] = useState(false);
  // The bar starts full and empties over the toast's life once it is on screen.
  const [running, setRunning] = useState(false);
  const closing = useRef(false);
  const callbacks = useRef({ onDismiss, onMarkRead });
  callbacks.current = { onDismiss, onMarkRead };

  const close = useCallback(() => {
    if (closing.current) return;
    closing.current = true;
    setLeaving(true);
    window.setTimeout(() => {
      callbacks.current.onDismiss();
      if (notification.id !== undefined) callbacks.current.onMarkRead?.(notification.id);
    }, SLIDE_MS);
  }, [notification.id]);

  useEffect(() => {
    const timer = window.setTimeout(close, autoDismissMs);
    const frame = window.requestAnimationFrame(() => setRunning(true));
    return () => {
      window.clearTimeout(timer);
      window.cancelAnimationFrame(frame);
    };
  }, [close, autoDismissMs]);

  if (!notification.content) return null;
  const { label, accent } = KINDS[notification.type] ?? fallbackKind;
  return (
    <div
      role="status"
      className={`relative w-80 overflow-hidden rounded-xl border border-black/10 bg-white shadow-lg transition-all duration-300 dark:border-white/10 dark:bg-neutral-900 ${
        leaving ? "translate-x-full opacity-0" : "translate-x-0 opacity-100"
      }`}
    >
      <div className="flex items-start gap-3 p-3">
        <span aria-hidden className={`mt-1.5 h-2 w-2 shrink-0 rounded-full ${accent}`} />
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold uppercase tracking-wide opacity-70">{label}</p>
          <p className="text-sm">{truncate(notification.content, 200)}</p>
          {notification.sender_name && (
            <p className="mt-1 text-xs opacity-60">De: {notification.sender_name}</p>
          )}
        </div>
        <CloseButton onClose={close} />
      </div>
      <div
        aria-hidden
        data-testid="toast-progress"
        className={`h-0.5 ${accent}`}
        style={{
          width: running ? "0%" : "100%",
          transition: running ? `width ${autoDismissMs}ms linear` : "none",
        }}
      />
    </div>
  );
}
