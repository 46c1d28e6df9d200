// What the confirmation card and the classic dialog say about each kind of command, by channel and
// by whether the target came from the user's words.
import { describe, expect, it } from "vitest";
import { readActionCommand, type ActionCommand } from "../agent/catalog";
import {
  alwaysToggleText,
  cardFooter,
  cardHeader,
  cardOrigin,
  cardSubject,
  cardWarning,
  classicAction,
  classicArguments,
  FOREIGN_WARNING,
  secondsLeft,
  timeFraction,
} from "./confirmTexts";

const N = "Lumi";

function command(fields: Record<string, unknown>): ActionCommand {
  const parsed = readActionCommand({ command: { id: "c1", ...fields } });
  if (!parsed) throw new Error("not a command");
  return parsed;
}

interface CardRow {
  name: string;
  fields: Record<string, unknown>;
  header: string;
  subject: { main: string; below: string | null };
  origin: string | null;
  warning: string | null;
  toggle: string | null;
  footer: string;
}

const url = "https://mail.example.com/a?b=1";
const ROWS: CardRow[] = [
  {
    name: "a link from Telegram with what was said",
    fields: {
      verb: "open_url",
      args: { url },
      origin: { channel: "telegram" },
      from_user: true,
      said: "abre mi correo",
    },
    header: "Lumi quiere abrir un enlace",
    subject: { main: "example.com", below: url },
    origin: "Desde Telegram: «abre mi correo»",
    warning: FOREIGN_WARNING,
    toggle: "Permitir siempre este sitio desde Telegram · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a program the assistant chose in the app",
    fields: {
      verb: "open_app",
      args: { name: "Excel" },
      origin: { channel: "app" },
      from_user: false,
    },
    header: "Lumi quiere abrir una app",
    subject: { main: "Excel", below: null },
    origin: null,
    warning: "La app la eligió Lumi; no salió de tus palabras.",
    toggle: "Permitir siempre esta app · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a link the assistant chose, said in the app",
    fields: {
      verb: "open_url",
      args: { url: "https://a.example.co.uk/" },
      origin: { channel: "app" },
      from_user: false,
      said: "busca el banco",
    },
    header: "Lumi quiere abrir un enlace",
    subject: { main: "example.co.uk", below: "https://a.example.co.uk/" },
    origin: "Lo pediste aquí: «busca el banco»",
    warning: "La dirección la eligió Lumi; no salió de tus palabras. Revísala antes de abrirla.",
    toggle: "Permitir siempre este sitio · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a look at the screen from WhatsApp",
    fields: { verb: "screenshot", args: {}, origin: { channel: "whatsapp" }, said: "¿qué ves?" },
    header: "Lumi quiere ver tu pantalla",
    subject: {
      main: "Toda la pantalla",
      below: "La captura va a tu caja solo para contestar; no se guarda.",
    },
    origin: "Desde tu WhatsApp: «¿qué ves?»",
    warning: FOREIGN_WARNING,
    toggle: null,
    footer: "Si no contestas en 12 s, no la miro.",
  },
  {
    name: "a program asked on the kiosk, which is asked every time",
    fields: { verb: "open_app", args: { name: "Excel" }, origin: { channel: "kiosk" }, said: "x" },
    header: "Lumi quiere abrir una app",
    subject: { main: "Excel", below: null },
    origin: null,
    warning: null,
    toggle: null,
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a link that does not say where it came from",
    fields: { verb: "open_url", args: { url: "https://example.org/x" }, said: "abre" },
    header: "Lumi quiere abrir un enlace",
    subject: { main: "example.org", below: "https://example.org/x" },
    origin: null,
    warning: FOREIGN_WARNING,
    toggle: "Permitir siempre este sitio · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a link from the API, whose words are not shown",
    fields: {
      verb: "open_url",
      args: { url: "https://x.test/" },
      origin: { channel: "api" },
      said: "s",
    },
    header: "Lumi quiere abrir un enlace",
    subject: { main: "x.test", below: "https://x.test/" },
    origin: "Desde la API de Velmora",
    warning: FOREIGN_WARNING,
    toggle: "Permitir siempre este sitio desde la API de Velmora · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a program an agent asks for",
    fields: { verb: "open_app", args: { name: "Notas" }, origin: { channel: "agent" } },
    header: "Lumi quiere abrir una app",
    subject: { main: "Notas", below: null },
    origin: "Lo pide un agente",
    warning: FOREIGN_WARNING,
    toggle: "Permitir siempre esta app desde un agente · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "another verb from an unknown channel",
    fields: { verb: "ocr_screen", args: {}, origin: { channel: "correo" }, said: "lee" },
    header: "Lumi quiere hacer algo en esta computadora",
    subject: { main: "ocr_screen", below: null },
    origin: null,
    warning: FOREIGN_WARNING,
    toggle: null,
    footer: "Si no contestas en 12 s, no lo hago.",
  },
  {
    name: "a link from an unknown channel, named as it came",
    fields: { verb: "open_url", args: { url: "https://b.test/" }, origin: { channel: "correo" } },
    header: "Lumi quiere abrir un enlace",
    subject: { main: "b.test", below: "https://b.test/" },
    origin: null,
    warning: FOREIGN_WARNING,
    toggle: "Permitir siempre este sitio desde correo · 30 días",
    footer: "Si no contestas en 12 s, no lo abro.",
  },
  {
    name: "a text that is no URL, shown whole and never remembered",
    fields: { verb: "open_url", args: { url: "no es una dirección" }, origin: { channel: "app" } },
    header: "Lumi quiere abrir un enlace",
    subject: { main: "no es una dirección", below: "no es una dirección" },
    origin: null,
    warning: null,
    toggle: null,
    footer: "Si no contestas en 12 s, no lo abro.",
  },
];

describe("the confirmation card's texts", () => {
  it.each(ROWS)("$name", (row) => {
    const cmd = command(row.fields);
    const origin = cardOrigin(cmd);
    expect({
      header: cardHeader(cmd, N),
      subject: cardSubject(cmd),
      origin: origin && (origin.said === null ? origin.label : `${origin.label} «${origin.said}»`),
      warning: cardWarning(cmd, N),
      toggle: alwaysToggleText(cmd),
      footer: cardFooter(cmd, 12),
    }).toEqual({
      header: row.header,
      subject: row.subject,
      origin: row.origin,
      warning: row.warning,
      toggle: row.toggle,
      footer: row.footer,
    });
  });

  it("shows an international host in its punycode form", () => {
    expect(
      cardSubject(command({ verb: "open_url", args: { url: "https://www.señal.mx/" } })).main,
    ).toBe("xn--seal-hqa.mx");
  });

  it.each([
    [29_900, 30],
    [29_000, 29],
    [200, 1],
    [0, 0],
    [-500, 0],
  ])("counts %i ms left as %i s, rounded up", (left, seconds) => {
    expect(secondsLeft(10_000 + left, 10_000)).toBe(seconds);
  });

  it.each([
    [30_000, 1],
    [15_000, 0.5],
    [0, 0],
    [-1, 0],
  ])("fills the bar with the part of 30 s left (%i ms gives %d)", (left, fraction) => {
    expect(timeFraction(left, 0)).toBe(fraction);
  });
});

describe("the classic dialog's texts", () => {
  it.each([
    ["system_control", "controlar el sistema"],
    ["screenshot", "capturar tu pantalla"],
    ["ocr_screen", "leer el texto de tu pantalla"],
    ["open_url", 'ejecutar "open_url"'],
    ["constructor", 'ejecutar "constructor"'],
  ])("names %s as «%s»", (verb, action) => {
    expect(classicAction(verb)).toBe(action);
  });

  it("shows the arguments as compact JSON, and nothing without any", () => {
    expect(classicArguments(command({ verb: "open_app", args: { name: "Excel" } }))).toBe(
      '{"name":"Excel"}',
    );
    expect(classicArguments(command({ verb: "ocr_screen" }))).toBeNull();
  });
});
