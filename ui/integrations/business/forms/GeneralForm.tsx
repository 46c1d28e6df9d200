// The business's name, type and description.
import { useState } from "react";
import { fieldClass } from "../../classic/parts";
import { BUSINESS_TYPES, sectionPayload, typeLabel } from "../model";
import { Field, SaveButton, type FormProps } from "./formKit";

export function GeneralForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config);
  const types: string[] = [...BUSINESS_TYPES];
  // A type the box stored that this list does not know is still shown, as it came.
  if (draft.business_type && !types.includes(draft.business_type)) types.push(draft.business_type);
  return (
    <>
      <Field
        label="Nombre del negocio"
        value={draft.business_name}
        onChange={(v) => setDraft({ ...draft, business_name: v })}
      />
      <label className="flex flex-col gap-1 text-sm">
        Tipo de negocio
        <select
          className={fieldClass}
          value={draft.business_type}
          onChange={(e) => setDraft({ ...draft, business_type: e.target.value })}
        >
          <option value="">Sin tipo</option>
          {types.map((t) => (
            <option key={t} value={t}>
              {typeLabel(t)}
            </option>
          ))}
        </select>
      </label>
      <Field
        label="Descripcion"
        multiline
        value={draft.business_description}
        onChange={(v) => setDraft({ ...draft, business_description: v })}
      />
      <SaveButton
        tools={tools}
        disabled={draft.business_name.trim() === ""}
        payload={() => sectionPayload.general(draft)}
      />
    </>
  );
}
