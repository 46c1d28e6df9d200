// The v3 tab "Gmail": the first account only, connecting through Google in the browser at the
// chosen level, and waiting until the box has it.
import { useCallback, useEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import { V3Button, V3Card, V3Explain, V3Notice, V3Row, V3RequestError } from "../../shell/v3kit";
import {
  readConsentStart,
  readFinish,
  readGmailAccounts,
  readGmailTest,
  type GmailAccount,
} from "../api";
import { gmailCalls, integrationsValue } from "../accounts";
import { pollConsent } from "../consentPoll";
import type { FlowTimers } from "../linkFlow";
import { GMAIL_LEVELS, gmailLevel, httpsAddress, V3_LEVELS, type GmailLevel } from "../rules";
import type { V3ConnectionTabProps } from "./V3IntegrationsPage";
import { windowTimers } from "../timers";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

const NOT_SET_UP = "Esta caja no tiene Gmail configurado.";
export const V3_BAD_ADDRESS = "Google no dio una dirección segura; no abrí nada";

const say = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

type Load =
  | { state: "loading" }
  | { state: "missing" }
  | { state: "failed"; text: string }
  | { state: "ok"; account: GmailAccount | null };

export function V3Gmail({
  avisa,
  confirma,
  onCambio,
  timers = windowTimers,
  now = Date.now,
}: V3ConnectionTabProps & { timers?: FlowTimers; now?: () => number }) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [waiting, setWaiting] = useState(false);
  const stopPoll = useRef<(() => void) | null>(null);

  const read = useCallback(async (): Promise<GmailAccount[] | null> => {
    try {
      const accounts = readGmailAccounts(integrationsValue(await gmailCalls.accounts()));
      setLoad({ state: "ok", account: accounts[0] ?? null });
      return accounts;
    } catch (failure) {
      if (failure instanceof V3RequestError && failure.status === 503)
        setLoad({ state: "missing" });
      else setLoad({ state: "failed", text: say(failure, "No pude leer Gmail") });
      return null;
    }
  }, []);
  useEffect(() => {
    void read();
    return () => stopPoll.current?.();
  }, [read]);

  const connect = async (level: GmailLevel) => {
    stopPoll.current?.();
    stopPoll.current = null;
    let start;
    try {
      start = readConsentStart(integrationsValue(await gmailCalls.start(level)));
    } catch (failure) {
      avisa(say(failure, "No pude abrir Google"), { cls: "mal" });
      return;
    }
    const address = httpsAddress(start.authorization_url);
    if (!address) {
      avisa(V3_BAD_ADDRESS, { cls: "mal" });
      return;
    }
    openExternal(address);
    setWaiting(true);
    let email: string | null = null;
    stopPoll.current = pollConsent({
      timers,
      now,
      check: async () => {
        if (start.flow === "broker") {
          const finish = readFinish(integrationsValue(await gmailCalls.finish(start.state)));
          email = finish.email;
          return finish.status === "connected" ? "done" : "wait";
        }
        const accounts = (await read()) ?? [];
        return accounts.some((a) => a.status === "connected" && gmailLevel(a.scopes) === level)
          ? "done"
          : "wait";
      },
      onDone: () => {
        stopPoll.current = null;
        setWaiting(false);
        avisa(
          start.flow === "broker"
            ? `Listo: ${email ?? "tu correo"} quedó conectado`
            : "Listo: quedó conectado",
          { cls: "ok" },
        );
        void read();
        onCambio();
      },
      onTimeout: () => {
        stopPoll.current = null;
        setWaiting(false);
        avisa("No terminaste de entrar con Google; vuelve a intentarlo", { cls: "mal" });
      },
    });
  };

  const account = load.state === "ok" ? load.account : null;
  const current = account ? gmailLevel(account.scopes) : null;
  const changeLevel = (level: GmailLevel) => {
    if (level === current) return;
    confirma({
      t: "Cambiar el permiso de Gmail",
      d: "Google te va a pedir que vuelvas a entrar y aceptes el permiso nuevo. Hasta que lo hagas, sigo con el de ahora.",
      verbo: "Ir a Google",
      go: () => void connect(level),
    });
  };
  const test = async (target: GmailAccount) => {
    try {
      const result = readGmailTest(integrationsValue(await gmailCalls.test(target.id, {})));
      if (result.ok)
        avisa(`Leo tu correo: «${result.sample_subjects[0] ?? "sin asunto"}»…`, { cls: "ok" });
      else avisa(result.error ?? "No pude leer tu correo", { cls: "mal" });
    } catch (failure) {
      avisa(say(failure, "No pude leer tu correo"), { cls: "mal" });
    }
  };
  const disconnect = (target: GmailAccount) =>
    confirma({
      t: "¿Desconectar Gmail?",
      d: "Le quito el permiso en Google y dejo de leer tu correo. Tus correos siguen en Gmail.",
      verbo: "Desconectar",
      go: async () => {
        integrationsValue(await gmailCalls.remove(target.id));
        avisa("Desconecté Gmail");
        await read();
        onCambio();
      },
    });

  const header =
    account?.email_address ??
    (load.state === "missing"
      ? NOT_SET_UP
      : "Leo tus correos para avisarte de lo importante y para que tus agentes reciban facturas.");
  const chip = !account
    ? null
    : account.status === "connected"
      ? { t: "Conectado", tono: "ok" as const }
      : account.status === "expired"
        ? { t: "Vuelve a entrar", tono: "atento" as const }
        : { t: "Con problemas", tono: "mal" as const };

  return (
    <V3Card h="Gmail" hint={header} insignia={chip ?? undefined}>
      {load.state === "loading" && <V3Row t="Leyendo…" />}
      {load.state === "failed" && <V3Notice t={load.text} tono="mal" />}
      {load.state === "ok" && !account && !waiting && (
        <V3Button t="Conectar Gmail" tipo="primary" onClick={() => void connect("readonly")} />
      )}
      {waiting && <V3Notice t="Termina de entrar con Google en tu navegador…" tono="vivo" />}
      {account && (
        <>
          <h4 className="fd int-sub">Qué puedo hacer con tu correo</h4>
          <div
            className="int-levels"
            role="radiogroup"
            aria-label="Qué puedo hacer con tu correo"
            onKeyDown={onRovingKeyDown}
          >
            {GMAIL_LEVELS.map((level) => (
              <button
                key={level}
                type="button"
                role="radio"
                aria-checked={current === level}
                tabIndex={rovingTabIndex(current === level)}
                className={current === level ? "int-level on" : "int-level"}
                onClick={() => changeLevel(level)}
              >
                <span className="int-level-t">
                  {V3_LEVELS[level].label}
                  {V3_LEVELS[level].advanced && <span className="int-adv">Avanzado</span>}
                </span>
                <span className="int-level-d">{V3_LEVELS[level].help}</span>
              </button>
            ))}
          </div>
          <V3Explain>
            Lo que leo se queda en tu caja. Cambiar el permiso te pide volver a entrar con Google.
          </V3Explain>
          <div className="int-actions">
            {account.status === "expired" ? (
              <V3Button
                t="Volver a entrar"
                tipo="primary"
                onClick={() => void connect(current ?? "readonly")}
              />
            ) : (
              <V3Button t="Probar" onClick={() => void test(account)} />
            )}
            <V3Button t="Desconectar" tipo="danger" onClick={() => disconnect(account)} />
          </div>
        </>
      )}
    </V3Card>
  );
}
