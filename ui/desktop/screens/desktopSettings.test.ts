// The program list as the host may give it, the search over it, and how a remembered permission
// reads in the v3 list.
import { describe, expect, it } from "vitest";
import type { AlwaysRule } from "../agent/permissions";
import {
  capitalizeWords,
  cleanAppList,
  matchApps,
  permissionCount,
  ruleRows,
  shortcutKeysText,
} from "./desktopSettings";

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const NOW = 1_800_000_000_000;

describe("the installed programs", () => {
  it("keeps the first of each name and leaves out blank names and malformed entries", () => {
    expect(
      cleanAppList([
        { name: "Excel", path: "C:\\a\\Excel.lnk" },
        { name: "  Excel ", path: "C:\\b\\Excel.lnk" },
        { name: "", path: "C:\\c.lnk" },
        { name: "   ", path: "C:\\d.lnk" },
        { name: 5, path: "C:\\e.lnk" },
        { name: "Sin ruta" },
        null,
        "Word",
        { name: "Word", path: "C:\\Word.lnk" },
      ]),
    ).toEqual([
      { name: "Excel", path: "C:\\a\\Excel.lnk" },
      { name: "Word", path: "C:\\Word.lnk" },
    ]);
    expect(cleanAppList(null)).toEqual([]);
    expect(cleanAppList({ name: "x" })).toEqual([]);
  });

  const apps = ["Paint (clásico)", "Visual Studio Code", "Calc*", "CALCULADORA", "Notas"].map(
    (name) => ({ name, path: `C:\\${name}.lnk` }),
  );
  const names = (search: string, limit = 200) => matchApps(apps, search, limit).map((a) => a.name);

  it.each([
    ["(", ["Paint (clásico)"]],
    ["*", ["Calc*"]],
    ["calc", ["Calc*", "CALCULADORA"]],
    ["  studio ", ["Visual Studio Code"]],
    ["CLÁSICO", ["Paint (clásico)"]],
    ["zz", []],
  ])("matches %j literally, ignoring case", (search, expected) => {
    expect(names(search)).toEqual(expected);
  });

  it("lists everything for an empty search, up to the limit", () => {
    expect(names("")).toHaveLength(5);
    expect(names("", 2)).toEqual(["Paint (clásico)", "Visual Studio Code"]);
    const many = Array.from({ length: 2000 }, (_, i) => ({ name: `App ${i}`, path: `p${i}` }));
    expect(matchApps(cleanAppList(many), "app", 200)).toHaveLength(200);
    expect(matchApps(cleanAppList(many), "app 1999", 200)).toEqual([
      { name: "App 1999", path: "p1999" },
    ]);
  });
});

describe("the shortcut keys", () => {
  it("joins the keys by blanks and shows Shift as ⇧", () => {
    expect(shortcutKeysText(["Ctrl", "Shift", "Alt", "Espacio"])).toBe("Ctrl ⇧ Alt Espacio");
  });
});

describe("the remembered permissions' rows", () => {
  const rule = (fields: Partial<AlwaysRule>): AlwaysRule => ({
    verb: "open_url",
    target: "example.com",
    channel: "app",
    until: NOW + 30 * DAY,
    ...fields,
  });

  it.each([
    [rule({}), "Abrir example.com", "pedido aquí · vence en 30 días"],
    [
      rule({ channel: "telegram", until: NOW + HOUR }),
      "Abrir example.com",
      "desde Telegram · vence en 1 día",
    ],
    [
      rule({ channel: "whatsapp", until: NOW + DAY + 1 }),
      "Abrir example.com",
      "desde tu WhatsApp · vence en 2 días",
    ],
    [
      rule({ channel: "api", until: NOW + DAY }),
      "Abrir example.com",
      "desde la API · vence en 1 día",
    ],
    [
      rule({ verb: "open_app", target: "visual studio code", channel: "agent" }),
      "Abrir la app Visual Studio Code",
      "de un agente · vence en 30 días",
    ],
    [rule({ channel: "correo", until: NOW + 1 }), "Abrir example.com", "correo · vence en 1 día"],
  ])("reads %j as «%s» / «%s»", (stored, title, detail) => {
    expect(ruleRows([stored], NOW)).toEqual([{ rule: stored, title, detail }]);
  });

  it("leaves out the rules that ran out", () => {
    const live = rule({ target: "vivo.mx" });
    expect(
      ruleRows([rule({ until: NOW }), live, rule({ until: NOW - DAY })], NOW).map((r) => r.rule),
    ).toEqual([live]);
  });

  it("counts permissions in the singular and the plural", () => {
    expect([0, 1, 2].map(permissionCount)).toEqual(["0 permisos", "1 permiso", "2 permisos"]);
  });

  it("capitalises each word, keeping the rest as stored", () => {
    expect(capitalizeWords("visual studio  code")).toBe("Visual Studio  Code");
    expect(capitalizeWords("ñandú")).toBe("Ñandú");
  });
});
