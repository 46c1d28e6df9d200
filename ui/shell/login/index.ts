// Stand-in for the login area until its pages land: the two pieces the shells use.
import { createElement } from "react";
import type { UseAuth } from "../client";

export interface ProfileSwitchDialogProps {
  isOpen: boolean;
  onClose(): void;
  auth: UseAuth;
}

export function ProfileSwitchDialog({ isOpen, onClose }: ProfileSwitchDialogProps) {
  if (!isOpen) return null;
  return createElement(
    "div",
    { role: "dialog", "aria-label": "Cambiar perfil" },
    createElement("h2", null, "Cambiar perfil"),
    createElement("button", { type: "button", onClick: onClose }, "Cerrar"),
  );
}

export function v3RoleLabel(profile: { role?: string; workspace_role?: string }): string {
  if (profile.workspace_role === "owner") return "Propietario";
  if (profile.role === "admin" || profile.workspace_role === "admin") return "Administrador";
  if (profile.workspace_role === "operator") return "Equipo";
  if (profile.workspace_role === "viewer") return "Solo consulta";
  return "Persona";
}
