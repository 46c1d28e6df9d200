import { describe, expect, it } from "vitest";
import {
  approvalCard,
  approvalSubtitle,
  approvalToast,
  hoursLeft,
  itemsTitle,
  leavesHome,
  v3ApproveBody,
} from "./approvals";
import { readRun } from "./records";

const waiting = (pending_input: unknown, waiting_node = "aprobar") =>
  readRun({
    id: "r1",
    agent_name: "Avisos",
    status: "waiting_approval",
    waiting_node,
    pending_input,
  });

const messages = [
  { para: "Ana", texto: "Hola Ana" },
  { to: "luis@example.com", body: "Hola Luis" },
  { nombre: "Sofía" },
];

describe("approval cards", () => {
  it.each([
    [
      "with exclusions, one list among texts",
      ["approve_exclude"],
      { motivo: "sale de tu casa", mensajes: messages },
      "items",
    ],
    ["without the feature", [], { mensajes: messages }, "generic"],
    ["with two lists", ["approve_exclude"], { mensajes: messages, copias: ["x"] }, "generic"],
    ["with no list", ["approve_exclude"], { texto: "Hola" }, "generic"],
  ])("a pending input %s gives the %s card", (_, features, pending, kind) => {
    expect(approvalCard(waiting(pending), { features }).kind).toBe(kind);
  });

  it("reads each item's recipient and text by the keys' order, else the item as JSON", () => {
    const card = approvalCard(waiting({ mensajes: messages }), { features: ["approve_exclude"] });
    if (card.kind !== "items") throw new Error("not an item card");
    expect(card.items).toEqual([
      { recipient: "Ana", text: "Hola Ana" },
      { recipient: "luis@example.com", text: "Hola Luis" },
      { recipient: "Sofía", text: '{"nombre":"Sofía"}' },
    ]);
    expect([itemsTitle("Avisos", 1), itemsTitle("Avisos", 2)]).toEqual([
      "«Avisos» quiere mandar 1 mensaje",
      "«Avisos» quiere mandar 2 mensajes",
    ]);
  });

  it("titles an inserted approval from the step it comes before, first letter in lower case", () => {
    const run = waiting(
      { antes_de: "enviar", paso: "enviar", texto: "Hola" },
      "enviar__aprobacion",
    );
    const card = approvalCard(run, {
      features: [],
      stepText: (id) => (id === "enviar" ? "Manda un Telegram a Ana" : undefined),
    });
    expect(card).toEqual({
      kind: "before_step",
      title: "«Avisos» quiere: manda un Telegram a Ana",
      entries: [{ key: "texto", text: "Hola" }],
    });
  });

  it("shows the other non-empty entries of a generic card, texts as they are", () => {
    const card = approvalCard(
      waiting({ motivo: "revisar", resumen: "Tres gastos", monto: 12.5, vacio: "", by: "x" }),
      { features: [] },
    );
    expect(card).toEqual({
      kind: "generic",
      title: "«Avisos» espera tu visto bueno",
      entries: [
        { key: "resumen", text: "Tres gastos" },
        { key: "monto", text: "12.5" },
      ],
    });
  });

  const now = Date.parse("2026-03-10T12:00:00Z");
  const hoursAgo = (h: number) => new Date(now - h * 3_600_000).toISOString();
  it.each([
    [hoursAgo(80), 72, 0],
    [hoursAgo(10), null, 62],
    [hoursAgo(23.4), 24, 1],
    ["nunca", null, 72],
  ])("started %j with a timeout of %j h leaves %j h", (started, timeout, left) => {
    expect(hoursLeft(started, timeout, now)).toBe(left);
  });

  it("says when an approval is about to expire", () => {
    const run = readRun({ started_at: hoursAgo(80) });
    expect(approvalSubtitle(run, 72, now)).toMatch(/ · está por vencer$/);
    expect(approvalSubtitle(readRun({ started_at: hoursAgo(71) }), 72, now)).toMatch(
      / · vence en 1 hora si no respondes$/,
    );
  });

  it("marks a card that leaves the home by its reason or by the step it guards", () => {
    expect(leavesHome(waiting({ motivo: "Esto Sale de tu casa" }), false)).toBe(true);
    expect(leavesHome(waiting({ motivo: "revisar" }), false)).toBe(false);
    expect(leavesHome(waiting({}), true)).toBe(true);
  });

  it("sends the exclusions only when approving without some items", () => {
    expect(v3ApproveBody(true, [2, 0])).toEqual({ approved: true, exclude: [0, 2] });
    expect(v3ApproveBody(true, [])).toEqual({ approved: true });
    expect(v3ApproveBody(false, [1])).toEqual({ approved: false });
  });

  it.each([
    [false, false, "cancelled", "No mandé nada"],
    [true, true, "error", "Quitaste a todos: no mandé nada"],
    [true, false, "error", "«Avisos» siguió pero falló"],
    [true, true, "success", "Aprobado: «Avisos» siguió"],
  ])("approved %j with exclusions %j ending %j says %j", (approved, excluded, status, toast) => {
    expect(approvalToast("Avisos", approved, excluded, status)).toBe(toast);
  });
});
