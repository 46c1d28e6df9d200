// The v3 rules tab: the standing instructions as a list, written whole on every change with an
// undo that writes the previous list back.
import type { TabId } from "../../shell/frame";
import { useCallback, useEffect, useRef, useState } from "react";
import {
  V3Button,
  V3Card,
  V3Explain,
  V3Loading,
  V3Row,
  V3RequestError,
  type V3Toasts,
} from "../../shell/v3kit";
import { v3Memory } from "./memoryApi";

export const RULE_TEMPLATES: [string, string[]][] = [
  [
    "Asistente personal",
    ["Recuérdame las cosas un día antes", "Si algo es urgente, dímelo primero"],
  ],
  [
    "Hospitalidad",
    [
      "Trata a los huéspedes de usted",
      "Nunca confirmes una reservación sin revisar disponibilidad",
    ],
  ],
  [
    "Médico",
    [
      "No des diagnósticos: sugiere consultar a un médico",
      "Cuida la privacidad de los datos de salud",
    ],
  ],
];

const TOO_OLD = "Tu caja todavía no sabe guardar instrucciones: actualízala y vuelve aquí.";
const tooOld = (e: unknown) =>
  e instanceof V3RequestError && (e.status === 404 || e.status === 405);

/** The rules a template would add: only those not there yet. */
export const missingRules = (rules: string[], template: string[]) =>
  template.filter((r) => !rules.includes(r));

export function V3Rules({
  avisa,
  onTab,
}: {
  avisa: V3Toasts["avisa"];
  onTab?: (tab: TabId) => void;
}) {
  const [rules, setRules] = useState<string[] | null>(null);
  const [old, setOld] = useState(false);
  const [failed, setFailed] = useState(false);
  const [draft, setDraft] = useState("");
  // Writes go one at a time, so an undo cannot cross a change still on its way.
  const writing = useRef<Promise<unknown>>(Promise.resolve());

  const load = useCallback(async () => {
    try {
      setRules(await v3Memory.rules());
      setFailed(false);
    } catch (e) {
      if (tooOld(e)) setOld(true);
      else setFailed(true);
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);

  const write = (next: string[], previous: string[], done: string, undoable = true) => {
    setRules(next);
    writing.current = writing.current.then(async () => {
      try {
        await v3Memory.saveRules(next);
        if (undoable) {
          avisa(done, {
            cls: "ok",
            deshacer: () => write(previous, next, "Lo dejé como estaba", false),
          });
        } else avisa(done, { cls: "ok" });
      } catch (e) {
        setRules(previous);
        if (tooOld(e)) setOld(true);
        avisa("No pude guardar la regla", { cls: "mal" });
      }
    });
  };

  if (old)
    return (
      <V3Card h="Instrucciones">
        <V3Row t={TOO_OLD} />
      </V3Card>
    );
  if (failed && !rules) {
    return (
      <V3Card h="Instrucciones">
        <V3Row t="No pude leer tus instrucciones">
          <V3Button t="Reintentar" onClick={() => void load()} />
        </V3Row>
      </V3Card>
    );
  }
  if (!rules) return <V3Loading />;

  const add = () => {
    const rule = draft.trim();
    if (!rule) return;
    setDraft("");
    write([...rules, rule], rules, "Agregué la regla");
  };

  return (
    <>
      <V3Card h="Instrucciones">
        {rules.map((rule, at) => (
          <V3Row key={`${at}-${rule}`} t={rule}>
            <V3Button
              t="Quitar"
              tipo="text"
              onClick={() =>
                write(
                  rules.filter((_, i) => i !== at),
                  rules,
                  "Quité la regla",
                )
              }
            />
          </V3Row>
        ))}
        <input
          className="cf-input"
          maxLength={300}
          aria-label="Nueva regla"
          placeholder="Nueva regla… «cuando hables de dinero, usa pesos»"
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") add();
          }}
        />
      </V3Card>
      <V3Card h="Plantillas">
        {RULE_TEMPLATES.map(([name, template]) => {
          const missing = missingRules(rules, template);
          return (
            <V3Row key={name} t={name} d={template.join(" · ")}>
              <V3Button
                t="Agregar"
                disabled={missing.length === 0}
                onClick={() =>
                  write(
                    [...rules, ...missing],
                    rules,
                    `Agregué ${missing.length} ${missing.length === 1 ? "regla" : "reglas"} de ${name}`,
                  )
                }
              />
            </V3Row>
          );
        })}
      </V3Card>
      <V3Explain>
        Estas reglas valen en cada conversación, por voz y por texto. Lo demás de mi forma de ser
        está en{" "}
        <button type="button" className="mem-link" onClick={() => onTab?.("settings")}>
          Configuración › Personalidad
        </button>
        . No las ven quienes te escriben a un número que atiende a clientes: ahí solo cuenta la
        ficha de tu negocio.
      </V3Explain>
    </>
  );
}
