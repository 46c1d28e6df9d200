// The v3 page "Lo que te perdiste": one block per chat with its open signals, the actions with
// their undo, warnings for numbers that are not being read, and the shell's counters told of every
// change.
import { useCallback, useEffect, useState } from "react";
import { COUNTS_EVENT } from "../../shell/frame";
import { useBusyAction } from "../../shell/kit";
import { useV3Toasts, V3Button, V3Explain, V3Notice } from "../../shell/v3kit";
import type { TabId } from "../../shell/frame";
import { NUMBERS_PATH, PERSONAS_PATH, RESOLVE_PATH, signalPath, UNDO_PATH, v3Call } from "./api";
import {
  isToday,
  KIND_LABELS,
  lastMessageWhen,
  readNumbers,
  readPersonas,
  timeOf,
  v3When,
  type Persona,
  type Signal,
  type WhatsAppNumber,
} from "./model";

export const REFRESH_MS = 30_000;
export const DRAFT_MAX = 1000;

const say = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;
const counters = () => window.dispatchEvent(new Event(COUNTS_EVENT));

/** What happened to a signal on this page, until the next reading. */
type Mark = { k: "agendado"; t: string } | { k: "respondido" } | { k: "fuera" };

export function V3SignalsPage({ onTab }: { onTab?: (tab: TabId) => void }) {
  const [personas, setPersonas] = useState<Persona[] | null>(null);
  const [numbers, setNumbers] = useState<WhatsAppNumber[]>([]);
  const [failed, setFailed] = useState(false);
  const [marks, setMarks] = useState<Record<string, Mark>>({});
  const toasts = useV3Toasts();
  const avisa = toasts.avisa;

  const load = useCallback(async () => {
    try {
      setPersonas(readPersonas(await v3Call(PERSONAS_PATH)));
      setFailed(false);
    } catch {
      setFailed(true);
    }
  }, []);
  useEffect(() => {
    void load();
    void v3Call(NUMBERS_PATH)
      .then((answer) => setNumbers(readNumbers(answer)))
      .catch(() => setNumbers([]));
  }, [load]);
  // The chats are read again every 30 s and on coming back, only while the page shows.
  useEffect(() => {
    let timer: number | null = null;
    const arm = () => {
      if (timer !== null) window.clearInterval(timer);
      timer =
        document.visibilityState === "visible"
          ? window.setInterval(() => void load(), REFRESH_MS)
          : null;
    };
    const onVisibility = () => {
      if (document.visibilityState === "visible") void load();
      arm();
    };
    arm();
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      if (timer !== null) window.clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [load]);

  const mark = (ids: string[], m: Mark) =>
    setMarks((now) => ({ ...now, ...Object.fromEntries(ids.map((id) => [id, m])) }));
  const unmark = (ids: string[]) =>
    setMarks((now) => Object.fromEntries(Object.entries(now).filter(([id]) => !ids.includes(id))));
  const undo = async () => {
    try {
      await v3Call(UNDO_PATH, { body: {} });
      setMarks({});
      await load();
      counters();
      avisa("Listo, lo regresé como estaba", { cls: "ok" });
    } catch {
      avisa("Ya no se puede deshacer", { cls: "mal" });
    }
  };
  const deshacer = () => void undo();

  const open = (p: Persona) => p.abiertos.filter((s) => !marks[s.id] || marks[s.id]?.k !== "fuera");
  const openIds = (personas ?? []).flatMap((p) =>
    open(p)
      .filter((s) => !marks[s.id])
      .map((s) => s.id),
  );

  const attend = async (ids: string[], who: string | null) => {
    mark(ids, { k: "fuera" });
    try {
      await v3Call(RESOLVE_PATH, { body: { action: "acted", scope: "ids", ids } });
      const base =
        ids.length === 1 ? "Marqué uno como atendido" : `Marqué ${ids.length} como atendidos`;
      avisa(who ? `${base} de ${who}` : base, { deshacer });
      counters();
    } catch {
      unmark(ids);
      avisa("No pude marcarlos", { cls: "mal" });
    }
  };

  const warnings = numbers.filter((n) => n.is_active && (n.paused || n.status !== "connected"));
  const visible = (personas ?? []).filter((p) => open(p).length > 0);

  return (
    <div className="int-page">
      <header className="int-head">
        <h1 className="fd">Lo que te perdiste</h1>
        <p className="int-note">De tus chats de WhatsApp · solo lo que te toca a ti</p>
        {openIds.length > 1 && (
          <V3Button t="Atender todos" onClick={() => void attend(openIds, null)} />
        )}
      </header>
      {warnings.map((n) => (
        <div key={n.id} className="int-actions">
          <V3Notice t={n.paused ? `${n.name} está en pausa` : `No leo ${n.name}`} tono="atento" />
          <V3Button t="Ver" tipo="text" onClick={() => onTab?.("integrations")} />
        </div>
      ))}
      {personas === null && !failed && <V3Explain>Leyendo tus chats…</V3Explain>}
      {failed && visible.length === 0 && (
        <div className="int-empty">
          <h2 className="fd">No pude leer tus chats</h2>
          <V3Explain>
            La conexión de tu caja con WhatsApp no respondió. Tus mensajes siguen en tu celular; en
            cuanto vuelva, los reviso.
          </V3Explain>
          <V3Button t="Reintentar" onClick={() => void load()} />
        </div>
      )}
      {personas !== null && !failed && visible.length === 0 && (
        <div className="int-empty">
          <h2 className="fd">Estás al día.</h2>
          <V3Explain>Te aviso en la Isla cuando alguien te necesite.</V3Explain>
        </div>
      )}
      {visible.map((p) => (
        <PersonaBlock
          key={p.key}
          persona={p}
          signals={open(p)}
          marks={marks}
          onMark={mark}
          onUnmark={unmark}
          onAttend={(ids) => void attend(ids, p.who || "ese chat")}
          avisa={avisa}
          deshacer={deshacer}
          onTab={onTab}
        />
      ))}
      {toasts.vista}
    </div>
  );
}

interface PersonaProps {
  persona: Persona;
  signals: Signal[];
  marks: Record<string, Mark>;
  onMark(ids: string[], m: Mark): void;
  onUnmark(ids: string[]): void;
  onAttend(ids: string[]): void;
  avisa: ReturnType<typeof useV3Toasts>["avisa"];
  deshacer(): void;
  onTab?: (tab: TabId) => void;
}

function PersonaBlock({
  persona: p,
  signals,
  marks,
  onMark,
  onUnmark,
  onAttend,
  avisa,
  deshacer,
  onTab,
}: PersonaProps) {
  const now = new Date();
  const who = p.who || "ese chat";
  const pending = signals.filter((s) => !marks[s.id]);
  const answered = timeOf(p.contestaste_at);
  const context = p.contexto.map((s) => s.summary.replace(/\.$/, "")).filter(Boolean);
  return (
    <section className="int-persona" aria-label={who}>
      <header className="int-persona-h">
        <span className="int-initial" aria-hidden>
          {(who.trim()[0] ?? "?").toUpperCase()}
        </span>
        <span className="int-persona-who">{who}</span>
        <span className="int-note">
          {pending.length === 1
            ? "WHATSAPP · 1 PENDIENTE"
            : `WHATSAPP · ${pending.length} PENDIENTES`}
        </span>
        {answered && <span className="int-note">Le contestaste a las {answered}</span>}
        {p.ultimo_at && <span className="int-note">{lastMessageWhen(p.ultimo_at, now)}</span>}
        {pending.length > 1 && (
          <V3Button
            t={`Atender todo de ${who}`}
            tipo="text"
            onClick={() => onAttend(pending.map((s) => s.id))}
          />
        )}
      </header>
      {signals.map((s) => (
        <SignalRow
          key={s.id}
          signal={s}
          who={who}
          mark={marks[s.id]}
          onMark={onMark}
          onUnmark={onUnmark}
          avisa={avisa}
          deshacer={deshacer}
          onTab={onTab}
        />
      ))}
      {context.length > 0 && <V3Explain>{`También habló de: ${context.join(" · ")}`}</V3Explain>}
    </section>
  );
}

interface RowProps {
  signal: Signal;
  who: string;
  mark: Mark | undefined;
  onMark(ids: string[], m: Mark): void;
  onUnmark(ids: string[]): void;
  avisa: PersonaProps["avisa"];
  deshacer(): void;
  onTab?: (tab: TabId) => void;
}

function SignalRow({ signal: s, who, mark, onMark, onUnmark, avisa, deshacer, onTab }: RowProps) {
  const now = new Date();
  const [draft, setDraft] = useState<string | null | undefined>(undefined);
  // Each answer tells its own outcome as a notice: the helper only holds the row's buttons.
  const { busy, run } = useBusyAction();
  const write = () =>
    run(async () => {
      setDraft(null);
      try {
        const answer = (await v3Call(signalPath(s.id, "draft"), { body: {} })) as
          { draft?: unknown } | undefined;
        setDraft(typeof answer?.draft === "string" ? answer.draft.slice(0, DRAFT_MAX) : "");
      } catch {
        setDraft(undefined);
        avisa("No pude escribir el borrador", { cls: "mal" });
      }
    });
  const send = () =>
    run(async () => {
      try {
        await v3Call(signalPath(s.id, "reply"), { body: { text: draft ?? "" } });
        setDraft(undefined);
        onMark([s.id], { k: "respondido" });
        counters();
      } catch (failure) {
        avisa(say(failure, "No pude mandarlo"), { cls: "mal" });
      }
    });
  const schedule = () =>
    run(async () => {
      try {
        const answer = (await v3Call(signalPath(s.id, "schedule"), { body: {} })) as
          { title?: unknown; date?: unknown; time?: unknown } | undefined;
        const title = typeof answer?.title === "string" ? answer.title : s.summary;
        const when =
          typeof answer?.date === "string"
            ? v3When(
                `${answer.date}T${typeof answer.time === "string" ? answer.time : "00:00"}`,
                new Date(),
              )
            : "";
        onMark([s.id], { k: "agendado", t: `Agendado: ${title}${when ? ` · ${when}` : ""}` });
        counters();
      } catch {
        avisa("No pude agendarlo", { cls: "mal" });
      }
    });
  const snooze = () =>
    run(async () => {
      onMark([s.id], { k: "fuera" });
      try {
        const answer = (await v3Call(signalPath(s.id, "snooze"), { body: {} })) as
          { until?: unknown } | undefined;
        const when = typeof answer?.until === "string" ? v3When(answer.until, new Date()) : "";
        avisa(when ? `Te lo recuerdo ${when}` : "Te lo recuerdo después", { deshacer });
        counters();
      } catch {
        onUnmark([s.id]);
        avisa("No pude posponerlo", { cls: "mal" });
      }
    });
  const ignore = () =>
    run(async () => {
      onMark([s.id], { k: "fuera" });
      try {
        await v3Call(RESOLVE_PATH, { body: { action: "dismissed", scope: "ids", ids: [s.id] } });
        avisa(`Ignoré lo de ${who}`, { deshacer });
        counters();
      } catch {
        onUnmark([s.id]);
        avisa("No pude ignorarlo", { cls: "mal" });
      }
    });

  if (mark?.k === "respondido") return <V3Notice t={`Le respondiste a ${who} · ahora`} tono="ok" />;
  if (mark?.k === "agendado") {
    return (
      <div className="int-actions">
        <V3Notice t={mark.t} tono="ok" />
        <V3Button t="Ver en Calendario" tipo="text" onClick={() => onTab?.("calendar")} />
      </div>
    );
  }
  return (
    <article className="int-signal" aria-label={s.summary}>
      <p>
        {isToday(s.when_at, now) && <strong>Hoy </strong>}
        {s.summary}
      </p>
      <p className="int-tags">
        <span>{KIND_LABELS[s.kind]}</span>
        {s.when_at && <span>{`Para ${v3When(s.when_at, now)}`}</span>}
        {s.conflict && (
          <span className="int-tag-hot">
            {`Choca con «${s.conflict.title}»${s.conflict.time ? ` a las ${s.conflict.time}` : ""}`}
          </span>
        )}
      </p>
      {draft === null && <V3Explain>Escribiendo el borrador…</V3Explain>}
      {typeof draft === "string" ? (
        <div className="int-draft">
          <V3Explain>Borrador · revísalo antes de mandarlo</V3Explain>
          <textarea
            aria-label="Borrador"
            maxLength={DRAFT_MAX}
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
          />
          <div className="int-actions">
            <V3Button
              t="Enviar por WhatsApp"
              tipo="primary"
              disabled={busy}
              onClick={() => void send()}
            />
            <V3Button t="Cancelar" tipo="text" onClick={() => setDraft(undefined)} />
          </div>
          <V3Explain>Sale desde tu número conectado</V3Explain>
        </div>
      ) : (
        <div className="int-actions">
          <V3Button t="Responder" tipo="primary" disabled={busy} onClick={() => void write()} />
          {s.when_at && <V3Button t="Agendar" disabled={busy} onClick={() => void schedule()} />}
          <V3Button t="Mañana" disabled={busy} onClick={() => void snooze()} />
          <V3Button t="Ignorar" tipo="text" disabled={busy} onClick={() => void ignore()} />
        </div>
      )}
    </article>
  );
}
