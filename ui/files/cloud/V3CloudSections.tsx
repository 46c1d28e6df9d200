// The v3 settings' "Tu nube" sections: the inbox ("Buzón"), the destinations and the activity.
import { useEffect, useState } from "react";
import type { BoxReply } from "../../shell/client";
import {
  v3DateLabel,
  v3FailureText,
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3RequestError,
  V3Row,
  V3Segmented,
  V3Switch,
} from "../../shell/v3kit";
import type { V3SectionProps } from "../../settings";
import { cloudApi, type Destination, type InboxItem } from "./cloudApi";
import {
  activityLine,
  auditQuery,
  capToSend,
  folderPathLabel,
  inboxSize,
  withoutStamp,
  type AuditEntry,
} from "./rules";
import { useAuditVerification, useCloudDestinations, useCloudInbox } from "./useCloud";

type CloudSectionProps = V3SectionProps;

/** A failed change as the rejection the confirmation card shows. */
async function done(reply: Promise<BoxReply>): Promise<void> {
  const answer = await reply;
  if (!answer.ok) throw new V3RequestError(v3FailureText(answer), answer.status);
}

// ---- inbox ---------------------------------------------------------------------------------------

export function V3InboxSection({ onTab, avisa, pide }: CloudSectionProps) {
  const { value: items, failure, load, drop } = useCloudInbox();
  const [saving, setSaving] = useState<string | null>(null);

  const approve = async (item: InboxItem) => {
    if (saving) return;
    setSaving(item.rel_path);
    const name = withoutStamp(item.name);
    const answer = await cloudApi.approve(item.rel_path, {
      target_subfolder: item.suggested_subfolder,
    });
    if (answer.ok) {
      drop(item);
      avisa(`Guardé «${name}» en ${folderPathLabel(item.suggested_subfolder)}`);
    } else avisa(v3FailureText(answer), "mal");
    setSaving(null);
  };
  const remove = (item: InboxItem) => {
    const name = withoutStamp(item.name);
    pide({
      t: `¿Eliminar «${name}»?`,
      d: "No entra a tu nube y se borra del Buzón. No se puede deshacer.",
      verbo: "Eliminar",
      go: async () => {
        await done(cloudApi.discard(item.rel_path));
        drop(item);
        avisa(`Eliminé «${name}»`);
      },
    });
  };

  if (failure && !items) {
    return (
      <V3Card h="Buzón">
        <V3ErrorRow t="No pude abrir el Buzón" onReintentar={() => void load()} />
      </V3Card>
    );
  }
  if (!items) return <V3Loading />;
  return (
    <V3Card
      h="Buzón"
      hint={items.length > 0 ? `${items.length} en espera` : undefined}
      insignia={items.length === 0 ? { t: "Al día", tono: "ok" } : undefined}
    >
      {items.length === 0 && <V3Row t="Nada en espera" d="Todo lo que llegó ya está en su lugar" />}
      {items.map((item) => (
        <V3Row
          key={item.rel_path}
          t={withoutStamp(item.name)}
          d={`${inboxSize(item.size_bytes)} · ${item.mtime ? v3DateLabel(item.mtime) : ""} · sugiero ${folderPathLabel(item.suggested_subfolder)}`}
        >
          <V3Button
            t={saving === item.rel_path ? "Guardando…" : "Aprobar"}
            tipo="primary"
            disabled={saving !== null}
            onClick={() => void approve(item)}
          />
          <V3Button t="Eliminar" tipo="text" onClick={() => remove(item)} />
        </V3Row>
      ))}
      <V3Row t="">
        <V3Button t="Abrir Mi Nube" tipo="text" onClick={() => onTab("myfiles")} />
      </V3Row>
    </V3Card>
  );
}

// ---- destinations --------------------------------------------------------------------------------

const V3_KINDS: Record<string, { label: string; placeholder: string }> = {
  telegram_chat: { label: "Telegram", placeholder: "ID del chat, p. ej. 123456789" },
  email: { label: "Correo", placeholder: "tu@ejemplo.com" },
  internal_user: { label: "Persona de tu caja", placeholder: "Su perfil" },
  http_webhook: { label: "Webhook", placeholder: "https://…" },
};
const ADDABLE = ["telegram_chat", "email", "http_webhook"] as const;

export function V3DestinationsSection({ agente, avisa, pide }: CloudSectionProps) {
  const { value: list, failure, load, set: setList } = useCloudDestinations();
  const [adding, setAdding] = useState(false);

  const flip = async (d: Destination) => {
    setList((now) =>
      (now ?? []).map((x) => (x.id === d.id ? { ...x, is_active: !d.is_active } : x)),
    );
    const answer = await cloudApi.setActive(d.id, !d.is_active);
    if (!answer.ok) {
      avisa(v3FailureText(answer), "mal");
      await load();
    }
  };
  const remove = (d: Destination) =>
    pide({
      t: `¿Quitar «${d.label}»?`,
      d: `${agente} deja de poder mandarle archivos. Para volver a usarlo tendrás que agregarlo otra vez.`,
      verbo: "Quitar",
      go: async () => {
        await done(cloudApi.removeDestination(d.id));
        setList((now) => (now ?? []).filter((x) => x.id !== d.id));
        avisa(`Quité «${d.label}»`);
      },
    });

  if (failure && !list) {
    return (
      <V3Card h="A dónde puedo mandar archivos">
        <V3ErrorRow t="No pude leer los destinos" onReintentar={() => void load()} />
      </V3Card>
    );
  }
  if (!list) return <V3Loading />;
  return (
    <V3Card h="A dónde puedo mandar archivos">
      {list.length === 0 && (
        <V3Row
          t="Ningún destino"
          d="Mientras no agregues uno, no mando archivos fuera de tu caja"
        />
      )}
      {list.map((d) => (
        <V3Row
          key={d.id}
          t={d.label}
          d={`${V3_KINDS[d.kind]?.label ?? d.kind} · ${d.value_preview}${d.max_files_per_day ? ` · hasta ${d.max_files_per_day} al día` : ""}${d.last_used_at ? ` · último envío ${v3DateLabel(d.last_used_at)}` : ""}`}
        >
          <V3Switch on={d.is_active} t={d.label} onClick={() => void flip(d)} />
          <V3Button t="Quitar" tipo="text" onClick={() => remove(d)} />
        </V3Row>
      ))}
      {adding ? (
        <AddDestination
          onDone={async (label) => {
            setAdding(false);
            avisa(`Agregué «${label}»`);
            await load();
          }}
          onCancel={() => setAdding(false)}
          avisa={avisa}
        />
      ) : (
        <V3Row t="">
          <V3Button t="Agregar destino" onClick={() => setAdding(true)} />
        </V3Row>
      )}
    </V3Card>
  );
}

function AddDestination({
  onDone,
  onCancel,
  avisa,
}: {
  onDone(label: string): Promise<void>;
  onCancel(): void;
  avisa: CloudSectionProps["avisa"];
}) {
  const [kind, setKind] = useState<(typeof ADDABLE)[number]>("telegram_chat");
  const [label, setLabel] = useState("");
  const [value, setValue] = useState("");
  const [cap, setCap] = useState("20");
  useEffect(() => {
    if (kind !== "telegram_chat") return;
    let live = true;
    void cloudApi.linkedChat().then((answer) => {
      const chat = answer.ok ? answer.value : null;
      if (live && chat !== null) setValue((now) => (now === "" ? chat : now));
    });
    return () => {
      live = false;
    };
  }, [kind]);
  const add = async () => {
    const perDay = capToSend(cap);
    const answer = await cloudApi.addDestination({
      kind,
      label: label.trim(),
      value: value.trim(),
      ...(perDay ? { max_files_per_day: perDay } : {}),
    });
    if (answer.ok) await onDone(label.trim());
    else avisa(v3FailureText(answer), "mal");
  };
  return (
    <div className="mem-paste" role="group" aria-label="Agregar destino">
      <V3Segmented<(typeof ADDABLE)[number]>
        valor={kind}
        opciones={ADDABLE.map((k) => [k, V3_KINDS[k].label] as const)}
        onChange={setKind}
      />
      <input
        className="cf-input"
        aria-label="Nombre"
        placeholder="Nombre"
        value={label}
        onChange={(e) => setLabel(e.target.value)}
      />
      <input
        className="cf-input"
        aria-label="Dirección"
        placeholder={V3_KINDS[kind].placeholder}
        value={value}
        onChange={(e) => setValue(e.target.value)}
      />
      <label className="mem-origin">
        Tope al día
        <input
          className="cf-input"
          aria-label="Tope al día"
          inputMode="numeric"
          value={cap}
          onChange={(e) => setCap(e.target.value)}
        />
        Cuántos archivos como máximo; vacío = sin tope
      </label>
      <div className="mem-actions">
        <V3Button
          t="Agregar"
          tipo="primary"
          disabled={!label.trim() || !value.trim()}
          onClick={() => void add()}
        />
        <V3Button t="Cancelar" tipo="text" onClick={onCancel} />
      </div>
    </div>
  );
}

// ---- activity ------------------------------------------------------------------------------------

const V3_FILTERS = [
  ["", "Todo"],
  ["ingest_ok", "Entradas"],
  ["read", "Lecturas"],
  ["send_external", "Envíos"],
  ["delete", "Borrados"],
] as const;
type V3Filter = (typeof V3_FILTERS)[number][0];

export function V3ActivitySection({ agente, auth }: CloudSectionProps) {
  const [filter, setFilter] = useState<V3Filter>("");
  const [entries, setEntries] = useState<AuditEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const { check: verification } = useAuditVerification((failure) => v3FailureText(failure));
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    let live = true;
    setEntries(null);
    void cloudApi.audit(auditQuery({ limit: 40, action: filter || undefined })).then((answer) => {
      if (!live) return;
      if (answer.ok) {
        setEntries(answer.value);
        setError(null);
        return;
      }
      setError(
        answer.status === 403 || /403|admin/i.test(v3FailureText(answer))
          ? "Solo el administrador ve la actividad"
          : "No pude leer la actividad",
      );
    });
    return () => {
      live = false;
    };
  }, [filter]);
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 60_000);
    return () => window.clearInterval(timer);
  }, []);

  const viewer = {
    userId: auth.profile?.id ?? "",
    firstName: (auth.profile?.name ?? "").split(/\s+/)[0] ?? "",
    assistant: agente,
  };
  const v = verification?.verification;
  const minutes = verification ? Math.floor((now - verification.at) / 60_000) : 0;
  return (
    <V3Card
      h="Actividad de la nube"
      insignia={
        v && !v.failed
          ? { t: v.ok ? "Registro íntegro" : "Registro alterado", tono: v.ok ? "ok" : "mal" }
          : undefined
      }
      hint={
        v
          ? v.failed
            ? `No pude verificar la cadena · ${v.reason}`
            : `${v.rows} registros · verificado ${minutes < 1 ? "ahora" : `hace ${minutes} min`}`
          : undefined
      }
    >
      {v && !v.ok && !v.failed && (
        <V3Row
          t={
            v.brokenAtSeq === null
              ? `La cadena de huellas se rompe: ${v.reason || "sin detalle"}`
              : `La cadena de huellas se rompe en el registro ${v.brokenAtSeq}: alguien cambió o borró renglones fuera de Velmora.`
          }
        />
      )}
      <V3Segmented<V3Filter> valor={filter} opciones={V3_FILTERS} onChange={setFilter} />
      {error ? (
        <V3Row t={error} />
      ) : !entries ? (
        <V3Loading />
      ) : entries.length === 0 ? (
        <V3Row t="Nada con ese filtro" />
      ) : (
        <pre className="mem-mono" tabIndex={0}>
          {entries.map((e) => activityLine(e, v3DateLabel(e.created_at), viewer)).join("\n")}
        </pre>
      )}
    </V3Card>
  );
}
