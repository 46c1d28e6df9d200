import { describe, expect, it } from "vitest";
import {
  classicScopeSummary,
  closure,
  currentPreset,
  readCatalogue,
  scopeGroups,
  scopeSummary,
  turnOff,
  turnOn,
} from "./scopes";

// A chain (direct → effect → read → chat), a diamond (agents:run needs agents:read and tools:read,
// both of which need chat) and a cycle (mcp:use ↔ mcp:list), one scope without a group.
const CATALOGUE = readCatalogue({
  scopes: [
    { scope: "chat", label: "Conversar", group: "Básico" },
    { scope: "tools:read", label: "Ver tus cosas", group: "Tus cosas", implies: ["chat"] },
    { scope: "tools:effect", label: "Pedir acciones", group: "Tus cosas", implies: ["tools:read"] },
    {
      scope: "tools:effect:direct",
      label: "Actuar sin preguntar",
      group: "Tus cosas",
      implies: ["tools:effect"],
    },
    { scope: "agents:read", label: "Ver tus agentes", group: "Agentes", implies: ["chat"] },
    {
      scope: "agents:run",
      label: "Correr tus agentes",
      group: "Agentes",
      implies: ["agents:read", "tools:read"],
    },
    { scope: "mcp:use", label: "Usar MCP", group: "Agentes", implies: ["mcp:list"] },
    { scope: "mcp:list", label: "Ver MCP", group: "Agentes", implies: ["mcp:use"] },
    { scope: "files:share", label: "Compartir archivos", implies: [] },
  ],
  presets: [
    { id: "solo", label: "Solo conversar", scopes: ["chat"] },
    { id: "lector", label: "Asistente", scopes: ["tools:read"] },
    { id: "agente", label: "Agente", scopes: ["agents:run"] },
  ],
});

describe("the scope rules", () => {
  it.each([
    [
      "a chain, in catalogue order",
      ["tools:effect:direct"],
      ["chat", "tools:read", "tools:effect", "tools:effect:direct"],
    ],
    [
      "a diamond takes the shared scope once",
      ["agents:run"],
      ["chat", "tools:read", "agents:read", "agents:run"],
    ],
    ["a cycle ends", ["mcp:list"], ["mcp:use", "mcp:list"]],
    ["unknown ids stay at the end", ["zzz", "chat"], ["chat", "zzz"]],
    ["nothing", [], []],
  ])("closure: %s", (_name, selection, expected) => {
    expect(closure(selection, CATALOGUE)).toEqual(expected);
  });

  it.each([
    [
      "on brings what it implies",
      "on",
      ["chat"],
      "tools:effect",
      ["chat", "tools:read", "tools:effect"],
    ],
    [
      "off takes what needs it, through the chain",
      "off",
      ["tools:effect:direct", "agents:read"],
      "tools:read",
      ["chat", "agents:read"],
    ],
    ["off through the diamond", "off", ["agents:run"], "chat", []],
    [
      "off one side of the diamond keeps the other",
      "off",
      ["agents:run"],
      "agents:read",
      ["chat", "tools:read"],
    ],
    ["off inside a cycle takes the whole cycle", "off", ["mcp:use", "chat"], "mcp:use", ["chat"]],
    [
      "off the top keeps what it implied",
      "off",
      ["tools:effect:direct"],
      "tools:effect:direct",
      ["chat", "tools:read", "tools:effect"],
    ],
  ] as const)("%s", (_name, way, selection, id, expected) => {
    const turn = way === "on" ? turnOn : turnOff;
    expect(turn([...selection], id, CATALOGUE)).toEqual(expected);
  });

  it("marks a preset when the same scopes are chosen one by one", () => {
    let selection: string[] = [];
    selection = turnOn(selection, "agents:read", CATALOGUE);
    expect(currentPreset(selection, CATALOGUE)).toBeNull();
    selection = turnOn(selection, "tools:read", CATALOGUE);
    selection = turnOn(selection, "agents:run", CATALOGUE);
    expect(currentPreset(selection, CATALOGUE)?.id).toBe("agente");
    expect(currentPreset(["chat"], CATALOGUE)?.id).toBe("solo");
  });

  it("groups by first appearance, with Otros for a scope without a group", () => {
    expect(scopeGroups(CATALOGUE).map((g) => [g.group, g.scopes.length])).toEqual([
      ["Básico", 1],
      ["Tus cosas", 3],
      ["Agentes", 4],
      ["Otros", 1],
    ]);
  });

  it("starts a new key with chat when the box gives no defaults", () => {
    expect(readCatalogue({ scopes: [], defaults: [] }).defaults).toEqual(["chat"]);
    expect(readCatalogue(null).defaults).toEqual(["chat"]);
    expect(readCatalogue({ defaults: ["tools:read"] }).defaults).toEqual(["tools:read"]);
  });
});

describe("the summaries", () => {
  it.each([
    [
      [],
      "Todavía no puede hacer nada: elige al menos una cosa.",
      "attention",
      "Elige al menos un permiso.",
    ],
    [["chat"], "Podrá conversar. No ve nada tuyo.", "good", "Podrá: conversar. No ve nada tuyo."],
    [
      ["tools:read"],
      "Podrá conversar y ver tus cosas.",
      "good",
      "Podrá: conversar, ver tus cosas.",
    ],
    [
      ["tools:effect:direct"],
      "Podrá conversar, ver tus cosas y actuar sin preguntar. Actuará sin preguntarte.",
      "bad",
      "Podrá: conversar, ver tus cosas, actuar sin preguntar. Actuará sin preguntarte.",
    ],
    [
      ["agents:run", "files:share"],
      "Podrá conversar, ver tus cosas, correr tus agentes y compartir archivos.",
      "good",
      "Podrá: conversar, ver tus cosas, correr tus agentes, compartir archivos.",
    ],
    [
      ["x:unknown"],
      "Podrá x:unknown. No ve nada tuyo.",
      "good",
      "Podrá: x:unknown. No ve nada tuyo.",
    ],
  ])("%j", (selection, v3, tone, classic) => {
    expect(scopeSummary(selection, CATALOGUE)).toEqual({ text: v3, tone });
    expect(classicScopeSummary(selection, CATALOGUE)).toBe(classic);
  });
});
