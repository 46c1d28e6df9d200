// The classic page "Lo que te perdiste": what the box picked out of the chats, with one action at a
// time per signal; removals show at once and the list is read again when the box refuses.
import { useCallback, useEffect, useState } from "react";
import { Notice, primaryButton, quietButton } from "../classic/parts";
import {
  classicWhatsApp,
  refusal,
  RESOLVE_PATH,
  signalPath,
  SIGNALS_PATH,
  type ClassicWhatsApp,
} from "./api";
import {
  capitalised,
  classicWhen,
  KIND_LABELS,
  readSignals,
  type Signal,
  type SignalKind,
} from "./model";

export const KIND_ICONS: Record<SignalKind, string> = {
  commitment: "📅",
  task: "✅",
  payment: "💵",
  question: "❓",
  info: "ℹ️",
};

const withoutKey = <T,>(all: Record<string, T>, key: string) =>
  Object.fromEntries(Object.entries(all).filter(([k]) => k !== key));

export function ClassicSignalsPage({
  api = classicWhatsApp,
}: {
  api?: ClassicWhatsApp;
  onTab?: (tab: never) => void;
}) {
  const [signals, setSignals] = useState<Signal[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<Set<string>>(new Set());
  const [drafts, setDrafts] = useState<Record<string, string | null>>({});

  const load = useCallback(async () => {
    const reply = await api.call(SIGNALS_PATH);
    if (reply.ok) {
      setSignals(readSignals(reply.body));
      setError(null);
    } else setError("No se pudieron cargar tus pendientes");
  }, [api]);
  useEffect(() => {
    void load();
  }, [load]);

  const remove = (id: string) => setSignals((now) => now?.filter((s) => s.id !== id) ?? now);
  const running = async (id: string, work: () => Promise<void>) => {
    if (busy.has(id)) return;
    setBusy((now) => new Set(now).add(id));
    try {
      await work();
    } finally {
      setBusy((now) => {
        const next = new Set(now);
        next.delete(id);
        return next;
      });
    }
  };
  const act = (s: Signal, action: string, fallback: string, optimistic: boolean) =>
    running(s.id, async () => {
      if (optimistic) remove(s.id);
      const reply = await api.call(signalPath(s.id, action), { body: {} });
      if (reply.ok) {
        remove(s.id);
        setError(null);
      } else if (optimistic) void load();
      else setError(refusal(reply, fallback));
    });
  const draft = (s: Signal) =>
    running(s.id, async () => {
      setDrafts((now) => ({ ...now, [s.id]: null }));
      const reply = await api.call(signalPath(s.id, "draft"), { body: {} });
      const text = reply.ok ? (reply.body as { draft?: unknown } | null)?.draft : undefined;
      if (reply.ok) setDrafts((now) => ({ ...now, [s.id]: typeof text === "string" ? text : "" }));
      else {
        setDrafts((now) => withoutKey(now, s.id));
        setError(refusal(reply, "No se pudo redactar"));
      }
    });
  const send = (s: Signal) =>
    running(s.id, async () => {
      const reply = await api.call(signalPath(s.id, "reply"), {
        body: { text: drafts[s.id] ?? "" },
      });
      if (reply.ok) remove(s.id);
      else setError(refusal(reply, "No se pudo enviar"));
    });
  const attendAll = async () => {
    const before = signals;
    setSignals([]);
    const reply = await api.call(RESOLVE_PATH, { body: { action: "acted", scope: "all" } });
    if (!reply.ok) {
      setSignals(before);
      setError(refusal(reply, "No se pudo"));
    }
  };

  const n = signals?.length ?? 0;
  return (
    <div className="mx-auto flex max-w-2xl flex-col gap-4 p-6">
      <header className="flex items-center gap-3">
        <h1 className="flex-1 text-2xl font-semibold">Lo que te perdiste</h1>
        {n > 0 && (
          <>
            <span className="text-sm opacity-70">
              {n === 1 ? "1 pendiente" : `${n} pendientes`}
            </span>
            <button
              type="button"
              title="Marcar todos como atendidos"
              className={quietButton}
              onClick={() => void attendAll()}
            >
              Atender todos
            </button>
          </>
        )}
      </header>
      <p className="text-sm opacity-70">
        Tu Velmora lee tus mensajes en tu unidad y guarda solo lo que entendió, cifrado. Nunca envía
        nada sin que tú lo apruebes.
      </p>
      {error && <Notice tone="bad" text={error} />}
      {signals?.length === 0 && (
        <div className="py-10 text-center">
          <p className="text-lg font-semibold">No te perdiste nada</p>
          <p className="text-sm opacity-70">
            Cuando alguien te proponga algo, te pida algo o te hable de dinero por WhatsApp,
            aparecerá aquí.
          </p>
        </div>
      )}
      {signals?.map((s) => {
        const off = busy.has(s.id);
        const typed = drafts[s.id];
        return (
          <article
            key={s.id}
            aria-label={s.summary}
            className="flex flex-col gap-2 rounded-2xl border border-current/10 p-4"
          >
            <header className="flex items-center gap-2">
              <span aria-hidden>{KIND_ICONS[s.kind]}</span>
              <span className="font-semibold">{capitalised(s.who) || KIND_LABELS[s.kind]}</span>
              <span className="text-xs opacity-60">{KIND_LABELS[s.kind]}</span>
              {s.when_at && (
                <span className="ml-auto text-xs opacity-70">
                  {classicWhen(s.when_at, new Date())}
                </span>
              )}
            </header>
            <p className="text-sm">{s.summary}</p>
            {s.conflict && (
              <p className="text-xs text-amber-700">
                Te choca con {s.conflict.title}
                {s.conflict.time ? ` (${s.conflict.time})` : ""}
              </p>
            )}
            {typed === null && <p className="text-sm opacity-70">Escribiendo un borrador…</p>}
            {typeof typed === "string" ? (
              <div className="flex flex-col gap-2">
                <textarea
                  className="rounded-lg border border-current/20 p-2 text-sm"
                  placeholder="Escribe tu respuesta…"
                  value={typed}
                  onChange={(e) => setDrafts((now) => ({ ...now, [s.id]: e.target.value }))}
                />
                <div className="flex gap-2">
                  <button
                    type="button"
                    className={primaryButton}
                    disabled={off}
                    onClick={() => void send(s)}
                  >
                    Enviar
                  </button>
                  <button
                    type="button"
                    className={quietButton}
                    onClick={() => setDrafts((now) => withoutKey(now, s.id))}
                  >
                    Cancelar
                  </button>
                </div>
              </div>
            ) : (
              <div className="flex flex-wrap gap-2">
                {s.when_at && (
                  <button
                    type="button"
                    className={primaryButton}
                    disabled={off}
                    onClick={() => void act(s, "schedule", "No se pudo agendar", false)}
                  >
                    Agendar
                  </button>
                )}
                <button
                  type="button"
                  className={quietButton}
                  disabled={off}
                  onClick={() => void draft(s)}
                >
                  Responder
                </button>
                <button
                  type="button"
                  title="Volver a verlo mañana"
                  className={quietButton}
                  disabled={off}
                  onClick={() => void act(s, "snooze", "", true)}
                >
                  Mañana
                </button>
                <button
                  type="button"
                  className={quietButton}
                  disabled={off}
                  onClick={() => void act(s, "dismiss", "", true)}
                >
                  Ignorar
                </button>
              </div>
            )}
          </article>
        );
      })}
    </div>
  );
}
