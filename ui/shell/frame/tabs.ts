// The signed-in app's tabs and who sees which. These are only a view: the box refuses what a role
// may not do, so a role the tables do not know falls back rather than locking anyone out.
import {
  AlarmClock,
  Bot,
  Boxes,
  Brain,
  CalendarDays,
  ChartColumn,
  Cloud,
  House,
  ListTodo,
  MessageCircle,
  MessageSquareDot,
  Plug,
  Settings,
  type LucideIcon,
} from "lucide-react";
import type { Profile, Workspace } from "../client";

/** The tabs of the signed-in app, the same ids in both designs. */
export type TabId =
  | "landing"
  | "chat"
  | "calendar"
  | "items"
  | "dashboard"
  | "myfiles"
  | "files"
  | "memory"
  | "integrations"
  | "whatsapp-signals"
  | "pendings"
  | "smarthome"
  | "business"
  | "agents"
  | "alarms"
  | "settings";

export type WorkspaceRole = "owner" | "admin" | "operator" | "viewer";
export type PersonaType = "personal" | "home" | "business";

const WORKSPACE_ROLES: readonly WorkspaceRole[] = ["owner", "admin", "operator", "viewer"];

const asRole = (value: unknown): WorkspaceRole | null =>
  WORKSPACE_ROLES.find((role) => role === value) ?? null;

/** The tabs a role may stay on; an empty list means no limit. */
export const roleTabs: Readonly<Record<WorkspaceRole, readonly TabId[]>> = {
  owner: [],
  admin: [],
  operator: ["landing", "chat", "calendar", "items", "myfiles"],
  viewer: ["landing", "chat"],
};

/** The workspace's role, else the profile's, else the owner's. */
export function workspaceRoleOf(
  workspace: Pick<Workspace, "role"> | null | undefined,
  profile: Pick<Profile, "workspace_role"> | null | undefined,
): WorkspaceRole {
  return asRole(workspace?.role) ?? asRole(profile?.workspace_role) ?? "owner";
}

/** The workspace's persona type, "personal" when it names none. */
export function personaTypeOf(workspace: Pick<Workspace, "persona_type"> | null | undefined) {
  const type = workspace?.persona_type;
  return typeof type === "string" && type !== "" ? type : "personal";
}

export interface ClassicTab {
  id: TabId;
  label: string;
  roles: readonly WorkspaceRole[];
  /** The persona types it shows for, or null for every one. */
  personas: readonly PersonaType[] | null;
}

const ALL = WORKSPACE_ROLES;
const STAFF: readonly WorkspaceRole[] = ["owner", "admin", "operator"];
const ADMINS: readonly WorkspaceRole[] = ["owner", "admin"];

export const classicTabs: readonly ClassicTab[] = [
  { id: "landing", label: "Inicio", roles: ALL, personas: null },
  { id: "chat", label: "Asistente IA", roles: ALL, personas: null },
  { id: "calendar", label: "Calendario", roles: STAFF, personas: null },
  { id: "items", label: "Mis cosas", roles: STAFF, personas: null },
  { id: "dashboard", label: "Métricas", roles: ADMINS, personas: null },
  { id: "myfiles", label: "Mis Archivos", roles: STAFF, personas: null },
  { id: "files", label: "Mi Equipo", roles: ADMINS, personas: null },
  { id: "memory", label: "Memoria Central", roles: ADMINS, personas: null },
  { id: "integrations", label: "Integraciones", roles: ADMINS, personas: null },
  { id: "whatsapp-signals", label: "Lo que te perdiste", roles: ADMINS, personas: null },
  { id: "pendings", label: "Pendientes", roles: ADMINS, personas: null },
  { id: "smarthome", label: "Mi Hogar", roles: ADMINS, personas: ["home", "business"] },
  { id: "business", label: "Mi Negocio", roles: ADMINS, personas: ["business"] },
  { id: "agents", label: "Agentes Locales", roles: ADMINS, personas: null },
  { id: "alarms", label: "Alarmas", roles: ADMINS, personas: null },
  { id: "settings", label: "Configuración", roles: ADMINS, personas: null },
];

/** The classic sidebar's tabs for a persona type and a workspace role. */
export function visibleClassicTabs(personaType: string, role: WorkspaceRole): ClassicTab[] {
  return classicTabs.filter(
    (tab) =>
      tab.roles.includes(role) &&
      (tab.personas === null || tab.personas.some((persona) => persona === personaType)),
  );
}

export interface V3Tab {
  id: TabId;
  label: string;
  icon: LucideIcon;
}

export const v3Tabs: readonly V3Tab[] = [
  { id: "landing", label: "Inicio", icon: House },
  { id: "chat", label: "Asistente", icon: MessageCircle },
  { id: "calendar", label: "Calendario", icon: CalendarDays },
  { id: "items", label: "Mis cosas", icon: Boxes },
  { id: "myfiles", label: "Mi Nube", icon: Cloud },
  { id: "memory", label: "Memoria", icon: Brain },
  { id: "whatsapp-signals", label: "Lo que te perdiste", icon: MessageSquareDot },
  { id: "pendings", label: "Pendientes", icon: ListTodo },
  { id: "agents", label: "Agentes", icon: Bot },
  { id: "alarms", label: "Alarmas", icon: AlarmClock },
  { id: "dashboard", label: "Métricas", icon: ChartColumn },
  { id: "integrations", label: "Conexiones", icon: Plug },
  { id: "settings", label: "Configuración", icon: Settings },
];

const GROUP_STARTS: ReadonlySet<TabId> = new Set(["myfiles", "agents", "dashboard"]);

export interface V3NavEntry extends V3Tab {
  separatorBefore: boolean;
}

/** The v3 navigation: the allowed tabs (all of them for an empty list) with their separators. */
export function visibleV3Tabs(allowed: readonly TabId[]): V3NavEntry[] {
  const shown = allowed.length === 0 ? v3Tabs : v3Tabs.filter((tab) => allowed.includes(tab.id));
  return shown.map((tab, index) => ({
    ...tab,
    separatorBefore: index > 0 && GROUP_STARTS.has(tab.id),
  }));
}
