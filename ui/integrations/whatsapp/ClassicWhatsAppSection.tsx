// The classic integrations section "WhatsApp": the numbers with their autonomy, topics, roles,
// a test message and removal, and "Conectar un número" with the business type.
import { useCallback, useEffect, useState } from "react";
import {
  Card,
  fieldClass,
  Notice,
  primaryButton,
  quietButton,
  SectionHead,
} from "../classic/parts";
import {
  classicWhatsApp,
  createdId,
  CREATE_PATH,
  numberPath,
  NUMBERS_PATH,
  refusal,
  TEMPLATES_PATH,
  type ClassicWhatsApp,
} from "./api";
import { ClassicLinkDialog } from "./ClassicLinkDialog";
import { readTemplates, type Template } from "../business/model";
import {
  classicStatus,
  contactName,
  modeLabel,
  readContacts,
  readNumbers,
  ROLES,
  withTopic,
  type Contact,
  type WhatsAppNumber,
} from "./model";
import { confirmText, type Confirm } from "../../shell/asks";

export const CLASSIC_LEVELS = [
  ["Sordo", "Ni siquiera lee estos mensajes."],
  ["Escucha", "Lee y te avisa. No envía nada, nunca."],
  ["Borrador", "Te prepara la respuesta; tú la envías."],
  ["Confirmado", "Responde solo cuando tú le dices que sí."],
  ["Autónomo", "Contesta solo, dentro de sus temas."],
] as const;

export const autonomousQuestion = (name: string) =>
  `"${name}" va a responder mensajes por su cuenta.\n\nContestará sin preguntarte, dentro de los temas que le configuraste. Puedes bajarlo de nivel en cualquier momento.\n\n¿Continuar?`;

export interface ClassicWhatsAppSectionProps {
  dark?: boolean;
  api?: ClassicWhatsApp;
  confirm?: Confirm;
}

export function ClassicWhatsAppSection({
  api = classicWhatsApp,
  confirm = confirmText,
}: ClassicWhatsAppSectionProps) {
  const [numbers, setNumbers] = useState<WhatsAppNumber[] | null>(null);
  const [templates, setTemplates] = useState<Template[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [linking, setLinking] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [vertical, setVertical] = useState("");

  const load = useCallback(async () => {
    const reply = await api.call(NUMBERS_PATH);
    if (reply.ok) {
      setNumbers(readNumbers(reply.body));
      setError(null);
    } else setError(reply.detail ?? `Error ${reply.status} al cargar integraciones`);
  }, [api]);
  useEffect(() => {
    void load();
    void api.call(TEMPLATES_PATH).then((r) => setTemplates(r.ok ? readTemplates(r.body) : []));
  }, [api, load]);

  const add = async () => {
    const typed = name.trim();
    const reply = await api.call(CREATE_PATH, {
      body: {
        name: typed || "WhatsApp",
        business_name: typed || null,
        vertical_id: vertical || null,
        consent_baileys_risk: true,
        consent_business_personal: true,
      },
    });
    const id = reply.ok ? createdId(reply.body) : null;
    if (!id) {
      setError(refusal(reply, "No se pudo crear la integración"));
      return;
    }
    setName("");
    await load();
    setLinking(id);
  };

  return (
    <div className="flex flex-col gap-5">
      <SectionHead title="WhatsApp" text="Tu asistente atiende a tus clientes por WhatsApp" />
      {error && <Notice tone="bad" text={error} />}
      {numbers === null && !error && <p className="text-sm opacity-70">Cargando…</p>}
      {numbers?.length === 0 && (
        <p className="text-sm opacity-70">Aún no has conectado ningún número.</p>
      )}
      {numbers?.map((n) => (
        <NumberCard
          key={n.id}
          number={n}
          api={api}
          confirm={confirm}
          onChanged={() => void load()}
          onLink={() => setLinking(n.id)}
        />
      ))}
      <Card>
        <h3 className="font-semibold">Conectar un número</h3>
        <p className="mb-3 text-sm opacity-70">
          Vincula un número del negocio (no personal). En modo Alpha, WhatsApp por Baileys puede
          tener límites.
        </p>
        <div className="flex flex-col gap-2">
          <label className="text-sm" htmlFor="wa-vertical">
            Tipo de negocio (opcional — define los temas que atiende)
          </label>
          <select
            id="wa-vertical"
            className={fieldClass}
            value={vertical}
            onChange={(e) => setVertical(e.target.value)}
          >
            <option value="">—</option>
            {templates.map((t) => (
              <option key={t.id} value={t.id}>
                {t.label}
              </option>
            ))}
          </select>
          <div className="flex gap-2">
            <input
              aria-label="Nombre de la conexión"
              placeholder="WhatsApp"
              className={`${fieldClass} flex-1`}
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
            <button type="button" className={primaryButton} onClick={() => void add()}>
              Añadir
            </button>
          </div>
        </div>
      </Card>
      {linking && (
        <ClassicLinkDialog
          id={linking}
          api={api}
          onLinked={() => void load()}
          onClose={() => setLinking(null)}
        />
      )}
    </div>
  );
}

interface NumberCardProps {
  number: WhatsAppNumber;
  api: ClassicWhatsApp;
  confirm: Confirm;
  onChanged(): void;
  onLink(): void;
}

function NumberCard({ number: n, api, confirm, onChanged, onLink }: NumberCardProps) {
  const [open, setOpen] = useState<"topics" | "roles" | "test" | null>(null);
  const [error, setError] = useState<string | null>(null);
  const shownName = n.business_name ?? n.name;
  const toggle = (panel: typeof open) => setOpen((now) => (now === panel ? null : panel));

  const setLevel = async (level: number) => {
    if (level === n.autonomy_level) return;
    if (level === 4 && !(await confirm(autonomousQuestion(shownName), "Activar"))) return;
    const reply = await api.call(numberPath(n.id, "config"), {
      method: "PUT",
      body: { autonomy_level: level },
    });
    if (!reply.ok) setError(refusal(reply, "No se pudo cambiar el nivel."));
    else setError(null);
    onChanged();
  };
  const post = async (action: string) => {
    const reply = await api.call(numberPath(n.id, action), { method: "POST" });
    if (!reply.ok) setError(refusal(reply, "Error"));
    onChanged();
  };
  const remove = async () => {
    if (
      !(await confirm(
        `¿Eliminar la conexión "${shownName}"?\n\nSe cerrará la sesión de WhatsApp (el dispositivo desaparece de tu teléfono).`,
        "Eliminar",
      ))
    )
      return;
    const reply = await api.call(numberPath(n.id), { method: "DELETE" });
    if (!reply.ok) setError(refusal(reply, "Error"));
    onChanged();
  };

  return (
    <Card>
      <section aria-label={shownName} className="flex flex-col gap-3">
        <header>
          <p className="font-semibold">
            {shownName}{" "}
            <span className="rounded bg-slate-500/15 px-2 text-xs">{classicStatus(n.status)}</span>
            {n.paused && <span className="ml-1 rounded bg-amber-500/15 px-2 text-xs">Pausado</span>}
          </p>
          <p className="text-xs opacity-70">
            {n.scoped_topics.length} temas · {modeLabel(n.mode)}
            {n.account_kind === "personal" ? " · Personal" : ""}
          </p>
        </header>
        <div>
          <p className="text-sm font-medium">Qué puede hacer</p>
          <div className="my-1 flex flex-wrap gap-1" role="group" aria-label="Nivel">
            {CLASSIC_LEVELS.slice(0, n.autonomy_max + 1).map(([label], level) => (
              <button
                key={label}
                type="button"
                aria-pressed={level === n.autonomy_level}
                className={level === n.autonomy_level ? primaryButton : quietButton}
                onClick={() => void setLevel(level)}
              >
                {label}
              </button>
            ))}
          </div>
          {n.autonomy_level < 4 && <p className="text-xs opacity-70">No responde solo</p>}
          <p className="text-sm">{CLASSIC_LEVELS[n.autonomy_level]?.[1]}</p>
          {(n.autonomy_level === 2 || n.autonomy_level === 3) && (
            <p className="text-xs opacity-70">
              Los borradores llegan en una próxima versión; por ahora se comporta como Escucha.
            </p>
          )}
        </div>
        <div className="flex flex-wrap gap-2">
          {n.status !== "connected" && (
            <button type="button" className={primaryButton} onClick={onLink}>
              Vincular
            </button>
          )}
          <button
            type="button"
            className={quietButton}
            onClick={() => void post(n.paused ? "resume" : "pause")}
          >
            {n.paused ? "Reanudar" : "Pausar"}
          </button>
          <button type="button" className={quietButton} onClick={() => toggle("topics")}>
            Temas
          </button>
          <button type="button" className={quietButton} onClick={() => toggle("roles")}>
            Roles
          </button>
          <button type="button" className={quietButton} onClick={() => toggle("test")}>
            Probar
          </button>
          <button type="button" className={quietButton} onClick={() => void remove()}>
            Eliminar
          </button>
        </div>
        {error && <Notice tone="bad" text={error} />}
        {open === "topics" && <Topics number={n} api={api} onSaved={onChanged} />}
        {open === "roles" && <Roles id={n.id} api={api} />}
        {open === "test" && <TestMessage id={n.id} api={api} />}
      </section>
    </Card>
  );
}

function Topics({
  number,
  api,
  onSaved,
}: {
  number: WhatsAppNumber;
  api: ClassicWhatsApp;
  onSaved(): void;
}) {
  const [topics, setTopics] = useState(number.scoped_topics);
  const [typed, setTyped] = useState("");
  const [error, setError] = useState<string | null>(null);
  const add = () => {
    setTopics((now) => withTopic(now, typed));
    setTyped("");
  };
  const save = async () => {
    const reply = await api.call(numberPath(number.id, "config"), {
      method: "PUT",
      body: { scoped_topics: topics.map((name) => ({ name })) },
    });
    if (!reply.ok) setError(refusal(reply, "Error"));
    else onSaved();
  };
  return (
    <div className="flex flex-col gap-2">
      <div className="flex flex-wrap gap-1">
        {topics.map((t) => (
          <span key={t} className="rounded-full bg-accent-light px-2 text-sm">
            {t}{" "}
            <button
              type="button"
              aria-label={`Quitar ${t}`}
              onClick={() => setTopics((now) => now.filter((x) => x !== t))}
            >
              ✕
            </button>
          </span>
        ))}
      </div>
      <div className="flex gap-2">
        <input
          className={`${fieldClass} flex-1`}
          placeholder="añadir tema…"
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") add();
          }}
        />
        <button type="button" aria-label="Añadir tema" className={quietButton} onClick={add}>
          +
        </button>
        <button type="button" className={primaryButton} onClick={() => void save()}>
          Guardar
        </button>
      </div>
      {error && <Notice tone="bad" text={error} />}
    </div>
  );
}

function Roles({ id, api }: { id: string; api: ClassicWhatsApp }) {
  const [contacts, setContacts] = useState<Contact[] | null>(null);
  useEffect(() => {
    void api
      .call(numberPath(id, "contacts"))
      .then((r) => setContacts(r.ok ? readContacts(r.body) : []));
  }, [api, id]);
  const change = (jid: string, role: string) => {
    setContacts((now) => now?.map((c) => (c.chat_jid === jid ? { ...c, role } : c)) ?? now);
    // What the box does with a refused role shows on the next visit; nothing to say here.
    void api.call(numberPath(id, "contact-role"), { method: "PUT", body: { chat_jid: jid, role } });
  };
  if (contacts === null) return <p className="text-sm opacity-70">Cargando…</p>;
  return (
    <div className="flex flex-col gap-2 text-sm">
      <p className="opacity-70">
        Privilegio de cada número que ha escrito. Admin y Empleado acceden a archivos del negocio;
        Cliente solo lo permitido.
      </p>
      {contacts.length === 0 && (
        <p>Aún no hay números. Aparecerán cuando alguien le escriba a este WhatsApp.</p>
      )}
      {contacts.map((c) => (
        <label key={c.chat_jid} className="flex items-center gap-2">
          <span className="flex-1">{contactName(c)}</span>
          <select
            className={fieldClass}
            value={c.role}
            onChange={(e) => change(c.chat_jid, e.target.value)}
          >
            {ROLES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
      ))}
    </div>
  );
}

function TestMessage({ id, api }: { id: string; api: ClassicWhatsApp }) {
  const [to, setTo] = useState("");
  const [said, setSaid] = useState<{ tone: "ok" | "bad"; text: string } | null>(null);
  const send = async () => {
    const reply = await api.call(numberPath(id, "test"), { body: { to } });
    setSaid(
      reply.ok ? { tone: "ok", text: "Enviado" } : { tone: "bad", text: refusal(reply, "Error") },
    );
  };
  return (
    <div className="flex flex-col gap-2">
      <div className="flex gap-2">
        <input
          aria-label="Teléfono de prueba"
          className={`${fieldClass} flex-1`}
          inputMode="tel"
          value={to}
          onChange={(e) => setTo(e.target.value)}
        />
        <button type="button" className={primaryButton} onClick={() => void send()}>
          Enviar
        </button>
      </div>
      {said && <Notice tone={said.tone} text={said.text} />}
    </div>
  );
}
