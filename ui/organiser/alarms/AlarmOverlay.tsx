// The card of a ringing alarm, over the whole main window: snooze or dismiss, and it closes.
import { Bell, X } from "lucide-react";
import { useRef, useState } from "react";
import { useModalFocus } from "../../shell/focus";
import { useBusyAction } from "../../shell/kit";
import { useNotifications } from "../../shell/notifications";
import { callBox, defaultFetcher, type Fetcher } from "../common/request";
import { clockText, firedAlarm, type AlarmFired } from "./alarms";
import "./alarms.css";

export interface AlarmOverlayProps {
  request?: Fetcher;
}

// One ring is one (alarm, moment): the same message twice shows once, while the same alarm ringing
// again after a snooze, or the next day, shows again.
const ringKey = (ring: AlarmFired) => `${ring.alarm_id}\u0000${ring.created_at ?? ""}`;

export function AlarmOverlay({ request = defaultFetcher }: AlarmOverlayProps) {
  const [ring, setRing] = useState<AlarmFired | null>(null);
  const snoozing = useBusyAction();
  const lastShown = useRef<string | null>(null);
  const card = useRef<HTMLDivElement>(null);
  // It rings over whatever the user was doing: the focus goes to the first of its answers marked
  // (snoozing when it can, else dismissing), and back to where it was when the card closes.
  useModalFocus(card, { open: ring !== null, onClose: () => setRing(null) });

  useNotifications((message) => {
    const fired = firedAlarm(message);
    if (!fired || ringKey(fired) === lastShown.current) return;
    lastShown.current = ringKey(fired);
    setRing(fired);
  });

  if (!ring) return null;
  const path = `alarms/${encodeURIComponent(ring.alarm_id)}`;
  const close = () => setRing(null);
  const minutes = ring.snooze_minutes;
  const at = ring.created_at ? new Date(ring.created_at) : null;

  const snooze = () => {
    if (minutes === undefined) return;
    // The card closes whatever the box answers: the ring is over either way.
    void snoozing.run(async () => {
      await callBox(request, "POST", `${path}/snooze`, { minutes });
      close();
    });
  };
  const dismiss = () => {
    close();
    void callBox(request, "POST", `${path}/dismiss`);
  };

  return (
    <div
      ref={card}
      className="fixed inset-0 z-[90] flex items-center justify-center bg-slate-950/80 p-6"
      role="alertdialog"
      aria-modal="true"
      aria-label="Alarma"
      tabIndex={-1}
    >
      <div className="relative flex w-full max-w-sm flex-col items-center gap-4 rounded-3xl bg-white p-8 text-center text-slate-900 shadow-2xl dark:bg-slate-900 dark:text-white">
        <button
          type="button"
          className="absolute right-3 top-3 rounded-full p-2 text-slate-400 hover:text-slate-700"
          aria-label="Cerrar"
          onClick={close}
        >
          <X className="h-5 w-5" aria-hidden />
        </button>
        <Bell className="alarm-bell h-14 w-14 text-amber-500" aria-hidden />
        {at && !Number.isNaN(at.getTime()) && (
          <p className="text-4xl font-bold tabular-nums">{clockText(at)}</p>
        )}
        <h2 className="text-xl font-semibold">{ring.label || "Alarma"}</h2>
        {ring.briefing && (
          <p className="whitespace-pre-line text-sm text-slate-600 dark:text-slate-300">
            {ring.briefing}
          </p>
        )}
        <div className="flex w-full flex-col gap-2">
          {minutes !== undefined && (
            <button
              type="button"
              className="rounded-xl bg-amber-500 px-4 py-3 font-semibold text-white disabled:opacity-60"
              data-autofocus
              disabled={snoozing.busy}
              onClick={snooze}
            >
              {snoozing.busy ? "Posponiendo..." : `Posponer ${minutes} min`}
            </button>
          )}
          <button
            type="button"
            className="rounded-xl border border-slate-300 px-4 py-3 font-semibold dark:border-slate-700"
            data-autofocus
            onClick={dismiss}
          >
            Descartar
          </button>
        </div>
      </div>
    </div>
  );
}
