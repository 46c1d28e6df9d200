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

// What the pages make of a profile: its level, both designs' groups and labels, the switch label.
const OWNER = {
  admin: true,
  group: "system",
  label: "Propietario",
  subtitle: "Propietario",
  v3Group: "Administración",
  v3Label: "Propietario",
  badge: "CLAVE",
  switchLabel: "Propietario",
};
const ADMIN = {
  ...OWNER,
  label: "Administrador",
  subtitle: "Administrador",
  v3Label: "Administrador",
  switchLabel: "Administrador",
};
const OPERATOR = {
  admin: false,
  group: "staff",
  label: "Empleado",
  subtitle: "Acceso Operativo",
  v3Group: "Equipo",
  v3Label: "Equipo",
  badge: "PIN",
  switchLabel: "Empleado",
};
const VIEWER = {
  ...OPERATOR,
  group: "public",
  label: "Cliente / Público",
  subtitle: "Sólo Visualización",
  v3Group: "Personas",
  v3Label: "Solo consulta",
  switchLabel: "Cliente",
};
const NO_ROLE = { ...VIEWER, label: "Usuario", v3Label: "Persona", switchLabel: "Usuario" };

describe("a profile's level, groups and labels", () => {
  it.each<[RoleFields, typeof OWNER]>([
    [{ role: "admin", workspace_role: "owner" }, OWNER],
    [{ role: "user", workspace_role: "owner" }, OWNER],
    [{ role: "user", workspace_role: "admin" }, ADMIN],
    [{ role: "admin" }, ADMIN],
    [{ role: "user", workspace_role: "operator" }, OPERATOR],
    [{ role: "user", workspace_role: "viewer" }, VIEWER],
    [{ role: "user" }, NO_ROLE],
    [{}, NO_ROLE],
    // A workspace role the build does not know counts as none, so the profile is still listed.
    [{ role: "user", workspace_role: "guest" }, NO_ROLE],
    [{ role: "admin", workspace_role: "guest" }, ADMIN],
  ])("%o", (profile, expected) => {
    expect({
      admin: isAdminLevel(profile),
      group: classicGroup(profile),
      label: classicRoleLabel(profile),
      subtitle: classicSubtitle(profile),
      v3Group: v3RoleGroup(profile),
      v3Label: v3RoleLabel(profile),
      badge: v3CredentialBadge(profile),
      switchLabel: roleLabel(profile),
    }).toEqual(expected);
  });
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
