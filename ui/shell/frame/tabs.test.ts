import { describe, expect, it } from "vitest";
import {
  personaTypeOf,
  roleTabs,
  visibleClassicTabs,
  visibleV3Tabs,
  workspaceRoleOf,
  type WorkspaceRole,
} from "./tabs";

const labels = (tabs: { label: string }[]) => tabs.map((tab) => tab.label);

describe("workspaceRoleOf", () => {
  it.each([
    [{ role: "operator" }, { workspace_role: "viewer" }, "operator"],
    [{}, { workspace_role: "viewer" }, "viewer"],
    [null, null, "owner"],
    // A role the tables do not know counts as absent, at either level.
    [{ role: "member" }, { workspace_role: "admin" }, "admin"],
    [{ role: "member" }, { workspace_role: "jefe" }, "owner"],
  ])("workspace %o and profile %o give %s", (workspace, profile, role) => {
    expect(workspaceRoleOf(workspace, profile)).toBe(role);
  });

  it("reads the persona type, personal when none is named", () => {
    expect(personaTypeOf({ persona_type: "home" })).toBe("home");
    expect(personaTypeOf({})).toBe("personal");
    expect(personaTypeOf(null)).toBe("personal");
  });
});

describe("classic tabs", () => {
  it.each([
    ["personal", false, false],
    ["home", true, false],
    ["business", true, true],
  ])("an owner's %s workspace: Mi Hogar %s, Mi Negocio %s", (persona, home, business) => {
    const shown = labels(visibleClassicTabs(persona, "owner"));
    expect(shown.includes("Mi Hogar")).toBe(home);
    expect(shown.includes("Mi Negocio")).toBe(business);
    expect(shown).toHaveLength(14 + Number(home) + Number(business));
  });

  it.each<[WorkspaceRole, string[]]>([
    ["operator", ["Inicio", "Asistente IA", "Calendario", "Mis cosas", "Mis Archivos"]],
    ["viewer", ["Inicio", "Asistente IA"]],
  ])("a %s of a business workspace sees only its own tabs", (role, expected) => {
    expect(labels(visibleClassicTabs("business", role))).toEqual(expected);
  });

  it("shows an admin what the owner sees, in the table's order", () => {
    const owner = labels(visibleClassicTabs("home", "owner"));
    expect(labels(visibleClassicTabs("home", "admin"))).toEqual(owner);
    expect(owner.slice(0, 3)).toEqual(["Inicio", "Asistente IA", "Calendario"]);
    expect(owner.at(-1)).toBe("Configuración");
  });
});

describe("v3 tabs", () => {
  const nav = (role: WorkspaceRole) =>
    visibleV3Tabs(roleTabs[role]).map((tab) =>
      tab.separatorBefore ? `| ${tab.label}` : tab.label,
    );

  it("gives an operator its five tabs, a viewer two, with separators only between groups", () => {
    expect(nav("operator")).toEqual([
      "Inicio",
      "Asistente",
      "Calendario",
      "Mis cosas",
      "| Mi Nube",
    ]);
    expect(nav("viewer")).toEqual(["Inicio", "Asistente"]);
  });

  it("shows every tab for a role without a limit, with the three separators", () => {
    const all = nav("owner");
    expect(all).toHaveLength(13);
    expect(all.filter((label) => label.startsWith("| "))).toEqual([
      "| Mi Nube",
      "| Agentes",
      "| Métricas",
    ]);
  });

  it("never puts a separator before the first tab shown", () => {
    expect(visibleV3Tabs(["myfiles", "agents"]).map((tab) => tab.separatorBefore)).toEqual([
      false,
      true,
    ]);
  });
});
