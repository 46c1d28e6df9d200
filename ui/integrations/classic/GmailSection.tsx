// The classic section "Gmail": the connected accounts, the consent's result from the page address,
// and connecting a new account at the chosen level through Google's consent.
import { useCallback, useEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import {
  classicReply,
  readConsentStart,
  readFinish,
  readGmailAccounts,
  readGmailTest,
  type GmailAccount,
} from "../api";
import { gmailCalls } from "../accounts";
import { pollConsent } from "../consentPoll";
import type { FlowTimers } from "../linkFlow";
import {
  CLASSIC_LEVELS,
  classicRelativeTime,
  GMAIL_LEVELS,
  GMAIL_RESULTS,
  gmailReturn,
  GOOGLE_PERMISSIONS_URL,
  httpsAddress,
  type GmailLevel,
} from "../rules";
import { Card, Notice, SectionHead, primaryButton, quietButton } from "./parts";
import { windowTimers } from "../timers";
import { confirmText, tell, type Confirm } from "../../shell/asks";

export const NOT_CONFIGURED_TEXT =
  "Gmail no está configurado en el servidor. El admin debe definir GOOGLE_CLIENT_ID/SECRET.";
export const START_NOT_CONFIGURED_TEXT =
  "Gmail no está configurado en el servidor. Revisa los ajustes del broker de Gmail en la caja.";
export const BAD_ADDRESS_TEXT =
  "La caja no dio una dirección segura de Google (https); no se abrió nada.";
export const TIMEOUT_TEXT = "Tiempo agotado (5 min). Si autorizaste en Google, vuelve a empezar.";

export interface GmailSectionProps {
  timers?: FlowTimers;
  now?: () => number;
  confirm?: Confirm;
  alert?: (message: string) => unknown;
}

/** The text of "Probar": numbered subjects, an empty inbox, or the error. */
export function testAlertText(test: {
  ok: boolean;
  sample_subjects: string[];
  error: string | null;
}) {
  if (!test.ok) return `❌ Error: ${test.error ?? "desconocido"}`;
  const list =
    test.sample_subjects.length === 0
      ? "(bandeja vacía)"
      : test.sample_subjects.map((subject, at) => `${at + 1}. ${subject}`).join("\n");
  return `✅ Conexión OK.\n\nÚltimos asuntos:\n${list}`;
}

export function GmailSection({
  timers = windowTimers,
  now = Date.now,
  confirm = confirmText,
  alert = (message) => tell(message),
}: GmailSectionProps) {
  const [accounts, setAccounts] = useState<GmailAccount[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [banner, setBanner] = useState<string | null>(null);
  const [level, setLevel] = useState<GmailLevel>("readonly");
  const [starting, setStarting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const stopPoll = useRef<(() => void) | null>(null);

  const load = useCallback(async () => {
    const reply = classicReply(await gmailCalls.accounts());
    if (reply.ok) {
      setAccounts(readGmailAccounts(reply.body));
      setLoadError(null);
      return;
    }
    setAccounts([]);
    if (reply.status === 503) setLoadError(NOT_CONFIGURED_TEXT);
    else if (reply.status === 0) setLoadError("Error: No se pudo conectar con el servidor.");
    else setLoadError(`Error ${reply.status} al cargar integraciones`);
  }, []);

  useEffect(() => {
    void load();
    const back = gmailReturn(window.location.href);
    if (back) {
      setBanner(GMAIL_RESULTS[back.result] ?? back.result);
      window.history.replaceState(window.history.state, "", back.address);
    }
    return () => stopPoll.current?.();
  }, [load]);

  const connect = async () => {
    setError(null);
    setStarting(true);
    const reply = classicReply(await gmailCalls.start(level));
    setStarting(false);
    if (!reply.ok) {
      setError(
        reply.status === 503 ? START_NOT_CONFIGURED_TEXT : `Error ${reply.status} al iniciar OAuth`,
      );
      return;
    }
    const start = readConsentStart(reply.body);
    const address = httpsAddress(start.authorization_url);
    if (!address) {
      setError(BAD_ADDRESS_TEXT);
      return;
    }
    openExternal(address);
    if (start.flow !== "broker") return;
    setBanner(GMAIL_RESULTS.awaiting_consent ?? null);
    stopPoll.current?.();
    stopPoll.current = pollConsent({
      timers,
      now,
      check: async () => {
        const finish = classicReply(await gmailCalls.finish(start.state));
        return finish.ok && readFinish(finish.body).status === "connected" ? "done" : "wait";
      },
      onDone: () => {
        stopPoll.current = null;
        setBanner(GMAIL_RESULTS.connected ?? null);
        void load();
      },
      onTimeout: () => {
        stopPoll.current = null;
        setBanner(TIMEOUT_TEXT);
      },
    });
  };

  const test = async (account: GmailAccount) => {
    const reply = classicReply(await gmailCalls.test(account.id));
    if (reply.ok) alert(testAlertText(readGmailTest(reply.body)));
    else alert(`❌ Error: ${reply.detail ?? `Error ${reply.status}`}`);
  };
  const disconnect = async (account: GmailAccount) => {
    const question = `¿Desconectar ${account.email_address}?\n\nEl token será revocado en Google y todos los datos asociados se eliminarán de este servidor.`;
    if (!(await confirm(question, "Desconectar"))) return;
    const reply = classicReply(await gmailCalls.remove(account.id));
    if (reply.ok) void load();
    else setError(reply.detail ?? `Error ${reply.status} al desconectar`);
  };

  return (
    <div className="flex flex-col gap-5">
      <SectionHead title="Gmail" text="Correo, briefings y búsqueda semántica" />
      {banner && <Notice tone="wait" text={banner} />}
      {loadError && <Notice tone="bad" text={loadError} />}
      <Card>
        <h3 className="font-semibold">Conectar una cuenta de Gmail</h3>
        <p className="mb-3 text-sm opacity-70">
          Selecciona los permisos que quieres conceder. Siempre puedes cambiarlos después.
        </p>
        <div role="radiogroup" aria-label="Permisos de Gmail" className="mb-3 flex flex-col gap-2">
          {GMAIL_LEVELS.map((id) => {
            const text = CLASSIC_LEVELS[id];
            return (
              <label
                key={id}
                className="flex items-start gap-2 rounded-lg border border-current/10 p-3 text-sm"
              >
                <input
                  type="radio"
                  name="gmail-level"
                  checked={level === id}
                  onChange={() => setLevel(id)}
                />
                <span>
                  <span className="font-medium">{text.label}</span>
                  {text.advanced && (
                    <span className="ml-2 rounded bg-amber-500/15 px-1.5 text-xs">Avanzado</span>
                  )}
                  <span className="block opacity-70">{text.help}</span>
                </span>
              </label>
            );
          })}
        </div>
        {error && <Notice tone="bad" text={error} />}
        <button
          type="button"
          className={primaryButton}
          disabled={starting}
          onClick={() => void connect()}
        >
          {starting ? "Abriendo Google…" : "Continuar con Google"}
        </button>
      </Card>
      <Card>
        <h3 className="mb-3 font-semibold">Cuentas conectadas</h3>
        {accounts === null && <p className="text-sm opacity-70">Cargando…</p>}
        {accounts !== null && accounts.length === 0 && (
          <p className="text-sm opacity-70">No tienes cuentas de Gmail conectadas todavía.</p>
        )}
        <ul className="flex flex-col gap-2">
          {(accounts ?? []).map((account) => (
            <li
              key={account.id}
              className="flex flex-wrap items-center gap-2 rounded-xl border border-current/10 p-3"
            >
              <span className="flex-1">
                <span className="block font-medium">{account.email_address}</span>
                <span className="block text-xs opacity-70">
                  {account.status} · {account.scopes.length} permisos · conectado{" "}
                  {classicRelativeTime(account.created_at, now())}
                </span>
              </span>
              <button type="button" className={quietButton} onClick={() => void test(account)}>
                Probar
              </button>
              <button
                type="button"
                className={quietButton}
                onClick={() => void disconnect(account)}
              >
                Desconectar
              </button>
            </li>
          ))}
        </ul>
      </Card>
      <p className="text-xs opacity-70">
        Tus tokens viajan cifrados con una sub-clave dedicada (HKDF-SHA256). El cuerpo de los emails
        NUNCA se persiste en este servidor — se obtiene bajo demanda cuando le pides al asistente
        que abra un correo.{" "}
        <a
          href={GOOGLE_PERMISSIONS_URL}
          className="underline"
          onClick={(event) => {
            event.preventDefault();
            openExternal(GOOGLE_PERMISSIONS_URL);
          }}
        >
          Revoca el acceso desde Google
        </a>{" "}
        si lo necesitas.
      </p>
    </div>
  );
}
