// "Mi Negocio": what the assistant knows of the business when it talks to customers, kept in
// sections that each save on their own, beside the web site it learns from and the scenes.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { Notice } from "../classic/parts";
import type { FlowTimers } from "../linkFlow";
import { windowTimers } from "../timers";
import { boxCall, loadConfig, saveSection, type Call } from "./businessApi";
import { ContactForm } from "./forms/ContactForm";
import type { PageTools } from "./forms/formKit";
import { GeneralForm } from "./forms/GeneralForm";
import { HoursForm } from "./forms/HoursForm";
import { InstructionsForm } from "./forms/InstructionsForm";
import { IotForm } from "./forms/IotForm";
import { FaqForm, PoliciesForm, ServicesForm } from "./forms/ListForms";
import { Section } from "./forms/Section";
import { counted, type BusinessConfig } from "./model";
import { ScenesSection } from "./ScenesSection";
import { SiteSync, type SiteView } from "./siteSync";
import { confirmText, type Confirm } from "../../shell/asks";

export { CONFIG_PATH, type Call } from "./businessApi";

export interface BusinessPageProps {
  dark: boolean;
  call?: Call;
  confirm?: Confirm;
  timers?: FlowTimers;
}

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
    const reply = await loadConfig(call);
    if (!reply.ok) {
      setLoadFailed(true);
      setError(reply.text);
      return;
    }
    setLoadFailed(false);
    setConfig(reply.config);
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
      const reply = await saveSection(call, payload);
      if (!reply.ok) {
        setError(reply.text);
        return false;
      }
      setError(null);
      setConfig(reply.config);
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
