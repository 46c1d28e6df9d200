// The v3 tab "Telegram": link the account with a one-time message to the box's bot, verified every
// 3 s until it lands or the code runs out.
import { useCallback, useEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import { copyText, useBusyAction } from "../../shell/kit";
import { V3Button, V3Card, V3Explain, V3Mono, V3Notice, V3Row } from "../../shell/v3kit";
import { readLinkCode, readStatus, readVerify, type TelegramStatus } from "../api";
import { integrationsValue, telegramCalls } from "../accounts";
import type { FlowTimers } from "../linkFlow";
import { codeLifetime, telegramBotLink } from "../rules";
import type { V3ConnectionTabProps } from "./V3IntegrationsPage";
import { windowTimers } from "../timers";

export const V3_VERIFY_MS = 3_000;

const say = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

interface Pending {
  code: string;
  lifetime: number;
}

export function V3Telegram({
  avisa,
  confirma,
  onCambio,
  timers = windowTimers,
}: V3ConnectionTabProps & { timers?: FlowTimers }) {
  const [status, setStatus] = useState<TelegramStatus | null>(null);
  const [bot, setBot] = useState<string | null>(null);
  const [pending, setPending] = useState<Pending | null>(null);
  const [copied, setCopied] = useState(false);
  // The error line is shared with the reads and the code's end: the helper only holds the button.
  const connecting = useBusyAction();
  const { busy } = connecting;
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      setStatus(readStatus(integrationsValue(await telegramCalls.status())));
    } catch (failure) {
      setError(say(failure, "No pude leer Telegram"));
    }
    try {
      const answer = integrationsValue(await telegramCalls.sharedBot()) as
        { bot_username?: unknown } | undefined;
      setBot(
        typeof answer?.bot_username === "string" && answer.bot_username
          ? answer.bot_username
          : null,
      );
    } catch {
      setBot(null);
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);

  // The verify loop and the code's end, while a code shows.
  const live = useRef({ onCambio, avisa, load });
  live.current = { onCambio, avisa, load };
  useEffect(() => {
    if (!pending) return undefined;
    let stopped = false;
    let verifyTimer: unknown = null;
    const verify = async () => {
      try {
        const status = readVerify(integrationsValue(await telegramCalls.verify({})));
        if (stopped) return;
        if (status === "linked") {
          stopped = true;
          timers.clearTimeout(endTimer);
          setPending(null);
          live.current.avisa("Listo: Telegram quedó vinculado", { cls: "ok" });
          void live.current.load();
          live.current.onCambio();
          return;
        }
      } catch {
        // A failed look is tried again on the next round.
      }
      if (!stopped) verifyTimer = timers.setTimeout(() => void verify(), V3_VERIFY_MS);
    };
    verifyTimer = timers.setTimeout(() => void verify(), V3_VERIFY_MS);
    const endTimer = timers.setTimeout(() => {
      stopped = true;
      setPending(null);
      setError("El código venció; pide otro");
    }, pending.lifetime * 1000);
    return () => {
      stopped = true;
      if (verifyTimer !== null) timers.clearTimeout(verifyTimer);
      timers.clearTimeout(endTimer);
    };
  }, [pending, timers]);

  const connect = () =>
    connecting.run(async () => {
      setError(null);
      try {
        const code = readLinkCode(integrationsValue(await telegramCalls.link({})));
        if (!code) setError("No pude pedir el código");
        else setPending({ code: code.code, lifetime: codeLifetime(code.expires_in) });
      } catch (failure) {
        setError(say(failure, "No pude pedir el código"));
        void load();
      }
    });
  const unlink = () =>
    confirma({
      t: "¿Desvincular Telegram?",
      d: "Dejo de mandarte recordatorios y el resumen del día por Telegram.",
      verbo: "Desvincular",
      go: async () => {
        integrationsValue(await telegramCalls.unlink());
        avisa("Desvinculé Telegram");
        await load();
        onCambio();
      },
    });

  const message = pending ? `/vincular ${pending.code}` : "";
  const link = telegramBotLink(bot);
  return (
    <V3Card h="Telegram" hint="Tus recordatorios y el resumen del día, aunque estés lejos de casa.">
      {error && <V3Notice t={error} tono="mal" />}
      {status === null && !error && <V3Row t="Leyendo…" />}
      {status?.linked && (
        <>
          <V3Row t="Telegram" insignia={{ t: "Vinculado", tono: "ok" }} />
          <h4 className="fd int-sub">Qué te llega por Telegram</h4>
          <V3Row t="Recordatorios" />
          <V3Row t="Resumen del día" />
          <V3Button t="Desvincular" tipo="danger" onClick={unlink} />
        </>
      )}
      {status && !status.linked && !pending && (
        <V3Button
          t="Conectar Telegram"
          tipo="primary"
          disabled={busy}
          onClick={() => void connect()}
        />
      )}
      {status && !status.linked && pending && (
        <div className="int-link" aria-label="Vincular">
          <h4 className="fd">Vincular</h4>
          <V3Mono v={message} />
          <V3Explain>
            {bot
              ? `Abre @${bot} en Telegram y mándale este mensaje.`
              : "Abre el bot de tu caja en Telegram y mándale este mensaje."}
          </V3Explain>
          <V3Notice t="Esperando tu mensaje…" tono="vivo" />
          <div className="int-actions">
            <V3Button
              t={copied ? "Copiado" : "Copiar mensaje"}
              onClick={() =>
                void copyText(message).then((ok) => {
                  if (!ok) return;
                  setCopied(true);
                  timers.setTimeout(() => setCopied(false), 2_000);
                })
              }
            />
            <V3Button
              t="Abrir Telegram"
              disabled={!link}
              onClick={() => {
                if (link) openExternal(link);
              }}
            />
            <V3Button t="Cancelar" tipo="text" onClick={() => setPending(null)} />
          </div>
        </div>
      )}
    </V3Card>
  );
}
