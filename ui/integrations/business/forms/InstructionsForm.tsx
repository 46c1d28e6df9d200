// The rules the assistant always follows with customers.
import { useState } from "react";
import { fieldClass } from "../../classic/parts";
import { sectionPayload } from "../model";
import { SaveButton, type FormProps } from "./formKit";

export function InstructionsForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config.custom_instructions);
  return (
    <>
      <p className="text-sm opacity-70">
        Instrucciones que la IA siempre debe seguir. Ejemplo: &quot;Si preguntan por tours,
        recomendar la agencia X. Nunca ofrecer descuentos sin autorizacion.&quot;
      </p>
      <textarea
        aria-label="Instrucciones para la IA"
        className={fieldClass}
        rows={5}
        value={draft}
        onChange={(e) => setDraft(e.target.value)}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.instructions(draft)} />
    </>
  );
}
