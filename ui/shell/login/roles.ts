// How a profile is sorted, labelled and signed in on the login pages and in the switch dialog.
// The box may know workspace roles this build does not; such a role reads as none, so the
// profile still lands in a group instead of dropping out of the list.
import { isAdminProfile, type Profile } from "../client";

/** The fields of a profile that decide its group, its label and how it signs in. */
export interface RoleFields {
  role?: string;
  workspace_role?: string;
}

/** A profile as the login pages list it. */
export interface LoginProfile extends RoleFields {
  id: string;
  name?: string;
}

export type KnownWorkspaceRole = "owner" | "admin" | "operator" | "viewer";

const KNOWN_ROLES: readonly string[] = ["owner", "admin", "operator", "viewer"];

export function workspaceRoleOf(profile: RoleFields): KnownWorkspaceRole | null {
  const role = profile.workspace_role;
  return typeof role === "string" && KNOWN_ROLES.includes(role)
    ? (role as KnownWorkspaceRole)
    : null;
}

/** Administrator level signs in with a password ("clave"); every other profile with a PIN. */
export function isAdminLevel(profile: RoleFields): boolean {
  // The session's own rule, so the login page and `isAdmin` never disagree about a profile.
  return isAdminProfile(profile as Profile);
}

export function displayName(profile: { name?: unknown } | null | undefined): string {
  const name = typeof profile?.name === "string" ? profile.name.trim() : "";
  return name || "Usuario";
}

/** Whatever the box gave as the public profile list: a list, or an object holding one. */
export function profileList(value: unknown): LoginProfile[] {
  const list = Array.isArray(value)
    ? value
    : value &&
        typeof value === "object" &&
        Array.isArray((value as { profiles?: unknown }).profiles)
      ? (value as { profiles: unknown[] }).profiles
      : [];
  return list
    .filter((item): item is Record<string, unknown> => !!item && typeof item === "object")
    .map((item) => ({
      id: typeof item.id === "string" || typeof item.id === "number" ? String(item.id) : "",
      name: typeof item.name === "string" ? item.name : undefined,
      role: typeof item.role === "string" ? item.role : undefined,
      workspace_role: typeof item.workspace_role === "string" ? item.workspace_role : undefined,
    }));
}

// ---- classic design ----------------------------------------------------------------------------

export type ClassicGroup = "system" | "staff" | "public";

export const CLASSIC_GROUPS: readonly { id: ClassicGroup; title: string }[] = [
  { id: "system", title: "Control de Sistema" },
  { id: "staff", title: "Personal" },
  { id: "public", title: "Acceso Público" },
];

export function classicGroup(profile: RoleFields): ClassicGroup {
  if (isAdminLevel(profile)) return "system";
  return workspaceRoleOf(profile) === "operator" ? "staff" : "public";
}

// The classic pages and the switch dialog word every role alike but the viewer.
function classicLabel(profile: RoleFields, viewer: string): string {
  switch (workspaceRoleOf(profile)) {
    case "owner":
      return "Propietario";
    case "admin":
      return "Administrador";
    case "operator":
      return "Empleado";
    case "viewer":
      return viewer;
    case null:
      return profile.role === "admin" ? "Administrador" : "Usuario";
  }
}

export const classicRoleLabel = (profile: RoleFields) => classicLabel(profile, "Cliente / Público");

/** The line under a row's name: what the group may do, or the role for the system group. */
export function classicSubtitle(profile: RoleFields): string {
  switch (classicGroup(profile)) {
    case "staff":
      return "Acceso Operativo";
    case "public":
      return "Sólo Visualización";
    case "system":
      return classicRoleLabel(profile);
  }
}

/** The switch dialog's label of a profile. */
export const roleLabel = (profile: RoleFields) => classicLabel(profile, "Cliente");

// ---- v3 design ---------------------------------------------------------------------------------

export type V3Group = "Administración" | "Personas" | "Equipo";

/** The order the v3 page shows its groups in. */
export const V3_GROUPS: readonly V3Group[] = ["Administración", "Personas", "Equipo"];

export function v3RoleGroup(profile: RoleFields): V3Group {
  if (isAdminLevel(profile)) return "Administración";
  return workspaceRoleOf(profile) === "operator" ? "Equipo" : "Personas";
}

export function v3RoleLabel(profile: RoleFields): string {
  const role = workspaceRoleOf(profile);
  if (role === "owner") return "Propietario";
  if (isAdminLevel(profile)) return "Administrador";
  if (role === "operator") return "Equipo";
  if (role === "viewer") return "Solo consulta";
  return "Persona";
}

/** What a v3 card says the profile signs in with. */
export const v3CredentialBadge = (profile: RoleFields) => (isAdminLevel(profile) ? "CLAVE" : "PIN");
