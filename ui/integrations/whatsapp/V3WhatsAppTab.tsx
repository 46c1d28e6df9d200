// The v3 connections tab "WhatsApp": the numbers, the link flow by code or QR, and for the chosen
// number its autonomy, topics, pause, disconnection, groups and alias.
import { QRCodeSVG } from "qrcode.react";
import { useCallback, useEffect, useRef, useState } from "react";
import { V3Button, V3Card, V3Explain, V3Notice, V3Row } from "../../shell/v3kit";
import type { FlowTimers } from "../linkFlow";
import { windowTimers } from "../timers";
import type { V3ConnectionTabProps } from "../v3/V3IntegrationsPage";
import { numberPath, NUMBERS_PATH, v3Call } from "./api";
import { createStreamSlot, type StreamSlot } from "./eventStream";
import { headerLine, maskedNumber, readNumbers, v3Status, type WhatsAppNumber } from "./model";
import { expiresIn, NAME_MAX, V3LinkFlow, type LinkState } from "./v3Link";
import { V3Autonomy, V3Groups } from "./V3NumberParts";

export const say = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

/** How the tab's summary line is read. */
export async function readWaNumbers(): Promise<WhatsAppNumber[]> {
  return readNumbers(await v3Call(NUMBERS_PATH));
}

const PROBLEMS: Record<string, { t: string; d: string }> = {
  pending: {
    t: "Falta vincularlo",
    d: "Vincúlalo desde el celular de ese número: tarda un minuto.",
  },
  degraded: {
    t: "Se cortó la conexión con WhatsApp",
    d: "Lo estoy reintentando solo. Si en unos minutos no vuelve, vuelve a vincularlo.",
  },
  banned: {
    t: "WhatsApp bloqueó este número",
    d: "No puedo volver a conectarlo. Elimínalo de aquí; tus chats siguen en tu celular.",
  },
};
const OTHER_PROBLEM = {
  t: "WhatsApp cerró la sesión de este número",
  d: "Vincúlalo desde el celular de ese número: tarda un minuto.",
};

const problemOf = (status: string) => PROBLEMS[status] ?? OTHER_PROBLEM;

export interface V3WhatsAppTabProps extends V3ConnectionTabProps {
  timers?: FlowTimers;
  slot?: StreamSlot;
  now?: () => number;
}

export function V3WhatsAppTab(props: V3WhatsAppTabProps) {
  const { auth, avisa, confirma, onCambio, timers = windowTimers, now = Date.now } = props;
  const agent = auth.agentName;
  const [numbers, setNumbers] = useState<WhatsAppNumber[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [link, setLink] = useState<LinkState | null>(null);
  const [slot] = useState(() => props.slot ?? createStreamSlot());
  const flow = useRef<V3LinkFlow | null>(null);
  const [, tick] = useState(0);

  const load = useCallback(async () => {
    try {
      const read = await readWaNumbers();
      setNumbers(read);
      setError(null);
      setSelected((now) => (now && read.some((n) => n.id === now) ? now : (read[0]?.id ?? null)));
    } catch (failure) {
      setError(say(failure, "No pude leer tus números"));
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);
  // Leaving the tab ends the flow's stream and timers.
  useEffect(() => () => flow.current?.stop(), []);

  const live = useRef({ avisa, onCambio, load });
  live.current = { avisa, onCambio, load };
  const startLink = (target?: WhatsAppNumber) => {
    flow.current?.stop();
    const made = new V3LinkFlow(
      {
        request: (path, options) => v3Call(path, options),
        slot,
        timers,
        now,
        onChange: setLink,
        onReload: () => void live.current.load(),
        onConnected: (id) => {
          flow.current = null;
          setLink(null);
          setSelected(id);
          void live.current.load();
          live.current.onCambio();
          live.current.avisa("Listo: ya leo ese número", { cls: "ok" });
        },
      },
      target ? { id: target.id, name: target.name } : undefined,
    );
    flow.current = made;
    setLink(made.current);
  };
  const cancel = () => {
    flow.current?.stop();
    flow.current = null;
    setLink(null);
  };

  // The countdown redraws once a second while a code shows.
  const counting = link?.view.paso === "codigo";
  useEffect(() => {
    if (!counting) return undefined;
    let handle: unknown = null;
    const step = () => {
      tick((n) => n + 1);
      handle = timers.setTimeout(step, 1000);
    };
    handle = timers.setTimeout(step, 1000);
    return () => timers.clearTimeout(handle);
  }, [counting, timers]);

  const chosen = numbers?.find((n) => n.id === selected) ?? null;
  const changed = () => {
    void load();
    onCambio();
  };

  return (
    <>
      <V3Card
        h="WhatsApp"
        hint={numbers === null ? "Leyendo tus números…" : headerLine(numbers, agent)}
      >
        {error && <V3Notice t={error} tono="mal" />}
        {numbers !== null && !link && (
          <V3Button
            t={numbers.length === 0 ? "Conectar WhatsApp" : "Agregar número"}
            tipo="primary"
            onClick={() => startLink()}
          />
        )}
        {link && flow.current && (
          <LinkPanel state={link} flow={flow.current} now={now()} onCancel={cancel} />
        )}
      </V3Card>
      {numbers && numbers.length > 0 && (
        <V3Card h="Tus números">
          <div role="listbox" aria-label="Tus números">
            {numbers.map((n) => {
              const status = n.paused
                ? { t: "En pausa", tono: "atento" as const }
                : v3Status(n.status);
              return (
                <div
                  key={n.id}
                  role="option"
                  aria-selected={n.id === selected}
                  tabIndex={0}
                  onClick={() => setSelected(n.id)}
                  onKeyDown={(e) => {
                    if (e.key === "Enter" || e.key === " ") setSelected(n.id);
                  }}
                >
                  <V3Row
                    t={n.name}
                    d={`${maskedNumber(n.phone_number)} · ${n.account_kind === "business" ? "Atiende a clientes" : "Es mío"}`}
                    av={{ t: (n.name.trim()[0] ?? "W").toUpperCase(), bg: "#25d366" }}
                    insignia={status}
                  />
                </div>
              );
            })}
          </div>
        </V3Card>
      )}
      {chosen && chosen.status !== "connected" && (
        <V3Card h={problemOf(chosen.status).t} peligro>
          <V3Explain>{problemOf(chosen.status).d}</V3Explain>
          <V3Explain>
            Lo que te escriban mientras tanto sigue en tu celular; lo leo en cuanto vuelva.
          </V3Explain>
          <div className="int-actions">
            {chosen.status !== "banned" && (
              <V3Button t="Vincular" tipo="primary" onClick={() => startLink(chosen)} />
            )}
            <V3Button
              t="Eliminar número"
              tipo="danger"
              onClick={() => disconnect(chosen, confirma, avisa, changed)}
            />
          </div>
        </V3Card>
      )}
      {chosen && (
        <V3Autonomy
          key={`a-${chosen.id}`}
          number={chosen}
          agent={agent}
          avisa={avisa}
          confirma={confirma}
          onChanged={changed}
        />
      )}
      {chosen && (
        <div className="int-actions">
          {chosen.status === "connected" && (
            <V3Button
              t={chosen.paused ? "Reanudar" : "Pausar"}
              onClick={() =>
                void v3Call(numberPath(chosen.id, chosen.paused ? "resume" : "pause"), { body: {} })
                  .then(() =>
                    avisa(
                      chosen.paused
                        ? "Volví a leer tus chats"
                        : "En pausa: no leo nada hasta que lo reanudes",
                    ),
                  )
                  .catch((failure: unknown) =>
                    avisa(say(failure, "No pude hacerlo"), { cls: "mal" }),
                  )
                  .finally(changed)
              }
            />
          )}
          <V3Button
            t="Desconectar"
            tipo="danger"
            onClick={() => disconnect(chosen, confirma, avisa, changed)}
          />
        </div>
      )}
      {chosen && chosen.status !== "pending" && (
        <V3Groups key={`g-${chosen.id}`} id={chosen.id} avisa={avisa} />
      )}
    </>
  );
}

function disconnect(
  n: WhatsAppNumber,
  confirma: V3ConnectionTabProps["confirma"],
  avisa: V3ConnectionTabProps["avisa"],
  changed: () => void,
) {
  confirma({
    t: `¿Desconectar ${n.name}?`,
    d: "Cierro la sesión en tu celular (desaparece de Dispositivos vinculados) y borro esta conexión. Tus chats siguen en tu celular; lo que ya pasó a tu agenda, a Mis cosas o a tu memoria se queda.",
    verbo: "Desconectar",
    go: async () => {
      await v3Call(numberPath(n.id), { metodo: "DELETE" });
      avisa(`Desconecté ${n.name}`);
      changed();
    },
  });
}

const CONSENT =
  "Entiendo que entra como dispositivo vinculado, no con la API oficial: WhatsApp puede bloquear números que parecen robot. Velmora cuida el ritmo para evitarlo.";

function LinkPanel({
  state,
  flow,
  now,
  onCancel,
}: {
  state: LinkState;
  flow: V3LinkFlow;
  now: number;
  onCancel(): void;
}) {
  const { view } = state;
  return (
    <div className="int-link" aria-label="Conectar un número">
      <h4 className="fd">
        {state.relink ? `Volver a vincular ${state.name}` : "Conectar un número"}
      </h4>
      {state.error && <V3Notice t={state.error} tono="mal" />}
      {view.paso === "datos" && (
        <>
          {!state.relink && (
            <label className="int-field">
              <span>Cómo le digo</span>
              <input
                value={state.name}
                maxLength={NAME_MAX}
                placeholder="Mi WhatsApp"
                onChange={(e) => flow.edit({ name: e.target.value })}
              />
            </label>
          )}
          <label className="int-field">
            <span>Número con lada (vacío para usar QR)</span>
            <input
              inputMode="tel"
              value={state.phone}
              onChange={(e) => flow.edit({ phone: e.target.value })}
            />
          </label>
          {!state.relink && (
            <label className="int-check">
              <input
                type="checkbox"
                checked={state.consent}
                onChange={(e) => flow.edit({ consent: e.target.checked })}
              />
              <span>{CONSENT}</span>
            </label>
          )}
          <div className="int-actions">
            <V3Button
              t="Siguiente"
              tipo="primary"
              disabled={!state.consent || state.busy}
              onClick={() => void flow.next()}
            />
            <V3Button t="Cancelar" tipo="text" onClick={onCancel} />
          </div>
        </>
      )}
      {(view.paso === "esperando" || view.paso === "codigo" || view.paso === "qr") && (
        <>
          <ol className="int-steps">
            <li>Abre WhatsApp en el celular de ese número.</li>
            <li>Toca Ajustes › Dispositivos vinculados › Vincular un dispositivo.</li>
            {view.paso === "qr" || (view.paso === "esperando" && view.via === "qr") ? (
              <li>Apunta la cámara a este código.</li>
            ) : (
              <li>Toca «Vincular con el número de teléfono» y escribe el código.</li>
            )}
          </ol>
          {view.paso === "qr" && (
            <QRCodeSVG value={view.qr} size={156} role="img" aria-label="Código QR" />
          )}
          {view.paso === "codigo" && (
            <>
              <p className="int-code" aria-label="Código de vinculación">
                {view.code.slice(0, 4)}-{view.code.slice(4, 8)}
              </p>
              <V3Explain>{expiresIn(view.expiresAt, now)}</V3Explain>
            </>
          )}
          <V3Notice t="Esperando al celular…" tono="vivo" />
          <div className="int-actions">
            {view.paso === "qr" || (view.paso === "esperando" && view.via === "qr") ? (
              <V3Button t="Mejor con un código" onClick={() => flow.preferCode()} />
            ) : (
              <V3Button t="Mejor con QR" onClick={() => flow.preferQr()} />
            )}
            <V3Button t="Cancelar" tipo="text" onClick={onCancel} />
          </div>
        </>
      )}
      {view.paso === "vencido" && (
        <>
          <V3Notice t="Este código venció" tono="atento" />
          <V3Explain>
            Pasó el tiempo sin que lo usaras. Pide otro cuando tengas el celular a la mano.
          </V3Explain>
          <div className="int-actions">
            <V3Button t="Otro código" tipo="primary" onClick={() => flow.again()} />
            <V3Button t="Cancelar" tipo="text" onClick={onCancel} />
          </div>
        </>
      )}
    </div>
  );
}
