// Making a key in the v3 tab: what it is for, what it may do (presets or one scope at a time, with
// the summary in words), an optional personality, and the owner's password and code. The whole key
// then shows once, and lives only in this component's state until "Ya la guardé".
import { useState } from "react";
import { copyText, useBusyAction } from "../../shell/kit";
import { V3Button, V3Card, V3Mono, V3Notice, V3Switch } from "../../shell/v3kit";
import type { V3ConnectionTabProps } from "../v3/V3IntegrationsPage";
import { EMPTY_PERSONA, personaOrNull, type NewKey, type V3KeysApi } from "./keysApi";
import {
  closure,
  currentPreset,
  scopeGroups,
  scopeSummary,
  turnOff,
  turnOn,
  type ScopeCatalogue,
} from "./scopes";
import { V3PersonaFields } from "./V3PersonaFields";
import { V3SecretFields } from "./V3SecretFields";

const TONES = { bad: "mal", good: "ok", attention: "atento" } as const;
const NAME_LIMIT = 80;

/** The first check a filled form fails, in the order the user reads the form; null when none. */
export function createFormProblem(name: string, scopes: readonly string[], password: string) {
  if (name.trim() === "") return "Escribe para qué programa es la llave";
  if (scopes.length === 0) return "Elige al menos una cosa que pueda hacer";
  if (password === "") return "Escribe tu clave para confirmar que eres tú";
  return null;
}

export function V3KeyCreate({
  api,
  catalogue,
  avisa,
  onCreated,
  onClose,
}: {
  api: V3KeysApi;
  catalogue: ScopeCatalogue;
  avisa: V3ConnectionTabProps["avisa"];
  /** A key was made: the lists are read again. */
  onCreated(): void;
  onClose(): void;
}) {
  const [name, setName] = useState("");
  const [scopes, setScopes] = useState<string[]>(() => catalogue.defaults);
  const [ownPersona, setOwnPersona] = useState(false);
  const [persona, setPersona] = useState(EMPTY_PERSONA);
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  // What confirmed this attempt is never kept for the next one.
  const creating = useBusyAction(undefined, {
    after: () => {
      setPassword("");
      setCode("");
    },
  });
  const { busy } = creating;
  const [secret, setSecret] = useState<string | null>(null);

  const preset = currentPreset(scopes, catalogue);
  const summary = scopeSummary(scopes, catalogue);

  const create = () => {
    const found = createFormProblem(name, scopes, password);
    setProblem(found);
    if (found) return;
    const request: NewKey = { name: name.trim(), scopes, credential: password };
    if (code !== "") request.totp_code = code;
    const chosen = ownPersona ? personaOrNull(persona) : null;
    if (chosen) request.persona = chosen;
    void creating.run(async () => {
      try {
        setSecret(await api.create(request));
        onCreated();
      } catch (failure) {
        avisa(failure instanceof Error ? failure.message : "No pude crear la llave", {
          cls: "mal",
        });
      }
    });
  };

  if (secret !== null) {
    return (
      <V3Card h={`Llave «${name.trim()}»`}>
        <div className="ak-form">
          <V3Notice t="Cópiala ahora: no la vuelvo a mostrar." tono="atento" />
          <V3Mono v={secret} />
          <div className="int-actions">
            <V3Button
              t="Copiar"
              onClick={() =>
                void copyText(secret).then((ok) => {
                  if (ok) avisa("Copié la llave", { cls: "ok" });
                })
              }
            />
            <V3Button
              t="Ya la guardé"
              tipo="primary"
              onClick={() => {
                setSecret(null);
                onClose();
              }}
            />
          </div>
        </div>
      </V3Card>
    );
  }

  return (
    <V3Card h="Crear llave">
      <div className="ak-form">
        <label className="cf-field" htmlFor="ak-name">
          Para qué programa es
        </label>
        <input
          id="ak-name"
          className="cf-input"
          placeholder="Mi agente de facturas"
          maxLength={NAME_LIMIT}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <h4 className="fd int-sub">Qué puede hacer</h4>
        {catalogue.presets.length > 0 && (
          <div className="cf-seg" role="group" aria-label="Permisos de una vez">
            {catalogue.presets.map((p) => (
              <button
                key={p.id}
                type="button"
                className={preset?.id === p.id ? "on" : undefined}
                aria-pressed={preset?.id === p.id}
                onClick={() => setScopes(closure(p.scopes, catalogue))}
              >
                {p.label}
              </button>
            ))}
          </div>
        )}
        <p className="int-note">{preset ? preset.help : "A la medida: elige abajo una por una."}</p>
        {scopeGroups(catalogue).map((group) => (
          <fieldset key={group.group} className="ak-group">
            <legend className="fd">{group.group}</legend>
            {group.scopes.map((s) => {
              const on = scopes.includes(s.scope);
              return (
                <div key={s.scope} className="cf-row">
                  <div className="cf-row-text">
                    <div className="cf-row-t">{s.label || s.scope}</div>
                    {s.help && <div className="cf-row-d">{s.help}</div>}
                  </div>
                  <div className="cf-row-ctl">
                    <V3Switch
                      on={on}
                      t={s.label || s.scope}
                      onClick={() =>
                        setScopes((now) =>
                          on ? turnOff(now, s.scope, catalogue) : turnOn(now, s.scope, catalogue),
                        )
                      }
                    />
                  </div>
                </div>
              );
            })}
          </fieldset>
        ))}
        <p className={`ak-summary rt-aviso ${TONES[summary.tone]}`} aria-live="polite">
          {summary.text}
        </p>
        <div className="cf-row">
          <div className="cf-row-text">
            <div className="cf-row-t">Darle su propia personalidad</div>
            <div className="cf-row-d">
              Otro nombre, otra forma de ser y lo que debe saber. Para usarla en otra cosa, como el
              bot de un negocio.
            </div>
          </div>
          <div className="cf-row-ctl">
            <V3Switch
              on={ownPersona}
              t="Darle su propia personalidad"
              onClick={() => setOwnPersona((now) => !now)}
            />
          </div>
        </div>
        {ownPersona && (
          <V3PersonaFields
            persona={persona}
            onChange={setPersona}
            seesYourThings={scopes.includes("tools:read")}
          />
        )}
        <V3SecretFields password={password} code={code} onPassword={setPassword} onCode={setCode} />
        {problem && <V3Notice t={problem} tono="mal" />}
        <div className="int-actions">
          <V3Button t="Cancelar" tipo="text" onClick={onClose} />
          <V3Button t="Crear llave" tipo="primary" disabled={busy} onClick={create} />
        </div>
      </div>
    </V3Card>
  );
}
