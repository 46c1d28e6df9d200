import { describe, expect, it } from "vitest";
import {
  classicGroup,
  classicRoleLabel,
  classicSubtitle,
  isAdminLevel,
  profileList,
  roleLabel,
  v3CredentialBadge,
  v3RoleGroup,
  v3RoleLabel,
  type RoleFields,
} from "./roles";

describe("a profile's level, groups and labels", () => {
  // role, workspace role → admin level, classic group, classic label, classic subtitle,
  // v3 group, v3 label, v3 badge, switch dialog label
  const cases: [RoleFields, boolean, string, string, string, string, string, string, string][] = [
    [
      { role: "admin", workspace_role: "owner" },
      true,
      "system",
      "Propietario",
      "Propietario",
      "Administración",
      "Propietario",
      "CLAVE",
      "Propietario",
    ],
    [
      { role: "user", workspace_role: "owner" },
      true,
      "system",
      "Propietario",
      "Propietario",
      "Administración",
      "Propietario",
      "CLAVE",
      "Propietario",
    ],
    [
      { role: "user", workspace_role: "admin" },
      true,
      "system",
      "Administrador",
      "Administrador",
      "Administración",
      "Administrador",
      "CLAVE",
      "Administrador",
    ],
    [
      { role: "admin" },
      true,
      "system",
      "Administrador",
      "Administrador",
      "Administración",
      "Administrador",
      "CLAVE",
      "Administrador",
    ],
    [
      { role: "user", workspace_role: "operator" },
      false,
      "staff",
      "Empleado",
      "Acceso Operativo",
      "Equipo",
      "Equipo",
      "PIN",
      "Empleado",
    ],
    [
      { role: "user", workspace_role: "viewer" },
      false,
      "public",
      "Cliente / Público",
      "Sólo Visualización",
      "Personas",
      "Solo consulta",
      "PIN",
      "Cliente",
    ],
    [
      { role: "user" },
      false,
      "public",
      "Usuario",
      "Sólo Visualización",
      "Personas",
      "Persona",
      "PIN",
      "Usuario",
    ],
    [{}, false, "public", "Usuario", "Sólo Visualización", "Personas", "Persona", "PIN", "Usuario"],
    // A workspace role the build does not know counts as none, so the profile is still listed.
    [
      { role: "user", workspace_role: "guest" },
      false,
      "public",
      "Usuario",
      "Sólo Visualización",
      "Personas",
      "Persona",
      "PIN",
      "Usuario",
    ],
    [
      { role: "admin", workspace_role: "guest" },
      true,
      "system",
      "Administrador",
      "Administrador",
      "Administración",
      "Administrador",
      "CLAVE",
      "Administrador",
    ],
  ];

  it.each(cases)(
    "%o",
    (profile, admin, group, label, subtitle, v3Group, v3Label, badge, switchLabel) => {
      expect({
        admin: isAdminLevel(profile),
        group: classicGroup(profile),
        label: classicRoleLabel(profile),
        subtitle: classicSubtitle(profile),
        v3Group: v3RoleGroup(profile),
        v3Label: v3RoleLabel(profile),
        badge: v3CredentialBadge(profile),
        switchLabel: roleLabel(profile),
      }).toEqual({ admin, group, label, subtitle, v3Group, v3Label, badge, switchLabel });
    },
  );
});

describe("profileList", () => {
  it("takes a list or an object holding one, and anything else as no profiles", () => {
    const ana = { id: "p-ana", name: "Ana", role: "admin", workspace_role: "owner" };
    expect(profileList([ana])).toEqual([ana]);
    expect(profileList({ profiles: [ana] })).toEqual([ana]);
    for (const bad of [null, undefined, "Ana", 3, {}, { profiles: "Ana" }, { items: [ana] }]) {
      expect(profileList(bad)).toEqual([]);
    }
  });

  it("keeps a profile without a name or with a numeric id, and drops what is not an object", () => {
    expect(profileList([{ id: 7 }, null, "x", { name: "Sin id" }])).toEqual([
      { id: "7", name: undefined, role: undefined, workspace_role: undefined },
      { id: "", name: "Sin id", role: undefined, workspace_role: undefined },
    ]);
  });
});
