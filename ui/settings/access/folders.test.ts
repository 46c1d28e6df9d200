import { describe, expect, it } from "vitest";
import { scopeChanged, typedFolder, withFolder, type FileScope } from "./folders";

describe("a typed folder", () => {
  it.each([
    ["\\catalogo\\precios\\ ", { type: "folder", folder: "catalogo/precios" }],
    ["  fotos  ", { type: "folder", folder: "fotos" }],
    ["///", { type: "empty" }],
    ["", { type: "empty" }],
    ["a/../b", { type: "refused" }],
    ["..", { type: "refused" }],
    ["a//b", { type: "refused" }],
    ["C:\\x", { type: "refused" }],
    ["c:/x", { type: "refused" }],
    ["~/x", { type: "refused" }],
  ])("%j → %j", (typed, expected) => {
    expect(typedFolder(typed)).toEqual(expected);
  });
});

describe("a role's choice", () => {
  const base: FileScope = {
    mode: "allowlist",
    include_own: false,
    folders: ["a", "b"],
    types: ["pdf"],
  };
  it.each([
    ["the same folders in another order", { folders: ["b", "a"] }, false],
    ["another folder", { folders: ["a", "c"] }, true],
    ["one folder fewer", { folders: ["a"] }, true],
    ["another mode", { mode: "none" }, true],
    ["its own files too", { include_own: true }, true],
    ["the same types", { types: ["pdf"] }, false],
  ] as const)("%s: changed %s", (_name, change, expected) => {
    expect(scopeChanged(base, { ...base, ...change } as FileScope)).toBe(expected);
  });

  it("keeps the available folders sorted and once", () => {
    expect(withFolder(["precios", "catalogo"], "facturas")).toEqual([
      "catalogo",
      "facturas",
      "precios",
    ]);
    expect(withFolder(["catalogo"], "catalogo")).toEqual(["catalogo"]);
  });
});
