// The v3 tab "API de Velmora": the approvals programs wait for, the keys with what each may do, its
// personality and its conversations, the revoked keys that left conversations, the public route
// and how to connect.
import { useCallback, useEffect, useRef, useState } from "react";
import { apiBase } from "../../shell/client";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Explain,
  V3Mono,
  V3Notice,
  V3Row,
} from "../../shell/v3kit";
import type { V3ConnectionTabProps } from "../v3/V3IntegrationsPage";
import type { TabSummary } from "../summaries";
import {
  EMPTY_PERSONA,
  personaOrNull,
  v3KeysApi,
  type ApiKey,
  type Exposure,
  type PendingConfirmation,
  type Persona,
  type V3KeysApi,
} from "./keysApi";
import { EMPTY_CATALOGUE, scopeLabel, type ScopeCatalogue } from "./scopes";
import { connectionBase } from "./snippets";
import { conversationCount, keyTime } from "./times";
import { V3Connect } from "./V3Connect";
import { V3Exposure } from "./V3Exposure";
import { V3KeyConversations } from "./V3KeyConversations";
import { V3KeyCreate } from "./V3KeyCreate";
import { V3PersonaFields } from "./V3PersonaFields";
import "./apikeys.css";

const said = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));
const keysTitle = (n: number) => (n === 1 ? "1 llave" : `${n} llaves`);

/** The tab's line in the page's list: the live keys and what waits for approval. */
export async function apiTabSummary(api: V3KeysApi = v3KeysApi): Promise<TabSummary> {
  const keys = await api.keys();
  const pending = await api.confirmations().catch(() => []);
  const live = keysTitle(keys.filter((k) => !k.revoked_at && k.status !== "revoked").length);
  if (pending.length === 0) return { t: live, atencion: false };
  return { t: `${live} · ${pending.length} por aprobar`, tono: "atento", atencion: true };
}

interface Loaded {
  keys: ApiKey[] | "failed";
  confirmations: PendingConfirmation[];
  exposure: Exposure | null;
  catalogue: ScopeCatalogue;
}

function PersonaEditor({
  apiKey,
  api,
  avisa,
  onDone,
}: {
  apiKey: ApiKey;
  api: V3KeysApi;
  avisa: V3ConnectionTabProps["avisa"];
  onDone(changed: boolean): void;
}) {
  const [persona, setPersona] = useState<Persona>(apiKey.persona ?? EMPTY_PERSONA);
  const [error, setError] = useState<string | null>(null);
  const save = async (value: Persona | null, done: string) => {
    setError(null);
    try {
      await api.setPersona(apiKey.id, value);
      avisa(done, { cls: "ok" });
      onDone(true);
    } catch (failure) {
      setError(said(failure));
    }
  };
  return (
    <div className="ak-form" aria-label={`Personalidad de ${apiKey.name}`}>
      <V3Explain>
        {`Personalidad de «${apiKey.name}». Sin nada escrito, habla como tu Velmora de siempre.`}
      </V3Explain>
      <V3PersonaFields
        persona={persona}
        onChange={setPersona}
        seesYourThings={apiKey.scopes.includes("tools:read")}
      />
      {error && <V3Notice t={error} tono="mal" />}
      <div className="int-actions">
        <V3Button
          t="Guardar"
          tipo="primary"
          onClick={() => void save(personaOrNull(persona), "Guardé su personalidad")}
        />
        {apiKey.persona && (
          <V3Button
            t="Quitar personalidad"
            tipo="danger"
            onClick={() => void save(null, "Le quité su personalidad: vuelve a ser tu Velmora")}
          />
        )}
        <V3Button t="Cancelar" tipo="text" onClick={() => onDone(false)} />
      </div>
    </div>
  );
}

export function V3ApiTab({
  avisa,
  confirma,
  onCambio,
  api = v3KeysApi,
}: V3ConnectionTabProps & { api?: V3KeysApi }) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [creating, setCreating] = useState(false);
  const [open, setOpen] = useState<{ id: string; what: "conversations" | "persona" } | null>(null);
  const generation = useRef(0);

  const load = useCallback(async () => {
    generation.current += 1;
    const mine = generation.current;
    let keys: Loaded["keys"];
    try {
      keys = await api.keys();
    } catch {
      keys = "failed";
    }
    const confirmations = await api.confirmations().catch(() => []);
    const exposure = await api.exposure().catch(() => null);
    const catalogue = await api.catalogue().catch(() => EMPTY_CATALOGUE);
    if (mine === generation.current) setLoaded({ keys, confirmations, exposure, catalogue });
  }, [api]);
  useEffect(() => {
    void load();
  }, [load]);

  const changed = () => {
    void load();
    onCambio();
  };

  const answer = async (confirmation: PendingConfirmation, verb: "approve" | "deny") => {
    try {
      await api.answer(confirmation.id, verb);
      avisa(verb === "approve" ? "Aprobado: ya se está haciendo" : "Rechazado", {
        cls: verb === "approve" ? "ok" : undefined,
      });
    } catch (failure) {
      avisa(said(failure), { cls: "mal" });
    }
    changed();
  };

  const revoke = (key: ApiKey) =>
    confirma({
      t: `¿Revocar «${key.name}»?`,
      d: "El programa que la usa deja de poder entrar a Velmora en este momento. No se puede deshacer: si lo necesitas otra vez, crea otra llave.",
      verbo: "Revocar",
      go: async () => {
        try {
          await api.revoke(key.id);
          avisa(`Revoqué «${key.name}»`);
        } catch (failure) {
          avisa(said(failure), { cls: "mal" });
        }
        changed();
      },
    });

  if (loaded === null) return <V3Row t="Leyendo…" />;
  const { keys, confirmations, exposure, catalogue } = loaded;
  const live = keys === "failed" ? [] : keys.filter((k) => !k.revoked_at && k.status !== "revoked");
  const revoked =
    keys === "failed"
      ? []
      : keys.filter((k) => (k.revoked_at || k.status === "revoked") && k.conversation_count > 0);
  const base = connectionBase(apiBase, exposure?.mesh_hint, window.location.origin);
  const toggle = (id: string, what: "conversations" | "persona") =>
    setOpen((now) => (now?.id === id && now.what === what ? null : { id, what }));
  const now = Date.now();

  const conversations = (key: ApiKey) =>
    open?.id === key.id &&
    open.what === "conversations" && (
      <V3KeyConversations
        apiKey={key}
        api={api}
        avisa={avisa}
        confirma={confirma}
        onChanged={changed}
      />
    );

  return (
    <div className="ak-tab">
      <p className="int-note">
        Para que otros programas y agentes hablen con Velmora. Cada uno entra con su llave y solo
        hace lo que le permitas; lo delicado te lo pregunto antes.
        {confirmations.length > 0 && (
          <>
            {" "}
            <V3Notice t={`${confirmations.length} por aprobar`} tono="atento" />
          </>
        )}
      </p>

      {confirmations.length > 0 && (
        <V3Card h="Esperan tu aprobación">
          {confirmations.map((c) => (
            <V3Row
              key={c.id}
              t={`Un programa quiere usar ${c.tool ?? "una herramienta"}`}
              d={c.preview}
            >
              <V3Button t="Rechazar" onClick={() => void answer(c, "deny")} />
              <V3Button t="Aprobar" tipo="primary" onClick={() => void answer(c, "approve")} />
            </V3Row>
          ))}
        </V3Card>
      )}

      <V3Card h={keysTitle(live.length)}>
        {keys === "failed" ? (
          <V3ErrorRow t="No pude leer tus llaves" onReintentar={() => void load()} />
        ) : (
          <>
            {live.length === 0 && (
              <V3Row t="Todavía no hay llaves. Crea una por cada programa que quieras conectar." />
            )}
            {live.map((key) => (
              <div key={key.id} className="ak-key" aria-label={`Llave ${key.name}`}>
                <V3Row
                  t={key.name}
                  d={
                    <>
                      <V3Mono v={`${key.key_prefix}…`} />{" "}
                      {key.scopes.map((s) => scopeLabel(s, catalogue)).join(" · ")}
                      {key.last_used_at
                        ? ` · usada ${keyTime(key.last_used_at, now)}`
                        : " · sin usar"}
                      {key.persona && (
                        <span className="ak-persona">
                          Es {key.persona.name || "otra personalidad"}
                        </span>
                      )}
                    </>
                  }
                >
                  <V3Button
                    t={
                      key.conversation_count > 0
                        ? conversationCount(key.conversation_count)
                        : "Conversaciones"
                    }
                    onClick={() => toggle(key.id, "conversations")}
                  />
                  <V3Button t="Personalidad" onClick={() => toggle(key.id, "persona")} />
                  <V3Button t="Revocar" tipo="danger" onClick={() => revoke(key)} />
                </V3Row>
                {open?.id === key.id && open.what === "persona" && (
                  <PersonaEditor
                    apiKey={key}
                    api={api}
                    avisa={avisa}
                    onDone={(didChange) => {
                      setOpen(null);
                      if (didChange) changed();
                    }}
                  />
                )}
                {conversations(key)}
              </div>
            ))}
          </>
        )}
        {!creating && (
          <div className="int-actions">
            <V3Button t="Crear llave" tipo="primary" onClick={() => setCreating(true)} />
          </div>
        )}
      </V3Card>

      {creating && (
        <V3KeyCreate
          api={api}
          catalogue={catalogue}
          avisa={avisa}
          onCreated={changed}
          onClose={() => setCreating(false)}
        />
      )}

      {revoked.length > 0 && (
        <V3Card
          h="Llaves revocadas"
          hint="Ya no entran a Velmora; te quedan sus conversaciones para leerlas o borrarlas."
        >
          {revoked.map((key) => (
            <div key={key.id} className="ak-key" aria-label={`Llave ${key.name}`}>
              <V3Row
                t={key.name}
                d={`${key.key_prefix}… · revocada ${keyTime(key.revoked_at, now)}`}
              >
                <V3Button
                  t={conversationCount(key.conversation_count)}
                  onClick={() => toggle(key.id, "conversations")}
                />
              </V3Row>
              {conversations(key)}
            </div>
          ))}
        </V3Card>
      )}

      <V3Exposure
        exposure={exposure}
        api={api}
        avisa={avisa}
        onChanged={(next) => {
          setLoaded((now) => (now ? { ...now, exposure: next } : now));
          changed();
        }}
      />
      <V3Connect base={base} exposure={exposure} />
    </div>
  );
}
