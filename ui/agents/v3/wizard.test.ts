import { describe, expect, it } from "vitest";
import { readRun } from "../runs/records";
import { readSpec, type JsonObject } from "../spec";
import {
  activationLine,
  answerLine,
  deliveryPreview,
  proposeDescription,
  requiredFileInput,
  testFailureText,
  thinkingShown,
} from "./wizard";

const spec = (value: JsonObject) => readSpec(value);

describe("the wizard's texts", () => {
  it.each([
    [0, 1],
    [899, 1],
    [900, 2],
    [2700, 4],
    [60_000, 4],
  ])("after %s ms shows %s thinking lines", (ms, lines) => {
    expect(thinkingShown(ms)).toBe(lines);
  });

  it("sends each follow-up on its own line, an answer with the chosen label", () => {
    const question = { text: "¿También sin gastos?", yes: "Sí, siempre", no: "Solo si gasté" };
    expect(
      proposeDescription("Súmame lo que gasté", [answerLine(question, false), "Además: por voz"]),
    ).toBe(
      "Súmame lo que gasté\nRespuesta a «¿También sin gastos?»: no (Solo si gasté).\nAdemás: por voz",
    );
  });

  it.each([
    [
      { type: "cron", cron: "0 9 * * *" },
      true,
      "Correrá cada día a las 9:00. Puedes pausarlo o cambiarlo cuando quieras.",
    ],
    [
      { type: "manual" },
      true,
      "Correrá cuando lo ejecutes o me lo pidas. Puedes pausarlo o cambiarlo cuando quieras.",
    ],
    [
      { type: "cron", cron: "0 9 * * *" },
      false,
      "Queda en pausa hasta que lo actives. Puedes pausarlo o cambiarlo cuando quieras.",
    ],
  ])("activating %j (enabled %s)", (trigger, enabled, line) => {
    expect(activationLine(spec({ trigger, graph: [] }), enabled)).toBe(line);
  });

  it("finds the required file input only", () => {
    expect(
      requiredFileInput(
        spec({ inputs: [{ name: "doc", type: "file", required: false }], graph: [] }),
      ),
    ).toBeNull();
    expect(
      requiredFileInput(
        spec({ inputs: [{ name: "archivo", type: "file", required: true }], graph: [] }),
      ),
    ).toBe("archivo");
  });

  it.each([
    [
      "notify.voice",
      { dry_run: true, text: "Gastaste $1,250" },
      "Así te lo diría por voz",
      "Gastaste $1,250",
    ],
    ["hilo.post", { dry_run: true }, "Así quedaría en Tu día", "(No produjo texto)"],
    ["notify.mqtt", { dry_run: true, text: "on" }, "Así saldría", "on"],
  ])("previews the first delivery (%s)", (node, output, title, text) => {
    const recipe = spec({
      graph: [
        { id: "pensar", node: "llm.chat" },
        { id: "entrega", node },
        { id: "otra", node: "notify.log" },
      ],
    });
    const run = readRun({
      node_runs: [
        { node_id: "pensar", status: "success", output: { text: "borrador" } },
        { node_id: "entrega", status: "success", output },
      ],
    });
    expect(deliveryPreview(recipe, run)).toEqual({ title, text });
  });

  it.each([
    ["KeyError: 'total'", "'total'"],
    ["RuntimeException: se cayó", "se cayó"],
    ["tool.table: ocupado", "tool.table: ocupado"],
  ])("a failed test reads %s as %s", (error, said) => {
    expect(testFailureText(error)).toBe(said);
  });
});
