// The classic section "Telegram": the bots with their registration form, and the personal
// account linked by a one-time code.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import {
  classicReply,
  readBot,
  readBots,
  readStatus,
  type TelegramBot,
  type TelegramStatus,
} from "../api";
import { telegramCalls } from "../accounts";
import type { FlowTimers } from "../linkFlow";
import { BOT_TOKEN_EXAMPLE, cleanToken, isBotToken } from "../rules";
import { botRegisterError, TOKEN_FORM_REFUSAL } from "../texts";
import { Card, Notice, SectionHead, fieldClass, primaryButton, quietButton } from "./parts";
import { Account } from "./TelegramAccount";
import { windowTimers } from "../timers";
import { confirmText, type Confirm } from "../../shell/asks";
import { useBusyAction } from "../../shell/kit";

export interface TelegramSectionProps {
  timers?: FlowTimers;
  now?: () => number;
  confirm?: Confirm;
}

export function TelegramSection({
  timers = windowTimers,
  now = Date.now,
  confirm = confirmText,
}: TelegramSectionProps) {
  const [bots, setBots] = useState<TelegramBot[] | null>(null);
  const [status, setStatus] = useState<TelegramStatus>({ linked: false, chat_id_masked: null });
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const loadBots = useCallback(async () => {
    const reply = classicReply(await telegramCalls.bots());
    if (reply.ok) setBots(readBots(reply.body));
    else {
      setBots([]);
      setError(botRegisterError(reply));
    }
  }, []);
  const loadStatus = useCallback(async () => {
    const reply = classicReply(await telegramCalls.status());
    if (reply.ok) setStatus(readStatus(reply.body));
  }, []);
  useEffect(() => {
    void loadBots();
    void loadStatus();
  }, [loadBots, loadStatus]);

  const chosenBot = bots?.find((bot) => bot.is_default) ?? bots?.[0] ?? null;

  return (
    <div className="flex flex-col gap-5">
      <SectionHead
        title="Telegram"
        text="Gestiona bots y conecta tu cuenta personal para recibir notificaciones"
      />
      <Card>
        <div className="mb-3 flex items-center gap-2">
          <h3 className="flex-1 font-semibold">Mis bots</h3>
          <button
            type="button"
            className={quietButton}
            aria-label="Actualizar bots"
            onClick={() => {
              setError(null);
              void loadBots();
            }}
          >
            ↻
          </button>
          <button type="button" className={primaryButton} onClick={() => setAdding(true)}>
            Añadir bot
          </button>
        </div>
        {error && <Notice tone="bad" text={error} />}
        {adding && (
          <BotForm
            onClose={() => setAdding(false)}
            onAdded={(bot) => {
              setBots((now) => [
                ...(now ?? []).map((b) => (bot.is_default ? { ...b, is_default: false } : b)),
                bot,
              ]);
              setAdding(false);
            }}
          />
        )}
        {bots === null && <p className="text-sm opacity-70">Cargando…</p>}
        {bots !== null && bots.length === 0 && !adding && (
          <div className="flex flex-col items-center gap-2 py-6 text-center">
            <p className="font-semibold">Sin bots registrados</p>
            <p className="text-sm opacity-70">
              Crea un bot en @BotFather y regístralo aquí para empezar
            </p>
            <button type="button" className={primaryButton} onClick={() => setAdding(true)}>
              Añadir mi primer bot
            </button>
          </div>
        )}
        <ul className="flex flex-col gap-2">
          {(bots ?? []).map((bot) => (
            <BotRow
              key={bot.id}
              bot={bot}
              timers={timers}
              confirm={confirm}
              onChanged={(next) =>
                setBots((list) =>
                  (list ?? []).map((b) =>
                    b.id === next.id ? next : next.is_default ? { ...b, is_default: false } : b,
                  ),
                )
              }
              onDeleted={() => setBots((list) => (list ?? []).filter((b) => b.id !== bot.id))}
            />
          ))}
        </ul>
      </Card>
      <Card>
        <h3 className="mb-3 font-semibold">Mi cuenta personal</h3>
        <Account
          status={status}
          bots={bots ?? []}
          bot={chosenBot}
          timers={timers}
          now={now}
          confirm={confirm}
          reload={() => void loadStatus()}
        />
      </Card>
    </div>
  );
}

function BotForm({ onClose, onAdded }: { onClose(): void; onAdded(bot: TelegramBot): void }) {
  const [name, setName] = useState("");
  const [token, setToken] = useState("");
  const [shown, setShown] = useState(false);
  const adding = useBusyAction();
  const { busy, failure: error } = adding;
  const formOk = isBotToken(token);

  const save = () => {
    if (!formOk) {
      adding.setFailure(TOKEN_FORM_REFUSAL(BOT_TOKEN_EXAMPLE));
      return;
    }
    void adding.run(async () => {
      const reply = classicReply(await telegramCalls.addBot(name.trim(), cleanToken(token)));
      if (!reply.ok) return botRegisterError(reply);
      const bot = readBot(reply.body);
      setToken("");
      setName("");
      if (!bot) return "Error desconocido";
      onAdded(bot);
      return null;
    });
  };

  return (
    <div className="mb-4 flex flex-col gap-3 rounded-xl border border-current/10 p-4">
      <div className="text-sm">
        <p className="font-medium">Cómo crear un bot en Telegram:</p>
        <ol className="ml-5 list-decimal opacity-80">
          <li>Abre Telegram y busca @BotFather</li>
          <li>Envía /newbot y sigue las instrucciones</li>
          <li>Copia el token que te da y pégalo aquí abajo</li>
        </ol>
      </div>
      <label className="flex flex-col gap-1 text-sm">
        Nombre del bot
        <input className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
        <span className="text-xs opacity-70">Nombre interno para identificar este bot</span>
      </label>
      <label className="flex flex-col gap-1 text-sm">
        Token del bot
        <span className="flex gap-2">
          <input
            className={`${fieldClass} flex-1 font-mono`}
            type={shown ? "text" : "password"}
            autoComplete="off"
            spellCheck={false}
            placeholder={BOT_TOKEN_EXAMPLE}
            value={token}
            onChange={(e) => setToken(e.target.value)}
          />
          <button
            type="button"
            className={quietButton}
            aria-label={shown ? "Ocultar token" : "Mostrar token"}
            onClick={() => setShown((v) => !v)}
          >
            {shown ? "Ocultar" : "Mostrar"}
          </button>
        </span>
        <span className="text-xs opacity-70">
          Se verifica con Telegram y se cifra con AES-256 antes de guardarse
        </span>
        {token !== "" && (
          <span className={`text-xs ${formOk ? "text-vel-success" : "text-vel-warning"}`}>
            {formOk
              ? "Formato correcto — listo para verificar"
              : "Asegúrate de copiar el token completo desde @BotFather"}
          </span>
        )}
      </label>
      {error && <Notice tone="bad" text={error} />}
      <div className="flex gap-2">
        <button
          type="button"
          className={primaryButton}
          disabled={busy || name.trim() === "" || token === ""}
          onClick={save}
        >
          {busy ? "Verificando…" : "Verificar y guardar"}
        </button>
        <button type="button" className={quietButton} onClick={onClose}>
          Cancelar
        </button>
      </div>
    </div>
  );
}

interface BotRowProps {
  bot: TelegramBot;
  timers: FlowTimers;
  confirm: Confirm;
  onChanged(bot: TelegramBot): void;
  onDeleted(): void;
}

function BotRow({ bot, timers, confirm, onChanged, onDeleted }: BotRowProps) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(bot.name);
  const [shownName, setShownName] = useState(bot.name);
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  const resultTimer = useRef<unknown>(null);
  useEffect(() => setShownName(bot.name), [bot.name]);
  useEffect(
    () => () => {
      if (resultTimer.current !== null) timers.clearTimeout(resultTimer.current);
    },
    [timers],
  );

  const rename = async () => {
    setEditing(false);
    const name = draft.trim();
    if (!name || name === bot.name) return;
    setShownName(name);
    const reply = classicReply(await telegramCalls.changeBot(bot.id, { name }));
    const next = reply.ok ? readBot(reply.body) : null;
    if (next) onChanged(next);
    else setShownName(bot.name);
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") void rename();
    if (event.key === "Escape") {
      setDraft(bot.name);
      setEditing(false);
    }
  };
  const test = async () => {
    const reply = classicReply(await telegramCalls.testBot(bot.id));
    if (reply.ok) setResult({ ok: true, text: "Mensaje de prueba enviado" });
    else if (reply.status === 0) setResult({ ok: false, text: "Error de red" });
    else setResult({ ok: false, text: reply.detail ?? "Error al enviar" });
    if (resultTimer.current !== null) timers.clearTimeout(resultTimer.current);
    resultTimer.current = timers.setTimeout(() => {
      resultTimer.current = null;
      setResult(null);
    }, 4_000);
  };
  const makeDefault = async () => {
    const reply = classicReply(await telegramCalls.changeBot(bot.id, { is_default: true }));
    const next = reply.ok ? readBot(reply.body) : null;
    if (next) onChanged({ ...next, is_default: true });
  };
  const remove = async () => {
    const text = `¿Eliminar el bot "${bot.name}"? Esta acción no se puede deshacer.`;
    if (!(await confirm(text, "Eliminar"))) return;
    const reply = classicReply(await telegramCalls.removeBot(bot.id));
    if (reply.ok) onDeleted();
  };

  return (
    <li
      className="flex flex-col gap-1 rounded-xl border border-current/10 p-3"
      aria-label={`Bot ${shownName}`}
    >
      <div className="flex flex-wrap items-center gap-2">
        {editing ? (
          <input
            className={fieldClass}
            aria-label="Nombre del bot"
            autoFocus
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={onKey}
            onBlur={() => setEditing(false)}
          />
        ) : (
          <span className="font-semibold">{shownName}</span>
        )}
        {bot.username && <span className="text-sm opacity-70">{`@${bot.username}`}</span>}
        <span className="font-mono text-xs opacity-60">{bot.token_preview}</span>
        {bot.is_default && (
          <span className="rounded bg-accent-light px-2 text-xs text-accent">Predeterminado</span>
        )}
        {!bot.is_active && <span className="rounded bg-slate-500/15 px-2 text-xs">Inactivo</span>}
      </div>
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className={quietButton}
          onClick={() => {
            setDraft(shownName);
            setEditing(true);
          }}
        >
          Editar nombre
        </button>
        <button type="button" className={quietButton} onClick={() => void test()}>
          Enviar mensaje de prueba
        </button>
        {!bot.is_default && (
          <button type="button" className={quietButton} onClick={() => void makeDefault()}>
            Establecer como predeterminado
          </button>
        )}
        <button type="button" className={quietButton} onClick={() => void remove()}>
          Eliminar bot
        </button>
      </div>
      {result && <Notice tone={result.ok ? "ok" : "bad"} text={result.text} />}
    </li>
  );
}
