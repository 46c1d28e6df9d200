// The v3 calendar: the month, the chosen day's column, an event's card, the editor, and toasts
// with undo. Every change goes to the box and the list is read again from it.
import { useEffect, useState } from "react";
import { useV3Toasts, V3Button } from "../../shell/v3kit";
import { capitalized, dayOf, MONTHS, sameDay, startOfDay } from "../common/dates";
import type { OrganiserPageProps } from "../common/pageProps";
import { useNow } from "../common/useNow";
import "../organiser.css";
import {
  eventForUndo,
  EVENT_TYPES,
  occursV3,
  TYPE_LABELS,
  TYPE_COLOURS,
  type CalendarEvent,
} from "./events";
import { shiftMonth } from "./month";
import { useEvents } from "./useEvents";
import { V3DayColumn } from "./V3DayColumn";
import { V3EventCard } from "./V3EventCard";
import { V3EventEditor } from "./V3EventEditor";
import { V3MonthGrid } from "./V3MonthGrid";
import {
  editorFields,
  formOf,
  newForm,
  PATCH_TOO_OLD_TEXT,
  SAVE_FAILED_TEXT,
  type EditorForm,
} from "./v3Editor";

const firstOf = (day: Date) => new Date(day.getFullYear(), day.getMonth(), 1);

export function V3CalendarPage({ auth }: OrganiserPageProps) {
  const { events, loading, error, refresh, deleteEvent, api } = useEvents();
  const toasts = useV3Toasts();
  const now = useNow();
  const today = startOfDay(now);
  const [month, setMonth] = useState(() => firstOf(today));
  const [chosen, setChosen] = useState(today);
  const [card, setCard] = useState<CalendarEvent | null>(null);
  const [editor, setEditor] = useState<{ form: EditorForm; editing: CalendarEvent | null } | null>(
    null,
  );
  const [saving, setSaving] = useState(false);
  const name = auth.agentName;

  // Escape closes the card first, then the editor.
  useEffect(() => {
    if (!card && !editor) return undefined;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      if (card) setCard(null);
      else setEditor(null);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [card, editor]);

  const goToMonth = (by: number) => {
    const next = shiftMonth(month, by);
    setMonth(next);
    setChosen(next);
  };
  const choose = (day: Date) => {
    setChosen(day);
    if (day.getMonth() !== month.getMonth() || day.getFullYear() !== month.getFullYear()) {
      setMonth(firstOf(day));
    }
  };

  const remove = async (event: CalendarEvent) => {
    setCard(null);
    const deleted = await deleteEvent(event.id);
    if (!deleted) {
      toasts.avisa(`No pude eliminar «${event.title}»`, { cls: "mal" });
      return;
    }
    await refresh();
    toasts.avisa(`Eliminé «${event.title}»`, {
      deshacer: async () => {
        const back = await api.create(eventForUndo(event));
        await refresh();
        toasts.avisa(back.ok ? `Regresé «${event.title}»` : "No pude regresarlo", {
          cls: back.ok ? undefined : "mal",
        });
      },
    });
  };

  const save = async () => {
    if (!editor || saving) return;
    const fields = editorFields(editor.form, editor.editing);
    setSaving(true);
    const answer = editor.editing
      ? await api.update(editor.editing.id, fields)
      : await api.create(fields);
    setSaving(false);
    if (!answer.ok) {
      const text = editor.editing && answer.status === 405 ? PATCH_TOO_OLD_TEXT : SAVE_FAILED_TEXT;
      toasts.avisa(text, { cls: "mal" });
      return;
    }
    const title = String(fields.title);
    const wasEditing = editor.editing !== null;
    setEditor(null);
    await refresh();
    const day = dayOf(fields.date);
    if (day) choose(day);
    toasts.avisa(wasEditing ? `Cambié «${title}»` : `Agendé «${title}»`);
  };

  const openNew = () => {
    setCard(null);
    setEditor({ form: newForm(chosen), editing: null });
  };
  const dayEvents = events.filter((e) => occursV3(e, chosen));
  const failedEmpty = error !== null && events.length === 0;

  return (
    <div className="org-page org-cal">
      <header className="org-head">
        <h1 className="fd">
          {capitalized(MONTHS[month.getMonth()])} {month.getFullYear()}
        </h1>
        <button
          type="button"
          className="org-icon"
          aria-label="Mes anterior"
          onClick={() => goToMonth(-1)}
        >
          ‹
        </button>
        <button
          type="button"
          className="org-icon"
          aria-label="Mes siguiente"
          onClick={() => goToMonth(1)}
        >
          ›
        </button>
        <V3Button
          t="Hoy"
          tipo="text"
          onClick={() => {
            setMonth(firstOf(today));
            setChosen(today);
          }}
        />
        <ul className="org-legend" aria-label="Tipos">
          {EVENT_TYPES.map((t) => (
            <li key={t}>
              <span style={{ background: TYPE_COLOURS[t] }} aria-hidden />
              {TYPE_LABELS[t]}
            </li>
          ))}
        </ul>
        <V3Button t="Nuevo evento" tipo="primary" onClick={openNew} />
      </header>
      {failedEmpty ? (
        <div className="org-vacio" role="alert">
          <h2 className="fd">No pude leer tu calendario</h2>
          <p>
            Tu caja tardó demasiado en contestar. Tus eventos no se movieron y sus avisos siguen
            programados.
          </p>
          <div className="org-fila">
            <V3Button t="Reintentar" tipo="primary" onClick={() => void refresh()} />
            <V3Button t="Nuevo evento" tipo="text" onClick={openNew} />
          </div>
        </div>
      ) : (
        !loading &&
        events.length === 0 && (
          <div className="org-vacio">
            <h2 className="fd">Tu calendario está vacío</h2>
            <p>
              {`Agrega una cita, una rutina o un medicamento, o díselo a ${name}: «el martes a las 5, dentista».`}
            </p>
          </div>
        )
      )}
      <div className="org-cal-body">
        <div>
          <V3MonthGrid
            month={month}
            chosen={chosen}
            today={today}
            events={events}
            onChoose={choose}
            onMonth={setMonth}
          />
          <p className="org-nota">
            {`También puedes decirle a ${name}: «recuérdame la pastilla a las 9 todos los días».`}
          </p>
        </div>
        <V3DayColumn
          day={chosen}
          events={dayEvents}
          loading={loading}
          now={sameDay(chosen, now) ? now : null}
          onOpen={(e) => setCard(e)}
        />
      </div>
      {card && (
        <V3EventCard
          event={card}
          onClose={() => setCard(null)}
          onEdit={() => {
            setEditor({ form: formOf(card, chosen), editing: card });
            setCard(null);
          }}
          onDelete={() => void remove(card)}
        />
      )}
      {editor && (
        <V3EventEditor
          editing={editor.editing !== null}
          form={editor.form}
          saving={saving}
          onChange={(form) => setEditor({ ...editor, form })}
          onSave={() => void save()}
          onCancel={() => setEditor(null)}
        />
      )}
      {toasts.vista}
    </div>
  );
}
