import { useEffect, useRef, useState } from "react";
import { useBoxQuery, useBusyAction } from "../../shell/kit";
import {
  V3Button,
  V3Card,
  V3Chips,
  V3ErrorRow,
  V3Loading,
  V3Notice,
  V3Row,
  V3Segmented,
  V3Switch,
  V3RequestError,
  v3DateLabel,
  v3Value,
} from "../../shell/v3kit";
import {
  CHANNELS,
  CHANNEL_WORDS,
  STYLES,
  SummarySaver,
  TOPICS,
  allMomentsOff,
  fieldOf,
  justSent,
  momentOf,
  shownChannels,
  toggleChannel,
  withField,
  withMoment,
  type Channel,
  type Moment,
  type SummaryRecord,
} from "../daySummary";
import { daySummaryApi } from "../daySummaryApi";
import type { V3SectionProps } from "../types";
import { useV3Read } from "./useV3Read";

const readRecord = async (): Promise<SummaryRecord> => {
  const answer = v3Value(await daySummaryApi.record());
  if (!answer || typeof answer !== "object") throw new Error("");
  return answer as SummaryRecord;
};

interface LastRun {
  at: string;
  channels: Channel[];
}

async function readLastRun(): Promise<LastRun | null> {
  try {
    const answer = v3Value<{ run?: unknown }>(await daySummaryApi.lastRun());
    const run = answer?.run as { created_at?: unknown; channels_requested?: unknown } | null;
    if (!run || typeof run.created_at !== "string") return null;
    const channels = Array.isArray(run.channels_requested)
      ? run.channels_requested.filter((c): c is Channel => c in CHANNEL_WORDS)
      : [];
    return { at: run.created_at, channels };
  } catch {
    return null;
  }
}

const two = (n: number) => String(n).padStart(2, "0");
const message = (error: unknown) => (error instanceof Error ? error.message : "");

/** The v3 day summary: when and how it reaches you, what it holds, and a try of it. */
export function V3BriefingSection({ avisa }: V3SectionProps) {
  const [read, retry] = useV3Read(readRecord);
  const [record, setRecord] = useState<SummaryRecord | null>(null);
  const lastRead = useBoxQuery({ key: ["briefing", "last-run"], read: () => readLastRun() });
  const lastRun: LastRun | null | "loading" = lastRead.isPending
    ? "loading"
    : (lastRead.data ?? null);
  const [preview, setPreview] = useState<string | null | "loading">(null);
  const sending = useBusyAction();
  const saver = useRef<SummarySaver | null>(null);
  const toast = useRef(avisa);
  toast.current = avisa;

  useEffect(() => {
    if (read.type !== "ready") return;
    setRecord(read.value);
    saver.current = new SummarySaver(read.value, {
      put: async (body) => v3Value(await daySummaryApi.save(body)),
      onShown: setRecord,
      onFailure: (error) => toast.current(`No pude guardarlo: ${message(error)}`, "mal"),
    });
  }, [read]);

  if (read.type === "loading") return <V3Loading />;
  if (read.type === "failed" || !record) {
    return (
      <V3Card h="Resumen del día">
        <V3ErrorRow t="No pude leer tu resumen del día" onReintentar={retry} />
      </V3Card>
    );
  }

  const change = (next: (r: SummaryRecord) => SummaryRecord) => saver.current?.change(next);
  const enabled = record.enabled === true;
  const moments: [Moment, string, string][] = [
    ["on_greeting", "Al saludarte", "La primera vez que me hablas en el día"],
    ["on_arrival", "Al llegar a casa", "Cuando detecto que volviste"],
  ];
  const scheduled = momentOf(record, "scheduled");
  const topics = TOPICS.filter(([key]) => fieldOf(record, "content", key) === true).map(([k]) => k);
  const quiet = {
    enabled: fieldOf(record, "quiet_hours", "enabled") === true,
    start: String(fieldOf(record, "quiet_hours", "start") ?? "22:00"),
    end: String(fieldOf(record, "quiet_hours", "end") ?? "07:00"),
  };

  const channelChips = (id: Moment) => (
    <V3Chips
      sel={shownChannels(momentOf(record, id))}
      opciones={CHANNELS}
      onToggle={(channel) => change((r) => toggleChannel(r, id, channel))}
    />
  );
  const showPreview = async () => {
    if (preview !== null) {
      setPreview(null);
      return;
    }
    setPreview("loading");
    try {
      const answer = v3Value<{ text?: unknown }>(await daySummaryApi.preview());
      setPreview(typeof answer?.text === "string" ? answer.text : "");
    } catch (error) {
      setPreview(null);
      avisa(message(error), "mal");
    }
  };
  const sendNow = () =>
    void sending.run(async () => {
      try {
        v3Value(await daySummaryApi.runNow());
        avisa("Te lo mando por los canales que elegiste");
        await lastRead.refetch();
      } catch (error) {
        const status = error instanceof V3RequestError ? error.status : 0;
        avisa(
          justSent(status, message(error))
            ? "Acabo de mandarlo; espera un minuto"
            : `No pude mandarlo: ${message(error)}`,
          "mal",
        );
      }
    });

  return (
    <>
      <V3Card h="Resumen del día">
        <V3Row t="Darte un resumen" d="Tu agenda, pendientes y lo que aprendí, en un minuto">
          <V3Switch
            t="Darte un resumen"
            on={enabled}
            onClick={() => change((r) => ({ ...r, enabled: !(r.enabled === true) }))}
          />
        </V3Row>
        {enabled && (
          <>
            {moments.map(([id, t, d]) => (
              <V3Row key={id} t={t} d={d}>
                {channelChips(id)}
              </V3Row>
            ))}
            <V3Row t={`A las ${scheduled.hour}:${two(scheduled.minute)}`} d="Aunque no me hables">
              <input
                type="time"
                className="cf-input"
                aria-label="Hora del resumen"
                value={`${two(scheduled.hour)}:${two(scheduled.minute)}`}
                onChange={(event) => {
                  const [hour, minute] = event.target.value.split(":").map(Number);
                  if (Number.isFinite(hour) && Number.isFinite(minute)) {
                    change((r) => withMoment(r, "scheduled", { hour, minute }));
                  }
                }}
              />
              {channelChips("scheduled")}
            </V3Row>
            {allMomentsOff(record) && (
              <V3Notice
                t="Con ningún canal elegido no te llega el resumen. Elige al menos uno arriba."
                tono="atento"
              />
            )}
          </>
        )}
      </V3Card>
      <V3Card h="Qué incluye">
        <V3Row t="Temas">
          <V3Chips
            sel={topics}
            opciones={TOPICS}
            onToggle={(key) =>
              change((r) => withField(r, "content", key, fieldOf(r, "content", key) !== true))
            }
          />
        </V3Row>
        <V3Row t="Estilo">
          <V3Segmented
            valor={String(record.style ?? "standard")}
            opciones={STYLES}
            onChange={(style) => change((r) => ({ ...r, style }))}
          />
        </V3Row>
        <V3Row t="Sin voz de noche" d={`De ${quiet.start} a ${quiet.end} te lo dejo por escrito`}>
          <V3Switch
            t="Sin voz de noche"
            on={quiet.enabled}
            onClick={() => change((r) => withField(r, "quiet_hours", "enabled", !quiet.enabled))}
          />
        </V3Row>
      </V3Card>
      <V3Card h="Probar">
        <V3Row
          t="Último resumen"
          d={
            lastRun === "loading"
              ? "…"
              : lastRun
                ? `${v3DateLabel(lastRun.at)}${lastRun.channels.length > 0 ? ` · ${lastRun.channels.map((c) => CHANNEL_WORDS[c]).join(", ")}` : ""}`
                : "Todavía no te he dado ninguno"
          }
        >
          <V3Button
            t={preview === "loading" ? "Armando…" : preview !== null ? "Ocultar" : "Vista previa"}
            disabled={preview === "loading"}
            onClick={() => void showPreview()}
          />
          {enabled && (
            <V3Button
              t={sending.busy ? "Mandando…" : "Mandar ahora"}
              tipo="primary"
              disabled={sending.busy}
              onClick={sendNow}
            />
          )}
        </V3Row>
        {typeof preview === "string" && (
          <p className="cf-row-d">
            {preview.trim() === "" ? "Hoy no hay nada que contarte." : preview}
          </p>
        )}
      </V3Card>
    </>
  );
}
