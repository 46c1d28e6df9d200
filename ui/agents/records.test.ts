import { describe, expect, it } from "vitest";
import { readProposal, readRows, readTables, readTemplates } from "./records";

describe("the catalogue both designs read", () => {
  it.each<[string, unknown, unknown]>([
    [
      "a template without an id and a parameter without a name are left out",
      {
        templates: [
          { name: "Sin id" },
          { id: 7, params: [{ label: "Sin nombre" }, { name: "n" }] },
        ],
      },
      [{ id: "7", params: [{ name: "n", label: "n", type: "string", default: "", choices: [] }] }],
    ],
    [
      "numeric choices and defaults come as text; other choices are dropped",
      [{ id: "t", params: [{ name: "h", default: 8, choices: [6, "9", null, { x: 1 }] }] }],
      [{ id: "t", params: [{ name: "h", default: "8", choices: ["6", "9"] }] }],
    ],
  ])("templates: %s", (_, answer, expected) => {
    expect(readTemplates(answer)).toMatchObject(expected as object[]);
  });

  it("tables: a nameless table is left out and columns are their names", () => {
    expect(
      readTables([
        { name: "", row_count: 1 },
        { name: "gastos", columns: [{ name: "fecha" }, "monto", ""] },
      ]),
    ).toEqual([{ name: "gastos", row_count: 0, columns: ["fecha", "monto"] }]);
    expect(readRows({ columns: ["a", { name: "" }], rows: [{ a: 1 }, 2] })).toEqual({
      columns: ["a"],
      rows: [{ a: 1 }],
      total: 1,
    });
  });

  it("proposals: issues as records, bare texts and {msg} all keep their words", () => {
    const proposal = readProposal({
      spec: { graph: [] },
      issues: [
        { code: "no_table", message: "Falta la tabla" },
        "Sin canal",
        { msg: "Sin hora" },
        3,
      ],
      question: "¿Solo los viernes?",
    });
    expect(proposal.issues).toEqual([
      { code: "no_table", message: "Falta la tabla" },
      { code: "", message: "Sin canal" },
      { code: "", message: "Sin hora" },
    ]);
    expect(proposal.question).toEqual({ text: "¿Solo los viernes?", yes: "Sí", no: "No" });
  });
});
