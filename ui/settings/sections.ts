// The two settings pages' section tables: the classic list in its order and the v3 groups, with the
// rules for which sections show and which one opens.
import type { UseAuth } from "../shell/client";

type UseCase = UseAuth["useCase"];

export const CLASSIC_SETTINGS_SECTIONS = [
  { id: "profiles", label: "Perfiles", description: "Usuarios y accesos" },
  { id: "security", label: "Seguridad", description: "Sesiones, 2FA, audit y anomalías" },
  {
    id: "business_roles",
    label: "Modos de conversación",
    description: "Cómo trata la IA a admin, empleado y cliente",
  },
  { id: "tasks", label: "Tareas", description: "Gestión de tareas y recordatorios" },
  { id: "briefing", label: "Briefing", description: "Resumen diario y disparadores" },
  {
    id: "notifications",
    label: "Notificaciones",
    description: "Navegador, sonido y voz proactiva",
  },
  {
    id: "personality",
    label: "Personalidad",
    description: "Cómo te habla: tono, ficha y creatividad",
  },
  { id: "voice", label: "Voz", description: "Motor TTS y voz del asistente" },
  { id: "learned", label: "Lo que he aprendido", description: "Patrones que noto cada noche" },
  {
    id: "cloud_inbox",
    label: "Inbox del cloud",
    description: "Archivos en cuarentena pendientes de aprobar",
  },
  { id: "cloud_usage", label: "Uso del cloud", description: "Cuota, espacio libre y desglose" },
  {
    id: "cloud_destinations",
    label: "Destinos del cloud",
    description: "A dónde puede enviar archivos el asistente",
  },
  {
    id: "cloud_activity",
    label: "Actividad del cloud",
    description: "Audit log con chain integrity (admin)",
  },
  { id: "appearance", label: "Apariencia", description: "Tema y colores" },
  { id: "connection", label: "Conexión", description: "Vincula tu Velmora por la malla" },
  {
    id: "api",
    label: "API de Velmora",
    description: "Llaves, MCP y control desde cualquier programa",
  },
  {
    id: "updates",
    label: "Actualizaciones",
    description: "Versión de tu Velmora 1 y updates con tu permiso",
  },
] as const;

export type ClassicSectionId = (typeof CLASSIC_SETTINGS_SECTIONS)[number]["id"];
export type ClassicSection = (typeof CLASSIC_SETTINGS_SECTIONS)[number];

/** The sections the classic list shows: the business roles only for a business. */
export function classicSections(useCase: UseCase): ClassicSection[] {
  return CLASSIC_SETTINGS_SECTIONS.filter(
    (section) => section.id !== "business_roles" || useCase === "business",
  );
}

/** The section the classic page opens on: the given one when it is shown, else profiles. */
export function classicStartSection(given: string, useCase: UseCase): ClassicSectionId {
  return classicSections(useCase).find((section) => section.id === given)?.id ?? "profiles";
}

export const V3_SETTINGS_GROUPS = [
  {
    group: "Tú y tu casa",
    sections: [
      { id: "profiles", label: "Perfil" },
      { id: "personality", label: "Personalidad" },
      { id: "voice", label: "Voz" },
      { id: "brief", label: "Resumen del día" },
      { id: "notif", label: "Notificaciones" },
      { id: "look", label: "Apariencia" },
    ],
  },
  { group: "Seguridad", sections: [{ id: "security", label: "Seguridad y acceso" }] },
  {
    group: "Esta computadora",
    sections: [
      { id: "desktop", label: "Velmora para escritorio" },
      { id: "box", label: "Conexión con la caja" },
    ],
  },
  {
    group: "Tu nube",
    sections: [
      { id: "inbox", label: "Buzón" },
      { id: "dest", label: "Destinos" },
      { id: "activity", label: "Actividad" },
    ],
  },
  {
    group: "Sistema",
    sections: [
      { id: "learned", label: "Lo que he aprendido" },
      { id: "updates", label: "Actualizaciones" },
    ],
  },
] as const;

export type V3SectionId = (typeof V3_SETTINGS_GROUPS)[number]["sections"][number]["id"];

/** The storage key of the last open v3 section. */
export const V3_SECTION_KEY = "v3_config_sec";

const V3_SECTIONS = V3_SETTINGS_GROUPS.flatMap(({ group, sections }) =>
  sections.map((section) => ({ ...section, group })),
);

/** The v3 section to open for a stored id: that one when it exists, else profiles. */
export function v3StartSection(stored: string | null): V3SectionId {
  return V3_SECTIONS.find((section) => section.id === stored)?.id ?? "profiles";
}

/** The v3 header's second line, "<group> › <section label>". */
export function v3Breadcrumb(id: V3SectionId): string {
  const found = V3_SECTIONS.find((section) => section.id === id) ?? V3_SECTIONS[0];
  return `${found.group} › ${found.label}`;
}
