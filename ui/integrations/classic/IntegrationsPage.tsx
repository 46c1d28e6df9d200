// The classic page "Integraciones": the side list "Servicios" and the chosen section. The WhatsApp
// section is another area's, handed in through `mounts`.
import { useState, type ComponentType } from "react";
import { useBoxQuery } from "../../shell/kit";
import { classicCall, telegramHealthy } from "../api";
import { GmailSection } from "./GmailSection";
import { KeysSection } from "./KeysSection";
import { McpSection, WebhooksSection } from "./InfoSections";
import { MqttSection } from "./MqttSection";
import { Card, SectionHead } from "./parts";
import { TelegramSection } from "./TelegramSection";

export type SectionId =
  "overview" | "telegram" | "whatsapp" | "gmail" | "mqtt" | "keys" | "mcp" | "webhooks";

export const SECTIONS: { id: SectionId; label: string; description: string; badge?: string }[] = [
  { id: "overview", label: "Estado", description: "Resumen de conexiones" },
  { id: "telegram", label: "Telegram", description: "Mensajería y notificaciones" },
  { id: "whatsapp", label: "WhatsApp", description: "Mensajería con clientes y familia" },
  { id: "gmail", label: "Gmail", description: "Correo, briefings y plantillas" },
  { id: "mqtt", label: "Domótica", description: "IoT y automatización" },
  { id: "keys", label: "Claves API", description: "Bóveda de secretos cifrados" },
  { id: "mcp", label: "Servidores MCP", description: "Model Context Protocol", badge: "Nuevo" },
  { id: "webhooks", label: "Webhooks", description: "Eventos entrantes y salientes" },
];

export interface ClassicIntegrationsMounts {
  /** The section "WhatsApp"; a note names the slot until its area lands. */
  WhatsAppSection?: ComponentType<{ dark: boolean }>;
}

export interface IntegrationsPageProps {
  dark: boolean;
  mounts?: ClassicIntegrationsMounts;
}

export function IntegrationsPage({ dark, mounts = {} }: IntegrationsPageProps) {
  const [section, setSection] = useState<SectionId>("overview");
  const muted = dark ? "text-white/60" : "text-vel-text-secondary";
  const WhatsApp = mounts.WhatsAppSection;
  return (
    <div
      className={`flex min-h-0 flex-col md:h-full md:flex-row ${dark ? "text-white" : "text-slate-900"}`}
    >
      <aside className="flex w-full shrink-0 flex-col gap-1 border-b border-current/10 p-4 md:w-64 md:border-b-0 md:border-r">
        <p className="text-lg font-semibold">Integraciones</p>
        <p className={`mb-3 text-xs ${muted}`}>
          Conecta servicios y amplía las capacidades de tu IA.
        </p>
        <p className={`text-xs font-semibold uppercase ${muted}`}>Servicios</p>
        <nav aria-label="Servicios">
          {SECTIONS.map((item) => (
            <button
              key={item.id}
              type="button"
              aria-current={item.id === section ? "page" : undefined}
              onClick={() => setSection(item.id)}
              className={`mb-1 w-full rounded-xl px-3 py-2 text-left text-sm ${item.id === section ? "bg-accent text-white" : "hover:bg-black/5"}`}
            >
              <span className="block font-medium">
                {item.label}
                {item.badge && (
                  <span className="ml-2 rounded bg-emerald-500/20 px-1.5 text-[10px] uppercase">
                    {item.badge}
                  </span>
                )}
              </span>
              <span className="block text-xs opacity-90">{item.description}</span>
            </button>
          ))}
        </nav>
        <p className={`mt-auto text-xs ${muted}`}>Cifrado de extremo a extremo</p>
      </aside>
      <main className="min-w-0 flex-1 overflow-y-auto p-6">
        {section === "overview" && <Overview onOpen={setSection} />}
        {section === "telegram" && <TelegramSection />}
        {section === "whatsapp" &&
          (WhatsApp ? (
            <WhatsApp dark={dark} />
          ) : (
            <p className="font-mono text-sm opacity-70">WhatsAppSection</p>
          ))}
        {section === "gmail" && <GmailSection />}
        {section === "mqtt" && <MqttSection />}
        {section === "keys" && <KeysSection />}
        {section === "mcp" && <McpSection />}
        {section === "webhooks" && <WebhooksSection />}
      </main>
    </div>
  );
}

const CARDS: { id: SectionId; title: string; text: string }[] = [
  {
    id: "telegram",
    title: "Telegram",
    text: "Recibe notificaciones, resúmenes y controla tus agentes desde tu celular.",
  },
  {
    id: "mqtt",
    title: "Domótica (MQTT)",
    text: "Controla luces, puertas y sensores de tu hogar u oficina.",
  },
  {
    id: "keys",
    title: "Bóveda de Claves API",
    text: "Almacena de forma cifrada las llaves de tus servicios externos.",
  },
  {
    id: "mcp",
    title: "Servidores MCP",
    text: "Conecta herramientas externas mediante el Model Context Protocol.",
  },
  {
    id: "webhooks",
    title: "Webhooks",
    text: "Recibe y envía eventos entre sistemas de forma automática.",
  },
];

/** Only Telegram's state comes from the box's health; the other cards always offer set-up. */
function Overview({ onOpen }: { onOpen(section: SectionId): void }) {
  const telegram =
    useBoxQuery({
      key: ["integrations", "health"],
      read: async () => {
        const reply = await classicCall("health");
        return reply.ok && telegramHealthy(reply.body);
      },
    }).data ?? false;
  const active = telegram ? 1 : 0;
  return (
    <div className="flex flex-col gap-5">
      <SectionHead
        title="Estado de Integraciones"
        text="Conecta servicios externos para potenciar tu IA"
      />
      <div className="flex gap-3">
        <Card>
          <p className="text-2xl font-semibold">{active}</p>
          <p className="text-sm opacity-70">Activas</p>
        </Card>
        <Card>
          <p className="text-2xl font-semibold">{CARDS.length - active}</p>
          <p className="text-sm opacity-70">Disponibles</p>
        </Card>
      </div>
      <div className="grid grid-cols-[repeat(auto-fit,minmax(min(100%,15rem),1fr))] gap-3">
        {CARDS.map((card) => {
          const on = card.id === "telegram" && telegram;
          return (
            <button
              key={card.id}
              type="button"
              onClick={() => onOpen(card.id)}
              className="flex flex-col gap-1 rounded-2xl border border-current/10 p-4 text-left hover:bg-black/5"
            >
              <span className="flex flex-wrap items-center gap-2 font-semibold">
                <span className="flex-1">{card.title}</span>
                <span
                  className={`shrink-0 rounded px-2 text-xs ${on ? "bg-emerald-500/15 text-emerald-700" : "bg-slate-500/15"}`}
                >
                  {on ? "Activo" : "Configurar"}
                </span>
              </span>
              <span className="text-sm opacity-70">{card.text}</span>
            </button>
          );
        })}
      </div>
      <div className="grid grid-cols-[repeat(auto-fit,minmax(min(100%,15rem),1fr))] gap-3">
        <Card>
          <h3 className="font-semibold">Cifrado AES-256</h3>
        </Card>
        <Card>
          <h3 className="font-semibold">Cifrado en reposo</h3>
          <p className="text-sm opacity-70">
            Todas las claves y tokens se almacenan cifrados con AES-256 (Fernet). Se descifran en
            memoria solo durante su uso y se eliminan inmediatamente después. Ni siquiera tu base de
            datos puede leerlas.
          </p>
        </Card>
      </div>
    </div>
  );
}
