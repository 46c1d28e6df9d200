// "Briefing diario": when the daily summary fires, what it holds and how it sounds, its quiet
// hours, a preview, a real run now, the last run's delivery and the health of what delivers it.
import { AlertTriangle, Check, Loader2, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { cx, ReadFailure, useBoxQuery } from "../../shell/kit";
import { callBox, defaultFetcher, type Fetcher } from "../common/request";
import {
  CHANNEL_LABELS,
  clampMinute,
  CONTENT,
  crossesMidnight,
  runAge,
  STYLES,
  toggledChannel,
  TRIGGERS,
  twoDigits,
  type Channel,
} from "./briefing";
import { useBriefing, windowTimers, type Timers } from "./useBriefing";

export const TTS_POLL_MS = 60_000;
export const PIPELINE_POLL_MS = 30_000;
export const MESSAGE_MS = 5_000;
export const LAST_RUN_POLL_MS = 3_000;
export const LAST_RUN_POLL_LIMIT_MS = 30_000;
const DEFAULT_COOLDOWN_S = 60;

export interface BriefingPanelProps {
  request?: Fetcher;
  timers?: Timers;
  now?: () => number;
}

type Json = Record<string, unknown>;
const obj = (value: unknown): Json => (value && typeof value === "object" ? (value as Json) : {});
const str = (value: unknown) => (typeof value === "string" ? value : "");

/** Reads `path` at once and every `ms`, until unmounted; a failed read keeps what was shown. */
function usePolled(request: Fetcher, path: string, ms: number) {
  const { data } = useBoxQuery<Json>({
    key: ["briefing", "health", path],
    read: async () => {
      const answer = await callBox(request, "GET", path);
      if (!answer.ok) throw new ReadFailure(answer.text ?? path);
      return obj(answer.value);
    },
    source: request,
    refetchInterval: ms,
  });
  return data ?? null;
}

export function BriefingPanel({
  request = defaultFetcher,
  timers = windowTimers,
  now = Date.now,
}: BriefingPanelProps) {
  const b = useBriefing(request, timers);
  const tts = usePolled(request, "briefing/tts-health", TTS_POLL_MS);
  const pipeline = usePolled(request, "briefing/pipeline-health", PIPELINE_POLL_MS);

  if (b.load === "loading") {
    return <p className="text-vel-text-secondary">Cargando configuración del briefing…</p>;
  }
  const off = b.load !== "loaded";
  const s = b.settings;
  const dimmed = off || !s.enabled;

  return (
    <div className="flex flex-col gap-5">
      <header className="flex items-center gap-3">
        <h2 className="text-xl font-bold">Briefing diario</h2>
        {b.saving && <Loader2 className="h-4 w-4 animate-spin" aria-label="Guardando" />}
        {b.saved && (
          <span className="flex items-center gap-1 text-sm text-vel-success">
            <Check className="h-4 w-4" aria-hidden /> Guardado
          </span>
        )}
      </header>
      {off && (
        <div role="alert" className="flex items-center gap-3 rounded-lg bg-red-50 p-3 text-red-700">
          <span className="flex-1">No pude cargar la configuración</span>
          <button type="button" className="font-semibold" onClick={() => void b.reload()}>
            Reintentar
          </button>
        </div>
      )}
      {b.saveError && (
        <p role="alert" className="text-sm text-vel-danger">
          {b.saveError}
        </p>
      )}
      <VoiceAlert tts={tts} />

      <Row
        title="Briefing activo"
        hint="Apaga esto para silenciar el briefing sin perder tu configuración."
      >
        <Switch
          on={s.enabled}
          label="Briefing activo"
          disabled={off}
          onClick={() => b.change((d) => void (d.enabled = !d.enabled))}
        />
      </Row>

      <fieldset disabled={dimmed} className={cx("flex flex-col gap-5", dimmed && "opacity-50")}>
        <Section title="Cuándo disparar el briefing">
          {TRIGGERS.map((t) => {
            const trigger = s.triggers[t.id];
            return (
              <div key={t.id} className="flex flex-col gap-2">
                <Row title={t.label} hint={t.hint}>
                  <Switch
                    on={trigger.enabled}
                    label={t.label}
                    onClick={() =>
                      b.change((d) => void (d.triggers[t.id].enabled = !trigger.enabled))
                    }
                  />
                </Row>
                {t.id === "scheduled" && trigger.enabled && (
                  <div className="flex items-center gap-2 text-sm">
                    <label>
                      Hora{" "}
                      <select
                        aria-label="Hora"
                        value={trigger.hour ?? 9}
                        onChange={(e) =>
                          b.change((d) => void (d.triggers.scheduled.hour = Number(e.target.value)))
                        }
                      >
                        {Array.from({ length: 24 }, (_, h) => (
                          <option key={h} value={h}>
                            {twoDigits(h)}
                          </option>
                        ))}
                      </select>
                    </label>
                    <MinuteField
                      value={trigger.minute ?? 0}
                      onChange={(minute) =>
                        b.change((d) => void (d.triggers.scheduled.minute = minute))
                      }
                    />
                  </div>
                )}
                {trigger.enabled && (
                  <div className="flex gap-2" role="group" aria-label={`Canales: ${t.label}`}>
                    {(Object.keys(CHANNEL_LABELS) as Channel[]).map((channel) => (
                      <button
                        key={channel}
                        type="button"
                        aria-pressed={trigger.channels.includes(channel)}
                        className={cx(
                          "rounded-full border px-3 py-0.5 text-xs",
                          trigger.channels.includes(channel)
                            ? "border-indigo-600 bg-indigo-600 text-white"
                            : "border-slate-300",
                        )}
                        onClick={() =>
                          b.change(
                            (d) =>
                              void (d.triggers[t.id].channels = toggledChannel(
                                d.triggers[t.id].channels,
                                channel,
                              )),
                          )
                        }
                      >
                        {CHANNEL_LABELS[channel]}
                      </button>
                    ))}
                  </div>
                )}
              </div>
            );
          })}
        </Section>

        <Section title="Qué incluir">
          {CONTENT.map((c) => (
            <Row key={c.key} title={c.label} hint={c.hint}>
              <Switch
                on={!!s.content[c.key]}
                label={c.label}
                onClick={() => b.change((d) => void (d.content[c.key] = !d.content[c.key]))}
              />
            </Row>
          ))}
        </Section>

        <Section title="Tono y longitud">
          <div className="grid grid-cols-3 gap-2">
            {STYLES.map((style) => (
              <button
                key={style.key}
                type="button"
                aria-pressed={s.style === style.key}
                className={cx(
                  "rounded-xl border p-3 text-left",
                  s.style === style.key
                    ? "border-indigo-600 ring-2 ring-indigo-200"
                    : "border-slate-300",
                )}
                onClick={() => b.change((d) => void (d.style = style.key))}
              >
                <p className="font-semibold">{style.label}</p>
                <p className="text-xs text-vel-text-secondary">{style.hint}</p>
              </button>
            ))}
          </div>
        </Section>

        <Section title="Horas en silencio">
          <Row
            title="Silenciar voz por la noche"
            hint="Durante este rango el briefing aún llega por Telegram y texto, pero sin voz."
          >
            <Switch
              on={s.quiet_hours.enabled}
              label="Silenciar voz por la noche"
              onClick={() => b.change((d) => void (d.quiet_hours.enabled = !d.quiet_hours.enabled))}
            />
          </Row>
          {s.quiet_hours.enabled && (
            <div className="flex items-center gap-3 text-sm">
              <label>
                Desde{" "}
                <input
                  type="time"
                  aria-label="Desde"
                  value={s.quiet_hours.start}
                  onChange={(e) =>
                    b.change((d) => void (d.quiet_hours.start = e.target.value || "22:00"))
                  }
                />
              </label>
              <label>
                Hasta{" "}
                <input
                  type="time"
                  aria-label="Hasta"
                  value={s.quiet_hours.end}
                  onChange={(e) =>
                    b.change((d) => void (d.quiet_hours.end = e.target.value || "07:00"))
                  }
                />
              </label>
              {crossesMidnight(s.quiet_hours.start, s.quiet_hours.end) && (
                <span className="text-xs text-vel-text-secondary">cruza medianoche</span>
              )}
            </div>
          )}
        </Section>
      </fieldset>

      <Preview request={request} />
      <RunNow request={request} timers={timers} now={now} />
      <Section title="Estado del sistema">
        <PipelineHealth pipeline={pipeline} now={now()} />
      </Section>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h3 className="text-sm font-semibold uppercase tracking-wide text-vel-text-secondary">
        {title}
      </h3>
      {children}
    </section>
  );
}

function Row({ title, hint, children }: { title: string; hint: string; children: ReactNode }) {
  return (
    <div className="flex items-center gap-3">
      <div className="flex-1">
        <p className="font-medium">{title}</p>
        <p className="text-xs text-vel-text-secondary">{hint}</p>
      </div>
      {children}
    </div>
  );
}

function Switch(props: { on: boolean; label: string; disabled?: boolean; onClick(): void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={props.on}
      aria-label={props.label}
      disabled={props.disabled}
      className={cx(
        "relative h-6 w-11 shrink-0 rounded-full transition disabled:opacity-50",
        props.on ? "bg-indigo-600" : "bg-slate-300",
      )}
      onClick={props.onClick}
    >
      <span
        className={cx(
          "absolute top-0.5 h-5 w-5 rounded-full bg-white transition",
          props.on ? "left-5" : "left-0.5",
        )}
      />
    </button>
  );
}

/** The minute as typed, clamped and shown with two digits once the field is left. */
function MinuteField({ value, onChange }: { value: number; onChange(minute: number): void }) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <input
      aria-label="Minuto"
      inputMode="numeric"
      className="w-12 rounded border border-slate-300 px-1"
      value={typed ?? twoDigits(value)}
      onChange={(e) => setTyped(e.target.value)}
      onBlur={() => {
        if (typed !== null) onChange(clampMinute(typed));
        setTyped(null);
      }}
    />
  );
}

function VoiceAlert({ tts }: { tts: Json | null }) {
  if (!tts || tts.status !== "down") return null;
  const engine = str(tts.engine);
  const reason = str(tts.reason);
  return (
    <div role="alert" className="flex gap-2 rounded-lg bg-amber-50 p-3 text-sm text-amber-800">
      <AlertTriangle className="h-5 w-5 shrink-0" aria-hidden />
      <div>
        <p className="font-semibold">Voz proactiva no disponible</p>
        <p>
          {`El motor TTS${engine ? ` (${engine})` : ""} no responde${reason ? ` — ${reason}` : ""}. El briefing seguirá entregándose por Telegram y texto.`}
        </p>
      </div>
    </div>
  );
}

const PARTS: { key: string; label: string }[] = [
  { key: "tts", label: "Voz (TTS)" },
  { key: "telegram_bot", label: "Bot Telegram" },
  { key: "beat", label: "Scheduler" },
];

export function partLine(label: string, part: Json): string {
  if (part.status === "up") {
    if (str(part.engine)) return `${label}: ${str(part.engine)} OK`;
    if (typeof part.bots_active === "number") return `${label}: ${part.bots_active} activo(s)`;
    return `${label}: OK`;
  }
  if (part.status === "down") return `${label}: caído — ${str(part.reason) || "sin razón"}`;
  return `${label}: sin datos`;
}

function PipelineHealth({ pipeline, now }: { pipeline: Json | null; now: number }) {
  if (!pipeline) return <p className="text-sm text-vel-text-secondary">Consultando estado…</p>;
  const frame =
    pipeline.overall === "critical"
      ? "border-red-400"
      : pipeline.overall === "degraded"
        ? "border-amber-400"
        : "border-emerald-400";
  return (
    <ul
      className={cx("rounded-lg border-2 p-3 text-sm", frame)}
      data-overall={str(pipeline.overall)}
    >
      {PARTS.map(({ key, label }) => {
        const part = obj(pipeline[key]);
        const age = runAge(part.last_seen ?? part.last_tick ?? part.since, now);
        return <li key={key}>{partLine(label, part) + (age ? ` (${age})` : "")}</li>;
      })}
    </ul>
  );
}

function Preview({ request }: { request: Fetcher }) {
  const [text, setText] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const generate = async () => {
    setBusy(true);
    const answer = await callBox(request, "POST", "briefing/preview", {});
    setBusy(false);
    if (answer.ok) {
      setError(null);
      setText(str(obj(answer.value).text) || "(vacío)");
    } else setError(answer.status ? `Error ${answer.status}` : "Error al generar la previa");
  };
  return (
    <Section title="Vista previa">
      <p className="text-xs text-vel-text-secondary">
        Genera el briefing de hoy sin marcarlo como entregado.
      </p>
      <button type="button" className={action} disabled={busy} onClick={() => void generate()}>
        Generar previa
      </button>
      {error && (
        <p role="alert" className="text-sm text-vel-danger">
          {error}
        </p>
      )}
      <p className="whitespace-pre-line text-sm">{text ?? " Aún no has generado una previa."}</p>
    </Section>
  );
}

const action =
  "self-start rounded-lg border border-slate-300 px-3 py-1.5 text-sm hover:bg-slate-100 disabled:opacity-50";

function RunNow({ request, timers, now }: { request: Fetcher; timers: Timers; now: () => number }) {
  const [message, setMessage] = useState<string | null>(null);
  const [run, setRun] = useState<Json | null>(null);
  const [runLoaded, setRunLoaded] = useState(false);
  const cooldownUntil = useRef(0);
  const handles = useRef(new Set<unknown>());

  const later = useCallback(
    (callback: () => void, ms: number) => {
      const handle = timers.setTimeout(() => {
        handles.current.delete(handle);
        callback();
      }, ms);
      handles.current.add(handle);
    },
    [timers],
  );
  useEffect(() => {
    const all = handles.current;
    return () => all.forEach((h) => timers.clearTimeout(h));
  }, [timers]);

  const fetchRun = useCallback(async () => {
    const answer = await callBox(request, "GET", "briefing/last-run");
    if (answer.ok) setRun(obj(obj(answer.value).run));
    setRunLoaded(true);
  }, [request]);
  useEffect(() => void fetchRun(), [fetchRun]);

  const say = (text: string) => {
    setMessage(text);
    later(() => setMessage((shown) => (shown === text ? null : shown)), MESSAGE_MS);
  };

  const press = async () => {
    const left = cooldownUntil.current - now();
    if (left > 0) return say(`Espera ${Math.ceil(left / 1000)} s antes de volver a generarlo.`);
    const answer = await callBox(request, "POST", "briefing/run-now?force=true", {});
    if (!answer.ok) {
      return say(
        answer.text ??
          (answer.status ? `Error ${answer.status}` : "No se pudo encolar el briefing"),
      );
    }
    const seconds = obj(answer.value).cooldown_seconds;
    const cooldownMs = (typeof seconds === "number" ? seconds : DEFAULT_COOLDOWN_S) * 1000;
    const started = now();
    cooldownUntil.current = started + cooldownMs;
    say("Briefing en marcha. Te llegará por los canales configurados en unos segundos.");
    const limit = Math.min(cooldownMs, LAST_RUN_POLL_LIMIT_MS);
    const poll = () => {
      if (now() - started >= limit) return;
      void fetchRun().then(() => later(poll, LAST_RUN_POLL_MS));
    };
    later(poll, LAST_RUN_POLL_MS);
  };

  const delivery = obj(run?.delivery_status);
  const failed = ["voice", "web", "telegram"].some((c) => obj(delivery[c]).status === "fail");
  const hasRun = run && str(run.created_at);

  return (
    <>
      <Section title="Probar entrega real">
        <p className="text-xs text-vel-text-secondary">
          Envía el briefing ahora por los canales elegidos en &quot;Cuándo disparar&quot;. Útil para
          probar voz y Telegram sin esperar al minuto programado.
        </p>
        <button type="button" className={action} onClick={() => void press()}>
          <RefreshCw className="mr-1 inline h-4 w-4" aria-hidden />
          Generar de nuevo
        </button>
        {message && (
          <p role="status" className="text-sm">
            {message}
          </p>
        )}
      </Section>
      <Section title="Último briefing">
        {!hasRun ? (
          <p className="text-sm text-vel-text-secondary">
            {runLoaded ? " Aún no se ha generado un briefing hoy." : " Cargando…"}
          </p>
        ) : (
          <div className="flex flex-col gap-2 text-sm">
            <p>
              {runAge(run.created_at, now())}
              {run.manual_retrigger === true && (
                <span className="ml-2 rounded bg-slate-200 px-1 text-xs">Manual</span>
              )}
              {failed && <span className="ml-2 text-xs text-vel-danger">con errores</span>}
            </p>
            <div className="flex gap-2">
              {(["voice", "web", "telegram"] as const).map((channel) => (
                <DeliveryChip key={channel} channel={channel} state={obj(delivery[channel])} />
              ))}
            </div>
            {str(run.content_preview) && (
              <p className="line-clamp-3 text-slate-600">{str(run.content_preview)}</p>
            )}
          </div>
        )}
      </Section>
    </>
  );
}

const DELIVERY_LABELS = { voice: "Voz", web: "Web", telegram: "Telegram" };

function DeliveryChip({ channel, state }: { channel: keyof typeof DELIVERY_LABELS; state: Json }) {
  const status = str(state.status);
  const label = DELIVERY_LABELS[channel];
  const tone =
    status === "ok"
      ? "bg-emerald-100 text-emerald-700"
      : status === "fail"
        ? "bg-red-100 text-red-700"
        : status === "pending"
          ? "bg-sky-100 text-sky-700"
          : "bg-slate-100 text-vel-text-secondary";
  return (
    <span
      className={cx(
        "flex items-center gap-1 rounded-full px-2 py-0.5 text-xs",
        tone,
        !status && "opacity-50",
      )}
      title={status === "fail" ? str(state.error) || str(state.mqtt_error) : undefined}
      data-status={status || "n/a"}
    >
      {status === "pending" && <Loader2 className="h-3 w-3 animate-spin" aria-hidden />}
      {label}
      {!status && " n/a"}
      {status === "skip" && " omitido"}
    </span>
  );
}
