// "Mi Negocio": what the assistant knows of the business when it talks to customers, kept in
// sections that each save on their own, beside the web site it learns from and the scenes.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { classicCall, type Reply } from "../api";
import { fieldClass, Notice, primaryButton, quietButton } from "../classic/parts";
import type { FlowTimers } from "../linkFlow";
import { windowTimers } from "../timers";
import {
  BUSINESS_TYPES,
  counted,
  readConfig,
  sectionPayload,
  typeLabel,
  type BusinessConfig,
} from "./model";
import { ScenesSection } from "./ScenesSection";
import { Switch } from "./Switch";
import { SiteKnowledge } from "./SiteKnowledge";
import { SiteSync, type SiteView } from "./siteSync";
import { confirmText, type Confirm } from "../../shell/asks";

export const CONFIG_PATH = "business/config";
const SAVED_MS = 2_500;

export type Call = (path: string, init?: { method?: string; body?: unknown }) => Promise<Reply>;

export interface BusinessPageProps {
  dark: boolean;
  call?: Call;
  confirm?: Confirm;
  timers?: FlowTimers;
}

interface PageTools {
  call: Call;
  timers: FlowTimers;
  /** Sends one section; true when the box took it. */
  save(payload: object): Promise<boolean>;
  fail(text: string): void;
}

const boxCall: Call = (path, init) => classicCall(path, init);

export function BusinessPage({
  dark,
  call = boxCall,
  confirm = confirmText,
  timers = windowTimers,
}: BusinessPageProps) {
  const [config, setConfig] = useState<BusinessConfig | null>(null);
  // Drafts start over only when the whole configuration is read again, never after another
  // section's save, so nothing typed elsewhere is lost.
  const [version, setVersion] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [open, setOpen] = useState<Set<string>>(() => new Set(["general"]));
  const [, setSiteView] = useState<SiteView | null>(null);
  const reload = useRef<() => void>(() => undefined);
  const [site] = useState(
    () =>
      new SiteSync({
        call,
        timers,
        onChange: setSiteView,
        onError: setError,
        onSaved: (website) =>
          setConfig((c) => (c ? { ...c, contact: { ...c.contact, website } } : c)),
        onReload: () => reload.current(),
      }),
  );
  useEffect(() => {
    site.arrive();
    return () => site.end();
  }, [site]);

  const load = useCallback(async () => {
    const reply = await call(CONFIG_PATH);
    if (!reply.ok) {
      setLoadFailed(true);
      setError(reply.detail ?? "Error al cargar configuracion");
      return;
    }
    setLoadFailed(false);
    setConfig(readConfig((reply.body as { config?: unknown } | null)?.config));
    setVersion((v) => v + 1);
  }, [call]);

  reload.current = () => void load();
  useEffect(() => {
    void load();
  }, [load]);

  const tools: PageTools = {
    call,
    timers,
    fail: setError,
    save: async (payload) => {
      const reply = await call(CONFIG_PATH, { method: "PATCH", body: payload });
      if (!reply.ok) {
        setError(reply.detail ?? "Error al guardar");
        return false;
      }
      setError(null);
      setConfig(readConfig((reply.body as { config?: unknown } | null)?.config));
      return true;
    },
  };

  const toggle = (id: string) =>
    setOpen((now) => {
      const next = new Set(now);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const section = (id: string, title: string, hint: string, body: ReactNode, count?: string) => (
    <Section
      id={id}
      title={title}
      hint={hint}
      count={count}
      open={open.has(id)}
      onToggle={() => toggle(id)}
    >
      {body}
    </Section>
  );

  return (
    <div className={`flex flex-col gap-4 p-6 ${dark ? "text-white" : "text-slate-900"}`}>
      <header>
        <h1 className="text-2xl font-semibold">Mi Negocio</h1>
        <p className="text-sm opacity-70">
          Configura la informacion que la IA usa para atender a tus clientes
        </p>
      </header>
      {error && <Notice tone="bad" text={error} />}
      {config === null ? (
        !loadFailed && <p className="text-sm opacity-70">Cargando configuracion...</p>
      ) : (
        <div key={version} className="flex flex-col gap-3">
          {section(
            "general",
            "Informacion General",
            "Nombre, tipo y descripcion de tu negocio",
            <GeneralForm config={config} tools={tools} />,
          )}
          {section(
            "contact",
            "Contacto y Ubicacion",
            "Telefono, email, web, direccion",
            <ContactForm config={config} tools={tools} confirm={confirm} site={site} />,
          )}
          {section(
            "hours",
            "Horarios de Atencion",
            "Dias, horas de apertura y cierre",
            <HoursForm config={config} tools={tools} />,
          )}
          {section(
            "services",
            "Servicios y Productos",
            "Lo que ofreces a tus clientes con precios",
            <ServicesForm config={config} tools={tools} />,
            counted(config.services.length, "servicio", "servicios"),
          )}
          {section(
            "faq",
            "Preguntas Frecuentes",
            "Respuestas automaticas a consultas comunes",
            <FaqForm config={config} tools={tools} />,
            counted(config.faq.length, "pregunta", "preguntas"),
          )}
          {section(
            "policies",
            "Politicas y Reglas",
            "Normas, cancelaciones, requisitos",
            <PoliciesForm config={config} tools={tools} />,
            counted(config.policies.length, "politica", "politicas"),
          )}
          {section(
            "instructions",
            "Instrucciones para la IA",
            "Reglas especiales que la IA siempre debe seguir",
            <InstructionsForm config={config} tools={tools} />,
          )}
          {section(
            "iot",
            "Domótica e IoT",
            "Control de luces y dispositivos inteligentes desde el chat",
            <IotForm config={config} tools={tools} />,
          )}
          {section(
            "scenes",
            "Escenas inteligentes",
            "Frases contextuales que activan ambientes automáticamente",
            <ScenesSection call={call} />,
          )}
        </div>
      )}
    </div>
  );
}

function Section({
  id,
  title,
  hint,
  count,
  open,
  onToggle,
  children,
}: {
  id: string;
  title: string;
  hint: string;
  count?: string;
  open: boolean;
  onToggle(): void;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="rounded-2xl border border-current/10">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={`biz-${id}`}
        className="flex w-full items-center gap-3 p-4 text-left"
        onClick={onToggle}
      >
        <span className="flex-1">
          <span className="block font-semibold">{title}</span>
          <span className="block text-sm opacity-70">{hint}</span>
        </span>
        {count && <span className="text-sm opacity-70">{count}</span>}
        <span aria-hidden="true">{open ? "▾" : "▸"}</span>
      </button>
      {open && (
        <div id={`biz-${id}`} className="flex flex-col gap-3 border-t border-current/10 p-4">
          {children}
        </div>
      )}
    </section>
  );
}

/** "Guardar", which reads "Guardado" for a moment once the box took the section. */
function SaveButton({
  tools,
  payload,
  disabled = false,
}: {
  tools: PageTools;
  payload: () => object;
  disabled?: boolean;
}) {
  const [state, setState] = useState<"idle" | "saving" | "saved">("idle");
  const timer = useRef<unknown>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) tools.timers.clearTimeout(timer.current);
    },
    [tools.timers],
  );
  const save = async () => {
    setState("saving");
    const took = await tools.save(payload());
    setState(took ? "saved" : "idle");
    if (took) {
      if (timer.current !== null) tools.timers.clearTimeout(timer.current);
      timer.current = tools.timers.setTimeout(() => setState("idle"), SAVED_MS);
    }
  };
  return (
    <button
      type="button"
      className={`${primaryButton} self-start`}
      disabled={disabled || state === "saving"}
      onClick={() => void save()}
    >
      {state === "saved" ? "Guardado" : "Guardar"}
    </button>
  );
}

interface FormProps {
  config: BusinessConfig;
  tools: PageTools;
}

function Field({
  label,
  value,
  onChange,
  multiline = false,
  type = "text",
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  multiline?: boolean;
  type?: string;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      {label}
      {multiline ? (
        <textarea
          className={fieldClass}
          rows={3}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      ) : (
        <input
          className={fieldClass}
          type={type}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </label>
  );
}

function GeneralForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config);
  const types: string[] = [...BUSINESS_TYPES];
  // A type the box stored that this list does not know is still shown, as it came.
  if (draft.business_type && !types.includes(draft.business_type)) types.push(draft.business_type);
  return (
    <>
      <Field
        label="Nombre del negocio"
        value={draft.business_name}
        onChange={(v) => setDraft({ ...draft, business_name: v })}
      />
      <label className="flex flex-col gap-1 text-sm">
        Tipo de negocio
        <select
          className={fieldClass}
          value={draft.business_type}
          onChange={(e) => setDraft({ ...draft, business_type: e.target.value })}
        >
          <option value="">Sin tipo</option>
          {types.map((t) => (
            <option key={t} value={t}>
              {typeLabel(t)}
            </option>
          ))}
        </select>
      </label>
      <Field
        label="Descripcion"
        multiline
        value={draft.business_description}
        onChange={(v) => setDraft({ ...draft, business_description: v })}
      />
      <SaveButton
        tools={tools}
        disabled={draft.business_name.trim() === ""}
        payload={() => sectionPayload.general(draft)}
      />
    </>
  );
}

const CONTACT_FIELDS = [
  ["phone", "Telefono", "tel"],
  ["email", "Email", "email"],
  ["website", "Sitio web", "url"],
  ["maps_url", "Google Maps", "url"],
  ["address", "Direccion", "text"],
  ["city", "Ciudad", "text"],
] as const;

function ContactForm({
  config,
  tools,
  confirm,
  site,
}: FormProps & { confirm: Confirm; site: SiteSync }) {
  const [draft, setDraft] = useState(config.contact);
  // The site the box settled on shows in the field too.
  const saved = config.contact.website;
  useEffect(() => {
    if (saved !== "") setDraft((d) => ({ ...d, website: saved }));
  }, [saved]);
  return (
    <>
      <div className="grid grid-cols-2 gap-3">
        {CONTACT_FIELDS.map(([key, label, type]) => (
          <Field
            key={key}
            label={label}
            type={type}
            value={draft[key]}
            onChange={(v) => setDraft({ ...draft, [key]: v })}
          />
        ))}
        {(
          [
            ["instagram", "Instagram"],
            ["facebook", "Facebook"],
            ["tiktok", "TikTok"],
          ] as const
        ).map(([key, label]) => (
          <Field
            key={key}
            label={label}
            value={draft.social_media[key] ?? ""}
            onChange={(v) =>
              setDraft({ ...draft, social_media: { ...draft.social_media, [key]: v } })
            }
          />
        ))}
      </div>
      <SaveButton tools={tools} payload={() => sectionPayload.contact(draft)} />
      <SiteKnowledge sync={site} typed={draft.website} saved={saved} confirm={confirm} />
    </>
  );
}

/** Rows a section edits as a list, with "Agregar …" and a cross on each. */
function Rows<T>({
  rows,
  onChange,
  blank,
  add,
  render,
}: {
  rows: T[];
  onChange(rows: T[]): void;
  blank: () => T;
  add: string;
  render(row: T, set: (row: T) => void, index: number): ReactNode;
}) {
  return (
    <>
      <ul className="flex flex-col gap-2">
        {rows.map((row, i) => (
          <li key={i} className="flex items-start gap-2">
            <div className="flex flex-1 flex-wrap gap-2">
              {render(row, (next) => onChange(rows.map((r, j) => (j === i ? next : r))), i)}
            </div>
            <button
              type="button"
              aria-label="Quitar"
              className={quietButton}
              onClick={() => onChange(rows.filter((_, j) => j !== i))}
            >
              ✕
            </button>
          </li>
        ))}
      </ul>
      <button
        type="button"
        className={`${quietButton} self-start`}
        onClick={() => onChange([...rows, blank()])}
      >
        {add}
      </button>
    </>
  );
}

const cell = (
  label: string,
  value: string,
  onChange: (v: string) => void,
  width = "flex-1",
): ReactNode => (
  <input
    aria-label={label}
    placeholder={label}
    className={`${fieldClass} ${width}`}
    value={value}
    onChange={(e) => onChange(e.target.value)}
  />
);

function HoursForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config.hours);
  return (
    <>
      <Rows
        rows={draft.schedule}
        onChange={(schedule) => setDraft({ ...draft, schedule })}
        blank={() => ({ days: "", open: "09:00", close: "18:00" })}
        add="Agregar horario"
        render={(row, set) => (
          <>
            {cell("Dias", row.days, (days) => set({ ...row, days }))}
            <input
              type="time"
              aria-label="Abre"
              className={fieldClass}
              value={row.open}
              onChange={(e) => set({ ...row, open: e.target.value })}
            />
            <input
              type="time"
              aria-label="Cierra"
              className={fieldClass}
              value={row.close}
              onChange={(e) => set({ ...row, close: e.target.value })}
            />
          </>
        )}
      />
      <Field
        label="Notas"
        value={draft.notes}
        onChange={(notes) => setDraft({ ...draft, notes })}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.hours(draft)} />
    </>
  );
}

function ServicesForm({ config, tools }: FormProps) {
  const [rows, setRows] = useState(config.services);
  return (
    <>
      <Rows
        rows={rows}
        onChange={setRows}
        blank={() => ({ name: "", description: "", price: "", category: "" })}
        add="Agregar servicio"
        render={(row, set) => (
          <>
            {cell("Nombre", row.name, (name) => set({ ...row, name }))}
            {cell("Descripcion", row.description, (description) => set({ ...row, description }))}
            {cell("Precio", row.price, (price) => set({ ...row, price }), "w-24")}
            {cell("Categoria", row.category, (category) => set({ ...row, category }), "w-32")}
          </>
        )}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.services(rows)} />
    </>
  );
}

function FaqForm({ config, tools }: FormProps) {
  const [rows, setRows] = useState(config.faq);
  return (
    <>
      <Rows
        rows={rows}
        onChange={setRows}
        blank={() => ({ question: "", answer: "" })}
        add="Agregar pregunta"
        render={(row, set) => (
          <>
            {cell("Pregunta", row.question, (question) => set({ ...row, question }))}
            {cell("Respuesta", row.answer, (answer) => set({ ...row, answer }))}
          </>
        )}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.faq(rows)} />
    </>
  );
}

function PoliciesForm({ config, tools }: FormProps) {
  const [rows, setRows] = useState(config.policies);
  return (
    <>
      <Rows
        rows={rows}
        onChange={setRows}
        blank={() => ""}
        add="Agregar politica"
        render={(row, set) => cell("Politica", row, set)}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.policies(rows)} />
    </>
  );
}

function InstructionsForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config.custom_instructions);
  return (
    <>
      <p className="text-sm opacity-70">
        Instrucciones que la IA siempre debe seguir. Ejemplo: &quot;Si preguntan por tours,
        recomendar la agencia X. Nunca ofrecer descuentos sin autorizacion.&quot;
      </p>
      <textarea
        aria-label="Instrucciones para la IA"
        className={fieldClass}
        rows={5}
        value={draft}
        onChange={(e) => setDraft(e.target.value)}
      />
      <SaveButton tools={tools} payload={() => sectionPayload.instructions(draft)} />
    </>
  );
}

function IotForm({ config, tools }: FormProps) {
  const [draft, setDraft] = useState(config.iot_config);
  return (
    <>
      <div className="flex items-start gap-3">
        <div className="flex-1 text-sm">
          <p className="font-medium">Activar control de dispositivos</p>
          <p className="opacity-70">
            La IA puede encender, apagar y ajustar luces y otros dispositivos inteligentes
            vinculados.
          </p>
        </div>
        <Switch
          label="Activar control de dispositivos"
          checked={draft.enabled}
          onChange={(enabled) => setDraft({ ...draft, enabled })}
        />
      </div>
      {draft.enabled && (
        <div className="flex items-start gap-3">
          <div className="flex-1 text-sm">
            <p className="font-medium">Control automático</p>
            <p className="opacity-70">
              La IA ejecuta los comandos directamente. Si está desactivado, pedirá confirmación
              antes de actuar.
            </p>
          </div>
          <Switch
            label="Control automático"
            checked={draft.auto_control}
            onChange={(auto_control) => setDraft({ ...draft, auto_control })}
          />
        </div>
      )}
      <SaveButton tools={tools} payload={() => sectionPayload.iot(draft)} />
    </>
  );
}
