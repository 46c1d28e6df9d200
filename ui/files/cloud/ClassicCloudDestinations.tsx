// The classic cloud destinations: the allow-list of chats, addresses, profiles and webhooks the
// assistant may send files to, and the dialog that adds one.
import { useEffect, useState } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { confirmText } from "../../shell/asks";
import { CLASSIC_UNREACHABLE } from "../../shell/kit";
import { cloudApi, cloudFailureText, type Destination } from "./cloudApi";
import { button, explain, input } from "./classicLook";
import { capToSend } from "./rules";
import { useCloudDestinations } from "./useCloud";

const KIND_ORDER = ["telegram_chat", "email", "internal_user", "http_webhook"];
const KINDS: Record<string, { label: string; placeholder: string; help: string }> = {
  telegram_chat: {
    label: "Telegram",
    placeholder: "chat_id (solo dígitos, p.ej. 123456789)",
    help: "Es el ID numérico de tu chat con el bot. Puedes obtenerlo escribiendo /start al bot y mirando la respuesta.",
  },
  email: {
    label: "Email",
    placeholder: "tu@ejemplo.com",
    help: "Dirección a la que el agente podrá adjuntar archivos del cloud (cuando F7 active el envío por email).",
  },
  internal_user: {
    label: "Usuario interno",
    placeholder: "UUID del otro perfil del workspace",
    help: "Permite compartir carpetas con otro perfil registrado de tu mismo workspace via SharedPath.",
  },
  http_webhook: {
    label: "Webhook HTTP",
    placeholder: "https://…",
    help: "Endpoint propio que reciba el archivo via POST multipart (futuro: F7).",
  },
};

export function CloudDestinationsPanel() {
  const { value: list, failure, load } = useCloudDestinations();
  // A refused change is shown until the next read answers.
  const [changeError, setChangeError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const reload = async () => {
    await load();
    setChangeError(null);
  };
  const error = failure ? "No se pudieron cargar los destinos" : changeError;
  const toggle = async (d: Destination) => {
    const answer = await cloudApi.setActive(d.id, !d.is_active);
    await reload();
    if (!answer.ok) setChangeError(cloudFailureText(answer, CLASSIC_UNREACHABLE));
  };
  const remove = async (d: Destination) => {
    if (
      !(await confirmText(
        `¿Eliminar destino «${d.label}»?\nEl agente dejará de poder enviar archivos a ${d.value_preview}.`,
        "Eliminar",
      ))
    )
      return;
    const answer = await cloudApi.removeDestination(d.id);
    await reload();
    if (!answer.ok) setChangeError(cloudFailureText(answer, CLASSIC_UNREACHABLE));
  };
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">Destinos del cloud</h2>
      <p className={explain}>
        El asistente sólo puede enviar archivos a los destinos que registres aquí. Esta lista es tu
        allow-list. Si pides «mándame X por Telegram» y no hay un destino activo, el agente se
        negará a enviar — no puede deducir tu chat_id del contenido de un archivo (eso evita que un
        PDF malicioso saque cosas a sitios desconocidos).
      </p>
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      {list && list.length === 0 && (
        <div className="text-sm">
          <p>Aún no has registrado ningún destino.</p>
          <p className="opacity-70">
            Añade uno con el botón de abajo para que el asistente pueda enviarte archivos.
          </p>
        </div>
      )}
      {KIND_ORDER.map((kind) => {
        const rows = (list ?? []).filter((d) => d.kind === kind);
        if (rows.length === 0) return null;
        return (
          <div key={kind}>
            <h3 className="mb-1 text-sm font-semibold">{KINDS[kind].label}</h3>
            {rows.map((d) => (
              <div
                key={d.id}
                className="flex items-center gap-2 rounded-lg border border-current/10 p-2 text-sm"
              >
                <div className="min-w-0 flex-1">
                  <p className="font-medium">{d.label}</p>
                  <p className="text-xs opacity-70">
                    {d.value_preview}
                    {d.last_used_at &&
                      ` · último uso ${new Date(d.last_used_at).toLocaleString("es")}`}
                  </p>
                </div>
                <button
                  type="button"
                  role="switch"
                  aria-checked={d.is_active}
                  title={d.is_active ? "Desactivar (el agente no podrá usarlo)" : "Activar"}
                  aria-label={d.is_active ? "Desactivar (el agente no podrá usarlo)" : "Activar"}
                  className={`${button} ${d.is_active ? "bg-green-700 text-white" : "bg-black/10"}`}
                  onClick={() => void toggle(d)}
                >
                  {d.is_active ? "Activo" : "Inactivo"}
                </button>
                <button
                  type="button"
                  className={`${button} text-vel-danger`}
                  onClick={() => void remove(d)}
                >
                  Eliminar
                </button>
              </div>
            ))}
          </div>
        );
      })}
      <button
        type="button"
        className={`${button} self-start bg-accent text-white`}
        onClick={() => setAdding(true)}
      >
        Nuevo destino
      </button>
      {adding && (
        <NewDestinationDialog
          onClose={() => setAdding(false)}
          onCreated={async () => {
            setAdding(false);
            await reload();
          }}
        />
      )}
    </section>
  );
}

function NewDestinationDialog({
  onClose,
  onCreated,
}: {
  onClose(): void;
  onCreated(): Promise<void>;
}) {
  const [kind, setKind] = useState("telegram_chat");
  const [label, setLabel] = useState("");
  const [value, setValue] = useState("");
  const [cap, setCap] = useState("");
  const [linked, setLinked] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    void cloudApi.linkedChat().then((answer) => {
      if (answer.ok && answer.value !== null) setLinked(answer.value);
    });
  }, []);
  const create = async () => {
    const trimmedLabel = label.trim();
    const trimmedValue = value.trim();
    if (!trimmedLabel || !trimmedValue) {
      setError("Etiqueta y valor son obligatorios");
      return;
    }
    const perDay = capToSend(cap);
    const answer = await cloudApi.addDestination({
      kind,
      label: trimmedLabel,
      value: trimmedValue,
      ...(perDay ? { max_files_per_day: perDay } : {}),
    });
    if (!answer.ok) setError(cloudFailureText(answer, "No se pudo crear el destino"));
    else await onCreated();
  };
  const info = KINDS[kind];
  return (
    <ModalDialog isOpen onClose={onClose} title="Nuevo destino del cloud">
      <div className="flex flex-col gap-2 text-sm">
        <label className="flex flex-col gap-1">
          Tipo
          <select className={input} value={kind} onChange={(e) => setKind(e.target.value)}>
            {KIND_ORDER.map((k) => (
              <option key={k} value={k}>
                {KINDS[k].label}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          Etiqueta (la usará el asistente para identificar el destino)
          <input className={input} value={label} onChange={(e) => setLabel(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1">
          Valor
          <input
            className={input}
            placeholder={info.placeholder}
            value={value}
            onChange={(e) => setValue(e.target.value)}
          />
        </label>
        {kind === "telegram_chat" && linked && linked !== value && (
          <button
            type="button"
            className="self-start text-xs text-accent underline"
            onClick={() => setValue(linked)}
          >
            Usar tu chat_id ya vinculado: {linked}
          </button>
        )}
        <p className="text-xs opacity-70">{info.help}</p>
        <label className="flex flex-col gap-1">
          Cap diario (opcional)
          <input
            className={input}
            inputMode="numeric"
            placeholder="Por defecto 30 archivos / día"
            value={cap}
            onChange={(e) => setCap(e.target.value)}
          />
        </label>
        {error && <p className="text-vel-danger">{error}</p>}
        <div className="flex justify-end gap-2">
          <button type="button" className={button} onClick={onClose}>
            Cancelar
          </button>
          <button
            type="button"
            className={`${button} bg-accent text-white`}
            onClick={() => void create()}
          >
            Crear
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}
