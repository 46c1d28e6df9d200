// The opening hours, a row per group of days, and a note.
import { useState } from "react";
import { fieldClass } from "../../classic/parts";
import { sectionPayload } from "../model";
import { cell, Field, Rows, SaveButton, type FormProps } from "./formKit";

export function HoursForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config.hours);
  return (
    <>
      <Rows
        rows={draft.schedule}
        onChange={(schedule) => setDraft({ ...draft, schedule })}
        blank={() => ({ days: "", open: "09:00", close: "18:00" })}
        add="Agregar horario"
        render={(row, set) => (
          <>
            {cell("Dias", row.days, (days) => set({ ...row, days }))}
            <input
              type="time"
              aria-label="Abre"
              className={fieldClass}
              value={row.open}
              onChange={(e) => set({ ...row, open: e.target.value })}
            />
            <input
              type="time"
              aria-label="Cierra"
              className={fieldClass}
              value={row.close}
              onChange={(e) => set({ ...row, close: e.target.value })}
            />
          </>
        )}
      />
      <Field
        label="Notas"
        value={draft.notes}
        onChange={(notes) => setDraft({ ...draft, notes })}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.hours(draft)} />
    </>
  );
}
