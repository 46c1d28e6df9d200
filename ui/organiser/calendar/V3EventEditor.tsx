// The v3 editor of one event, with its live summary for screen readers and as a preview.
import { useRef } from "react";
import { useModalFocus } from "../../shell/focus";
import { V3Button } from "../../shell/v3kit";
import {
  EVENT_TYPES,
  eventSummary,
  RECURRENCES,
  RECURRENCE_LABELS,
  REMINDER_OFFSETS,
  TYPE_LABELS,
  TYPE_PLACEHOLDERS,
} from "./events";
import { dayOf } from "../common/dates";
import { formReady, hasChannel, TITLE_LIMIT, type EditorForm } from "./v3Editor";

const WEEK_BUTTONS = ["L", "M", "M", "J", "V", "S", "D"];
const WEEK_NAMES = ["lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"];

export interface V3EventEditorProps {
  editing: boolean;
  form: EditorForm;
  saving: boolean;
  onChange(form: EditorForm): void;
  onSave(): void;
  onCancel(): void;
}

export function V3EventEditor({
  editing,
  form,
  saving,
  onChange,
  onSave,
  onCancel,
}: V3EventEditorProps) {
  const set = (change: Partial<EditorForm>) => onChange({ ...form, ...change });
  const editor = useRef<HTMLDivElement>(null);
  // The title is what every event needs; the type chips above it already have a default.
  const title = useRef<HTMLInputElement>(null);
  useModalFocus(editor, { onClose: onCancel, initial: title });
  const ready = formReady(form) && !saving;
  const monthDay = dayOf(form.date)?.getDate();
  const toggleDay = (d: number) =>
    set({
      weekDays: form.weekDays.includes(d)
        ? form.weekDays.filter((x) => x !== d)
        : [...form.weekDays, d],
    });
  return (
    <div
      ref={editor}
      className="org-editor"
      role="dialog"
      aria-labelledby="org-editor-t"
      tabIndex={-1}
    >
      <h3 id="org-editor-t" className="fd">
        {editing ? "Editar evento" : "Nuevo evento"}
      </h3>
      <div className="org-fila" role="group" aria-label="Tipo">
        {EVENT_TYPES.map((t) => (
          <button
            key={t}
            type="button"
            className="org-chip"
            aria-pressed={form.type === t}
            onClick={() => set({ type: t })}
          >
            {TYPE_LABELS[t]}
          </button>
        ))}
      </div>
      <label className="org-campo">
        Qué
        <input
          ref={title}
          className="cf-input"
          value={form.title}
          maxLength={TITLE_LIMIT}
          placeholder={TYPE_PLACEHOLDERS[form.type]}
          onChange={(e) => set({ title: e.target.value.slice(0, TITLE_LIMIT) })}
          onKeyDown={(e) => {
            if (e.key === "Enter" && ready) onSave();
          }}
        />
      </label>
      <label className="org-campo">
        A qué hora
        <input
          className="cf-input"
          type="time"
          value={form.time}
          onChange={(e) => set({ time: e.target.value })}
        />
      </label>
      <div className="org-campo">
        Cada cuándo
        <div className="org-fila" role="group" aria-label="Cada cuándo">
          {RECURRENCES.map((r) => (
            <button
              key={r}
              type="button"
              className="org-chip"
              aria-pressed={form.recurrence === r}
              onClick={() => set({ recurrence: r })}
            >
              {RECURRENCE_LABELS[r]}
            </button>
          ))}
        </div>
      </div>
      {(form.recurrence === "once" || form.recurrence === "monthly") && (
        <label className="org-campo">
          {form.recurrence === "once" ? "Qué día" : "Desde qué día"}
          <input
            className="cf-input"
            type="date"
            value={form.date}
            onChange={(e) => set({ date: e.target.value })}
          />
          {form.recurrence === "monthly" && monthDay && (
            <span className="org-nota">{`El día ${monthDay} de cada mes.`}</span>
          )}
        </label>
      )}
      {form.recurrence === "weekly" && (
        <div className="org-fila" role="group" aria-label="Qué días">
          {WEEK_BUTTONS.map((label, d) => (
            <button
              key={WEEK_NAMES[d]}
              type="button"
              className="org-chip"
              aria-label={WEEK_NAMES[d]}
              aria-pressed={form.weekDays.includes(d)}
              onClick={() => toggleDay(d)}
            >
              {label}
            </button>
          ))}
        </div>
      )}
      <div className="org-campo">
        Avísame por
        <div className="org-fila" role="group" aria-label="Avísame por">
          {(
            [
              ["App", "notifyApp"],
              ["Voz", "notifyVoice"],
              ["Telegram", "notifyTelegram"],
            ] as const
          ).map(([label, key]) => (
            <button
              key={key}
              type="button"
              className="org-chip"
              aria-pressed={form[key]}
              onClick={() => set({ [key]: !form[key] })}
            >
              {label}
            </button>
          ))}
        </div>
      </div>
      {hasChannel(form) && (
        <label className="org-campo">
          Cuándo te aviso
          <select
            className="cf-input"
            value={form.remindBefore}
            onChange={(e) => set({ remindBefore: Number(e.target.value) })}
          >
            {REMINDER_OFFSETS.map((o) => (
              <option key={o.minutes} value={o.minutes}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
      )}
      <p className="org-resumen" aria-live="polite">
        {eventSummary(form)}
      </p>
      <div className="org-card-acts">
        <V3Button t="Cancelar" tipo="text" onClick={onCancel} />
        <V3Button t="Guardar" tipo="primary" disabled={!ready} onClick={onSave} />
      </div>
    </div>
  );
}
