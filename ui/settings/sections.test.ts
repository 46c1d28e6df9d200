import { describe, expect, it } from "vitest";
import { classicSections, classicStartSection, v3Breadcrumb, v3StartSection } from "./sections";

describe("the settings sections", () => {
  it("list the business roles only for a business", () => {
    const ids = (useCase: Parameters<typeof classicSections>[0]) =>
      classicSections(useCase).map((s) => s.id);
    expect(ids("business")).toContain("business_roles");
    expect(ids("home")).not.toContain("business_roles");
    expect(ids(null).slice(0, 3)).toEqual(["profiles", "security", "tasks"]);
  });

  it.each([
    ["security", "home", "security"],
    ["business_roles", "home", "profiles"],
    ["business_roles", "business", "business_roles"],
    ["nada", "home", "profiles"],
  ] as const)("classic: %s for %s opens %s", (given, useCase, opened) => {
    expect(classicStartSection(given, useCase)).toBe(opened);
  });

  it.each([
    ["security", "security", "Seguridad › Seguridad y acceso"],
    ["box", "box", "Esta computadora › Conexión con la caja"],
    ["desconocida", "profiles", "Tú y tu casa › Perfil"],
    [null, "profiles", "Tú y tu casa › Perfil"],
  ])("v3: stored %j opens %s", (stored, opened, crumb) => {
    const id = v3StartSection(stored);
    expect(id).toBe(opened);
    expect(v3Breadcrumb(id)).toBe(crumb);
  });
});
