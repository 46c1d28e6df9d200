// The "Alarmas" tab (both designs): alarms made from a sentence, switched on and off, deleted.
import { Bell, BellOff, RefreshCw, Trash2 } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { useNotifications } from "../../shell/notifications";
import { cx, useBusyAction } from "../../shell/kit";
import { useNow } from "../common/useNow";
import { alarmTimeText, isSnoozed, type Alarm } from "./alarms";
import { useAlarms, type UseAlarms } from "./useAlarms";

export const RELOAD_AFTER_RING_MS = 1500;

export interface AlarmsPageProps {
  /** The list; the page's own hook over the box when not given. */
  alarms?: UseAlarms;
  setTimeout?: (callback: () => void, ms: number) => unknown;
}

const activeCount = (n: number) => (n === 1 ? "1 activa" : `${n} activas`);

export function AlarmsPage(props: AlarmsPageProps) {
  const own = useAlarms();
  const list = props.alarms ?? own;
  const later = props.setTimeout ?? ((callback, ms) => window.setTimeout(callback, ms));
  const now = useNow();
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);
  // Done or refused, the typing goes on in the field.
  const adding = useBusyAction(
    (failure) => (failure instanceof Error ? failure.message : String(failure)),
    { after: () => field.current?.focus() },
  );
  const { busy: creating, failure: error } = adding;

  // The box rings the alarm and moves its next time; the list is read again once it has.
  useNotifications((message) => {
    if (message.type === "alarm_fired") later(() => void list.reload(), RELOAD_AFTER_RING_MS);
  });

  const active = list.alarms.filter((a) => a.is_active);
  const inactive = list.alarms.filter((a) => !a.is_active);

  const create = () => {
    const sentence = text.trim();
    if (!sentence || creating) return;
    void adding.run(async () => {
      await list.create(sentence);
      setText("");
    });
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Enter") create();
  };

  const section = (title: string, alarms: Alarm[]) =>
    alarms.length > 0 && (
      <section className="flex flex-col gap-2">
        <h2 className="text-sm font-semibold uppercase tracking-wide text-vel-text-secondary">
          {title}
        </h2>
        {alarms.map((alarm) => (
          <AlarmRow key={alarm.id} alarm={alarm} now={now} list={list} />
        ))}
      </section>
    );

  return (
    <div className="mx-auto flex h-full max-w-3xl flex-col gap-5 overflow-y-auto p-6">
      <header className="flex items-center gap-3">
        <Bell className="h-6 w-6 text-amber-500" aria-hidden />
        <h1 className="text-2xl font-bold">Alarmas</h1>
        <span className="text-sm text-vel-text-secondary">{activeCount(active.length)}</span>
        <button
          type="button"
          className="ml-auto rounded-lg p-2 hover:bg-slate-100 dark:hover:bg-slate-800"
          aria-label="Actualizar"
          title="Actualizar"
          onClick={() => void list.reload()}
        >
          <RefreshCw className={cx("h-5 w-5", list.loading && "animate-spin")} aria-hidden />
        </button>
      </header>

      <div className="flex flex-col gap-1">
        <div className="flex gap-2">
          <input
            ref={field}
            className="min-w-0 flex-1 rounded-lg border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-900"
            placeholder="Ej: en 10 minutos, mañana a las 7, todos los lunes a las 8..."
            value={text}
            onChange={(event) => {
              setText(event.target.value);
              adding.setFailure(null);
            }}
            onKeyDown={onKey}
          />
          <button
            type="button"
            className="rounded-lg bg-amber-500 px-4 py-2 font-medium text-white disabled:opacity-50"
            disabled={creating || !text.trim()}
            onClick={create}
          >
            {creating ? "Creando..." : "Crear"}
          </button>
        </div>
        {error && (
          <p role="alert" className="text-sm text-vel-danger">
            {error}
          </p>
        )}
        <p className="text-xs text-vel-text-secondary">
          Escribe cuándo debe sonar · También puedes decírselo a la IA
        </p>
      </div>

      {list.error && (
        <p role="alert" className="text-sm text-vel-danger">
          {list.error}
        </p>
      )}
      {section("Activas", active)}
      {section("Inactivas", inactive)}
      {list.alarms.length === 0 && !list.loading && (
        <div className="py-10 text-center text-vel-text-secondary">
          <p>No hay alarmas en el historial</p>
          <p className="text-sm">
            Dile a la IA: <q>ponme una alarma en 10 minutos</q>
          </p>
        </div>
      )}
    </div>
  );
}

function AlarmRow({ alarm, now, list }: { alarm: Alarm; now: Date; list: UseAlarms }) {
  const Icon = alarm.is_active ? Bell : BellOff;
  return (
    <div
      className={cx(
        "flex items-center gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700",
        !alarm.is_active && "opacity-60",
      )}
      data-alarm={alarm.id}
    >
      <Icon className="h-5 w-5 shrink-0 text-amber-500" aria-hidden />
      <div className="min-w-0 flex-1">
        <p className="font-medium">
          {alarm.label}
          {alarm.with_briefing && <span className="text-xs text-sky-600"> briefing</span>}
          {isSnoozed(alarm, now) && (
            <span className="ml-2 rounded bg-amber-100 px-1 text-xs text-amber-700">pospuesta</span>
          )}
        </p>
        <p className="text-sm text-vel-text-secondary">{alarmTimeText(alarm, now)}</p>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={alarm.is_active}
        data-focus-key={`alarm-${alarm.id}`}
        aria-label={alarm.is_active ? "Desactivar" : "Activar"}
        title={alarm.is_active ? "Desactivar" : "Activar"}
        className={cx(
          "relative h-6 w-11 rounded-full transition",
          alarm.is_active ? "bg-amber-500" : "bg-slate-300",
        )}
        onClick={() => void list.toggle(alarm)}
      >
        <span
          className={cx(
            "absolute top-0.5 h-5 w-5 rounded-full bg-white transition",
            alarm.is_active ? "left-5" : "left-0.5",
          )}
        />
      </button>
      <button
        type="button"
        aria-label="Eliminar"
        title="Eliminar"
        className="rounded-lg p-2 text-slate-400 hover:text-red-600"
        onClick={() => void list.remove(alarm.id)}
      >
        <Trash2 className="h-4 w-4" aria-hidden />
      </button>
    </div>
  );
}
