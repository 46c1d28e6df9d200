// The profiles panel's rules: who counts as an additional user, what a row says about its access,
// the permissions a profile has, and what a new user needs before it is created.
import type { Profile } from "../shell/client";

export const GENDER_CHOICES = [
  ["f", "En femenino"],
  ["m", "En masculino"],
  ["n", "Sin marcar"],
] as const;

export const PERMISSIONS = [
  ["chat", "Chat"],
  ["voice", "Voz"],
  ["rag", "Documentos"],
] as const;

export type Permission = (typeof PERMISSIONS)[number][0];

export function additionalUsersText(count: number): string {
  return count === 1 ? "1 usuario adicional" : `${count} usuarios adicionales`;
}

export function accessLine(profile: Profile): string {
  if (profile.role === "admin") return "Acceso completo · Usa contraseña principal";
  if (profile.is_protected === true) return "Perfil base del negocio · Acceso con PIN";
  return "Acceso con PIN";
}

/** The permissions a profile holds, whatever shape the box gave them in. */
export function permissionsOf(profile: Profile): Permission[] {
  const given = profile.permissions;
  const known = PERMISSIONS.map(([id]) => id);
  if (Array.isArray(given)) return known.filter((id) => given.includes(id));
  if (given && typeof given === "object") {
    return known.filter((id) => (given as Record<string, unknown>)[id] === true);
  }
  return [];
}

export function togglePermission(
  list: readonly Permission[],
  permission: Permission,
): Permission[] {
  return list.includes(permission) ? list.filter((p) => p !== permission) : [...list, permission];
}

/** Why a new user cannot be created yet, or null when it can. */
export function newUserProblem(user: {
  name: string;
  pin: string;
  permissions: readonly Permission[];
}): string | null {
  if (user.name.trim() === "") return "El nombre es obligatorio.";
  if (user.pin.length < 4) return "El PIN debe tener al menos 4 dígitos.";
  if (user.permissions.length === 0) return "Selecciona al menos un permiso.";
  return null;
}
