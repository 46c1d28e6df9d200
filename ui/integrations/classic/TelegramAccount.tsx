// The classic "Mi cuenta personal": the linked account, or the steps to link it by a one-time
// code, run by `LinkFlow`.
import { useEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import { copyText } from "../../shell/kit";
import { telegramCalls } from "../accounts";
import { classicReply, type TelegramBot, type TelegramStatus } from "../api";
import { LinkFlow, type FlowTimers, type LinkState } from "../linkFlow";
import { countdownText, telegramBotLink } from "../rules";
import { Notice, primaryButton, quietButton } from "./parts";
import type { Confirm } from "../../shell/asks";

export interface AccountProps {
  status: TelegramStatus;
  bots: TelegramBot[];
  bot: TelegramBot | null;
  timers: FlowTimers;
  now(): number;
  confirm: Confirm;
  reload(): void;
}

export function Account({ status, bots, bot, timers, now, confirm, reload }: AccountProps) {
  const [state, setState] = useState<LinkState | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const reloadRef = useRef(reload);
  reloadRef.current = reload;
  const flow = useRef<LinkFlow | null>(null);
  if (!flow.current) {
    flow.current = new LinkFlow({
      link: async () => classicReply(await telegramCalls.link()),
      verify: async () => classicReply(await telegramCalls.verify()),
      reload: () => reloadRef.current(),
      timers,
      now,
      onChange: setState,
    });
  }
  useEffect(() => () => flow.current?.dispose(), []);
  const link = flow.current;
  const view = state ?? link.getState();

  const disconnect = async () => {
    if (!(await confirm("¿Desconectar tu cuenta de Telegram de este perfil?", "Desconectar")))
      return;
    setError(null);
    const reply = classicReply(await telegramCalls.unlink());
    if (reply.ok) {
      link.cancel();
      reload();
    } else setError(reply.detail ?? "Error al desconectar");
  };

  if ((status.linked || view.linked) && !view.code) {
    return (
      <div className="flex flex-col gap-2">
        {view.notice && <Notice tone={view.notice.tone} text={view.notice.text} />}
        <p className="font-semibold">Cuenta conectada</p>
        <p className="text-sm">
          Chat ID: {status.chat_id_masked ?? "—"}
          {bot?.username && <span className="opacity-70">{` · vía @${bot.username}`}</span>}
        </p>
        <span className="w-fit rounded bg-emerald-600/15 px-2 text-xs text-emerald-700">
          Activo
        </span>
        {error && <Notice tone="bad" text={error} />}
        <button type="button" className={quietButton} onClick={() => void disconnect()}>
          Desconectar cuenta
        </button>
      </div>
    );
  }
  if (bots.length === 0) {
    return (
      <p className="text-sm opacity-80">
        Primero registra al menos un bot para poder conectar tu cuenta.
      </p>
    );
  }
  const command = view.code ? `/vincular ${view.code}` : "";
  if (view.code) {
    return (
      <div className="flex flex-col gap-3">
        <p className="font-semibold">Código de conexión activo</p>
        <p className="text-sm opacity-80">Detectando automáticamente…</p>
        <p className={`text-sm font-mono ${view.secondsLeft < 60 ? "text-vel-danger" : ""}`}>
          {countdownText(view.secondsLeft)}
        </p>
        <p className="text-sm font-medium">1 · Copia este comando</p>
        <div className="flex items-center gap-2">
          <code className="rounded bg-black/5 px-3 py-2 font-mono">{command}</code>
          <button
            type="button"
            className={quietButton}
            onClick={() =>
              void copyText(command).then((ok) => {
                setCopied(ok);
                if (ok) timers.setTimeout(() => setCopied(false), 2_000);
              })
            }
          >
            {copied ? "Copiado" : "Copiar"}
          </button>
        </div>
        <p className="text-sm font-medium">2 · Envíalo a este bot en Telegram</p>
        <p className="text-sm">
          {bot?.username ? `@${bot.username}` : "El bot predeterminado del sistema"}
        </p>
        {view.pending && view.checking && (
          <Notice
            tone="wait"
            text={`El bot aún no ha procesado el comando. Verifica que enviaste ${command} al bot correcto.`}
          />
        )}
        {view.notice && <Notice tone={view.notice.tone} text={view.notice.text} />}
        <div className="flex gap-2">
          <button
            type="button"
            className={primaryButton}
            disabled={view.checking || view.linked}
            onClick={() => link.check()}
          >
            {view.checking
              ? "Verificando (esperando al bot...)"
              : view.checked
                ? "Reintentar verificación"
                : "Ya lo envié — verificar"}
          </button>
          <button type="button" className={quietButton} onClick={() => link.cancel()}>
            Cancelar
          </button>
        </div>
      </div>
    );
  }
  const botLink = telegramBotLink(bot?.username);
  return (
    <div className="flex flex-col gap-3">
      {view.notice && <Notice tone={view.notice.tone} text={view.notice.text} />}
      <p className="text-sm font-medium">Conecta tu cuenta de Telegram en 3 pasos:</p>
      <ol className="ml-5 flex list-decimal flex-col gap-2 text-sm">
        <li>
          Genera un código de un solo uso <span className="opacity-70">Expira en 5 minutos</span>
        </li>
        <li>
          {bot?.username ? `Abre @${bot.username} en Telegram` : "Abre el bot en Telegram"}
          {botLink ? (
            <a
              href={botLink}
              className="block font-mono text-xs underline opacity-70"
              onClick={(event) => {
                event.preventDefault();
                openExternal(botLink);
              }}
            >
              {botLink}
            </a>
          ) : (
            <span className="block text-xs opacity-70">El bot predeterminado del sistema</span>
          )}
        </li>
        <li>
          Envía el comando que aparece{" "}
          <span className="opacity-70">Tu cuenta queda conectada al instante</span>
        </li>
      </ol>
      <button
        type="button"
        className={primaryButton}
        disabled={view.generating}
        onClick={() => void link.generate()}
      >
        Generar código de conexión
      </button>
    </div>
  );
}
