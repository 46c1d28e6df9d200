// The persona fields of a key: its name, how it is and what it knows, with the note on what the
// program can and cannot do with them.
import { useId } from "react";
import { PERSONA_LIMITS, type Persona } from "./keysApi";

const NOTE =
  "Se guarda cifrado en tu caja y solo tú lo cambias desde aquí; el programa no puede leerlo ni editarlo por la API. Aun así, quien converse con esta llave podría sonsacarle lo que escribas: no pongas contraseñas ni nada que no quieras que lean.";
const READS_YOUR_THINGS =
  " Esta llave además puede ver tus cosas; si es para otras personas, quítale «Ver tus cosas».";

export function V3PersonaFields({
  persona,
  onChange,
  seesYourThings,
}: {
  persona: Persona;
  onChange(persona: Persona): void;
  seesYourThings: boolean;
}) {
  const ids = { name: useId(), personality: useId(), knowledge: useId() };
  return (
    <div className="ak-form">
      <label className="cf-field" htmlFor={ids.name}>
        Cómo se llama
      </label>
      <input
        id={ids.name}
        className="cf-input"
        placeholder="Ej. Nube"
        maxLength={PERSONA_LIMITS.name}
        value={persona.name}
        onChange={(e) => onChange({ ...persona, name: e.target.value })}
      />
      <label className="cf-field" htmlFor={ids.personality}>
        Cómo es
      </label>
      <textarea
        id={ids.personality}
        className="cf-input"
        rows={3}
        maxLength={PERSONA_LIMITS.personality}
        value={persona.personality}
        onChange={(e) => onChange({ ...persona, personality: e.target.value })}
      />
      <label className="cf-field" htmlFor={ids.knowledge}>
        Lo que sabe
      </label>
      <textarea
        id={ids.knowledge}
        className="cf-input"
        rows={4}
        maxLength={PERSONA_LIMITS.knowledge}
        value={persona.knowledge}
        onChange={(e) => onChange({ ...persona, knowledge: e.target.value })}
      />
      <span className="ak-count">
        {persona.knowledge.length} / {PERSONA_LIMITS.knowledge}
      </span>
      <p className="int-note">
        {NOTE}
        {seesYourThings ? READS_YOUR_THINGS : ""}
      </p>
    </div>
  );
}
