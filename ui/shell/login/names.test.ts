import { describe, expect, it } from "vitest";
import { assistantName, spaceOwner } from "./names";

const ana = { id: "p-ana", name: "Ana María", role: "user", workspace_role: "owner" };
const root = { id: "p-root", name: "Root Admin", role: "admin" };
const luis = { id: "p-luis", name: "Luis", workspace_role: "operator" };

describe("the signed-out pages' names", () => {
  it.each([
    ["  Carmen López ", [ana], "Casa", "Carmen"],
    ["", [luis, ana], "Casa", "Ana"],
    [null, [luis, root, ana], "Casa", "Root"],
    [undefined, [luis], " Casa ", "Casa"],
    [42, [{ id: "x", role: "admin" }], "Casa", "Casa"],
    [null, [], null, ""],
  ])(
    "status %j, profiles %j and kiosk space %j name the owner %j",
    (status, profiles, space, owner) => {
      expect(spaceOwner(status, profiles, space)).toBe(owner);
    },
  );

  it.each([
    ["Nora", "Asistente", "Nora"],
    ["  ", "Asistente", "Asistente"],
    [undefined, "", "Velmora"],
    [null, undefined, "Velmora"],
  ])("kiosk %j and app %j name the assistant %j", (kiosk, app, name) => {
    expect(assistantName(kiosk, app)).toBe(name);
  });
});
