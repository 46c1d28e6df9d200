import { describe, expect, it } from "vitest";
import {
  classicWhen,
  digitsOf,
  groupsView,
  headerLine,
  lastMessageWhen,
  maskedNumber,
  readContacts,
  readNumber,
  readNumbers,
  readSignal,
  v3When,
  waSummary,
  withTopic,
  contactName,
  type Group,
  type WhatsAppNumber,
} from "./model";

const base = readNumber({ id: 1, name: "Casa", status: "connected" });
if (!base) throw new Error("the base number must read");
const number = (over: Partial<WhatsAppNumber> = {}): WhatsAppNumber => ({ ...base, ...over });

describe("reading the numbers", () => {
  it("fills what the box left out and reads topics in either stored shape", () => {
    const read = readNumber({ id: 7, scoped_topics: [{ name: "citas" }, "precios", { x: 1 }] });
    expect(read).toMatchObject({
      id: "7",
      autonomy_level: 1,
      autonomy_max: 3,
      scoped_topics: ["citas", "precios"],
      is_active: true,
    });
  });
  it("takes an array or an object holding `integrations`, and skips entries without id", () => {
    expect(readNumbers([{ id: "a" }, { name: "x" }]).map((n) => n.id)).toEqual(["a"]);
    expect(readNumbers({ integrations: [{ id: "b" }] }).map((n) => n.id)).toEqual(["b"]);
    expect(readNumbers("roto")).toEqual([]);
  });
});

describe("small rules", () => {
  it.each([
    ["+52 (55) 1234-5678", "525512345678"],
    [" 55 12 ", "5512"],
  ])("digits of %s", (typed, digits) => expect(digitsOf(typed)).toBe(digits));

  it.each([
    ["5215512345678", "+52 15 •••• 5678"],
    [null, "Sin número todavía"],
  ])("masked %s", (phone, shown) => expect(maskedNumber(phone)).toBe(shown));

  it.each<[string[], string, string[]]>([
    [[], "  Citas   Médicas ", ["citas_médicas"]],
    [["citas"], "Citas", ["citas"]],
    [["citas"], "   ", ["citas"]],
  ])("adding to %j the topic %j", (topics, typed, after) =>
    expect(withTopic(topics, typed)).toEqual(after),
  );

  it("an unknown kind reads as a fact, a contact without a name by its jid", () => {
    expect(readSignal({ id: 3, kind: "chisme" })?.kind).toBe("info");
    const contacts = readContacts({ contacts: [{ chat_jid: "5215550001@s.whatsapp.net" }] });
    expect(contacts.map(contactName)).toEqual(["5215550001"]);
  });
});

describe("which groups show", () => {
  const groups: Group[] = Array.from({ length: 20 }, (_, i) => ({
    chat_jid: `g${i}@g.us`,
    name: i === 15 ? "Fútbol con José" : `Grupo ${i}`,
    mode: i === 4 || i === 14 || i === 18 ? "avisos" : "off",
  }));

  it("without a search: the ones on first, twelve in all, the rest counted", () => {
    const view = groupsView(groups, "");
    expect(view.rows).toHaveLength(12);
    expect(view.rows.slice(0, 3).map((g) => g.chat_jid)).toEqual([
      "g4@g.us",
      "g14@g.us",
      "g18@g.us",
    ]);
    expect(view.hidden).toBe(8);
    expect(view.searchable).toBe(true);
  });
  it("the search ignores accents and case", () => {
    expect(groupsView(groups, "jose").rows.map((g) => g.name)).toEqual(["Fútbol con José"]);
  });
  it("a short list has no search and hides nothing", () => {
    const view = groupsView(groups.slice(0, 5), "x");
    expect(view).toMatchObject({ searchable: false, hidden: 0 });
    expect(view.rows).toHaveLength(5);
  });
  it("more than twelve on all show", () => {
    const on = groups.map((g) => ({ ...g, mode: "resumen" as const }));
    expect(groupsView(on, "").rows).toHaveLength(20);
  });
});

describe("the tab's lines", () => {
  it.each<[string, WhatsAppNumber[], ReturnType<typeof waSummary>]>([
    ["none", [], { t: "Sin números", atencion: false }],
    [
      "all read",
      [number(), number({ id: "2" })],
      { t: "2 números · todos se leen", atencion: false },
    ],
    [
      "one paused",
      [number({ paused: true })],
      { t: "Casa: en pausa", tono: "atento", atencion: false },
    ],
    [
      "one cut off",
      [number({ status: "expired" }), number({ id: "2" })],
      { t: "Casa: sesión vencida", tono: "mal", atencion: true },
    ],
    [
      "several",
      [number({ paused: true }), number({ id: "2", status: "pending" })],
      { t: "2 números sin leer", tono: "mal", atencion: true },
    ],
    [
      "an inactive one does not count",
      [number({ is_active: false, status: "banned" })],
      { t: "1 número · todos se leen", atencion: false },
    ],
  ])("summary: %s", (_name, numbers, summary) => expect(waSummary(numbers)).toEqual(summary));

  it.each<[WhatsAppNumber[], string]>([
    [[number()], "1 número · todos se leen. Escucho y te aviso de lo que te toca."],
    [
      [number(), number({ paused: true })],
      "2 números · 1 se lee. Escucho y te aviso de lo que te toca.",
    ],
    [
      [number({ paused: true }), number({ paused: true })],
      "2 números · 0 se leen. Escucho y te aviso de lo que te toca.",
    ],
  ])("header %#", (numbers, line) => expect(headerLine(numbers, "Velmora")).toBe(line));
});

describe("times", () => {
  const now = new Date(2025, 2, 12, 10, 0); // Wednesday 12 March
  const at = (day: number, h: number, m: number) => new Date(2025, 2, day, h, m).toISOString();
  it.each([
    [at(12, 9, 5), /^hoy 9:05$/, "hoy a las 9:05", "hoy 9:05"],
    [at(13, 17, 0), /^mañana 17:00$/, "mañana a las 17:00", "13 mar"],
    [at(11, 8, 0), /^mar\.?,? 11 (de )?mar\.? 8:00$/, "el martes 11 de marzo a las 8:00", "ayer"],
    [at(9, 8, 0), /^dom\.?,? 9 (de )?mar\.? 8:00$/, "el domingo 9 de marzo a las 8:00", "domingo"],
  ])("%s", (iso, classic, v3, last) => {
    expect(classicWhen(iso, now)).toMatch(classic);
    expect(v3When(iso, now)).toBe(v3);
    expect(lastMessageWhen(iso, now)).toBe(last);
  });
});
