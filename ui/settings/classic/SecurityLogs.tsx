import { ChevronDown, ChevronRight } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Button, Card, mutedClass } from "../../shell/kit";
import type { SecurityApi } from "../api";
import {
  auditEvent,
  bucketText,
  relativeSeen,
  type AnomalyEntry,
  type AuditRow,
  type AuditTone,
} from "../security";
import { confirmText } from "../../shell/asks";

export const CLASSIC_ANOMALY_LIMIT = 20;

const TONE_CLASS: Record<AuditTone, string> = {
  good: "text-vel-success",
  bad: "text-vel-danger",
  warn: "text-vel-warning",
  info: "text-vel-link",
};

function dateTime(time: string | null): string {
  if (!time) return "-";
  const at = new Date(time);
  return Number.isNaN(at.getTime())
    ? "-"
    : at.toLocaleString("es-MX", { dateStyle: "short", timeStyle: "short" });
}

const amount = (value: number | null) => (value === null ? "?" : String(value));

/** The rate limiter's detections, each with a way to let its identifier through for a day. */
export function AnomaliesPanel({ dark, api }: { dark: boolean; api: SecurityApi }) {
  const [entries, setEntries] = useState<AnomalyEntry[] | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  const load = useCallback(async () => {
    const result = await api.anomalies(CLASSIC_ANOMALY_LIMIT);
    if (!alive.current) return;
    setEntries(result.ok ? result.value.filter((e) => e.action === "anomaly_detected") : []);
  }, [api]);
  useEffect(() => {
    void load();
  }, [load]);

  if (entries === null) return null;
  const whitelist = async (identifier: string) => {
    const text = `Marcar ${identifier} como falso positivo durante 24 horas?`;
    if (!(await confirmText(text, "Marcar", false))) return;
    await api.whitelist(identifier);
    await load();
  };

  if (entries.length === 0) {
    return (
      <Card dark={dark} title="Anomalías detectadas">
        <p className={`text-sm ${mutedClass(dark)}`}>
          Sin anomalías recientes. El middleware vigila /files/raw, /cloud/preview,
          /user-files/download, /cloud/send-external y /auth/login. Si excedes 30 req/min, 500/h o
          5000/d en endpoints sensibles, recibes 429 + alerta.
        </p>
      </Card>
    );
  }
  return (
    <Card dark={dark} title={`Anomalías detectadas — ${entries.length}`}>
      <ul className="flex flex-col gap-2 text-sm">
        {entries.map((entry) => (
          <li
            key={`${entry.seq}-${entry.identifier}`}
            className="flex flex-wrap items-center gap-3 rounded-lg border border-amber-500/30 p-2"
          >
            <div className="min-w-0 flex-1">
              <p className="font-mono text-xs">{entry.rule || entry.resource || entry.action}</p>
              <p className={mutedClass(dark)}>
                {dateTime(entry.createdAt)} · {amount(entry.count)}/{amount(entry.limit)} en{" "}
                {bucketText(entry.bucket)}
              </p>
              <p className="font-mono text-xs">{entry.identifier.slice(0, 30)}</p>
            </div>
            <Button
              title="Marcar este identifier como falso positivo (24h)"
              onClick={() => void whitelist(entry.identifier)}
            >
              Falso positivo
            </Button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

/** The sign-in log, folded until asked for; it is read the first time it opens. */
export function ActivityLogPanel({ dark, api }: { dark: boolean; api: SecurityApi }) {
  const [open, setOpen] = useState(false);
  const [rows, setRows] = useState<AuditRow[] | null>(null);
  const asked = useRef(false);

  const toggle = async () => {
    setOpen((now) => !now);
    if (asked.current) return;
    asked.current = true;
    const result = await api.audit();
    setRows(result.ok ? result.value : []);
  };

  const Icon = open ? ChevronDown : ChevronRight;
  return (
    <Card dark={dark}>
      <h3>
        <button
          type="button"
          aria-expanded={open}
          onClick={() => void toggle()}
          className="flex w-full items-center gap-2 text-left text-base font-semibold"
        >
          <Icon className="h-4 w-4" aria-hidden />
          Registro de actividad
        </button>
      </h3>
      {open && rows !== null && (
        <ul className="mt-3 flex flex-col gap-1 text-sm">
          {rows.length === 0 && (
            <li className={mutedClass(dark)}>Sin actividad registrada todavía</li>
          )}
          {rows.map((row, at) => {
            const { label, tone } = auditEvent(row.eventType);
            return (
              <li key={at} className="flex flex-wrap items-center gap-3">
                <span className={`font-medium ${tone ? TONE_CLASS[tone] : mutedClass(dark)}`}>
                  {label}
                </span>
                <span className="font-mono text-xs">{row.ipAddress ?? ""}</span>
                <span className={`ml-auto text-xs ${mutedClass(dark)}`}>
                  {relativeSeen(row.createdAt)}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}
