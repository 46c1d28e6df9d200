import { describe, expect, it } from "vitest";
import { MENTION_LIMIT, entryRows, planMention, rootRows, rowsStillMatching } from "./mention";

describe("planMention", () => {
  it.each([
    ["", { kind: "roots", prefix: "" }],
    ["c:", { kind: "roots", prefix: "c:" }],
    ["C:\\Us", { kind: "browse", folder: "C:\\", prefix: "Us" }],
    ["/home/ana/Do", { kind: "browse", folder: "/home/ana/", prefix: "Do" }],
    ["C:\\Users/ana\\", { kind: "browse", folder: "C:\\Users/ana\\", prefix: "" }],
    ["/", { kind: "browse", folder: "/", prefix: "" }],
  ])("reads %j as %j", (query, plan) => {
    expect(planMention(query)).toEqual(plan);
  });
});

describe("rows from the box's answers", () => {
  const entry = (name: unknown, path: unknown, isDir: unknown = false) => ({
    name,
    path,
    is_dir: isDir,
  });

  it("keeps roots that start with the prefix in any letter case, all as folders", () => {
    expect(rootRows({ roots: ["C:\\", "c:\\datos", "/home/ana", 7, null] }, "C:")).toEqual([
      { label: "C:\\", path: "C:\\", isDirectory: true },
      { label: "c:\\datos", path: "c:\\datos", isDirectory: true },
    ]);
  });

  it("keeps entries by name prefix, ignoring letter case, and marks only true folders", () => {
    const answer = {
      entries: [
        entry("Users", "C:\\Users", true),
        entry("usuarios.csv", "C:\\usuarios.csv"),
        entry("USB", "C:\\USB", "yes"),
        entry("datos-us.txt", "C:\\datos-us.txt"),
      ],
    };
    expect(entryRows(answer, "us")).toEqual([
      { label: "Users", path: "C:\\Users", isDirectory: true },
      { label: "usuarios.csv", path: "C:\\usuarios.csv", isDirectory: false },
      { label: "USB", path: "C:\\USB", isDirectory: false },
    ]);
  });

  it.each([
    ["no answer", null],
    ["a text", "C:\\"],
    ["roots that are not a list", { roots: "C:\\", entries: { name: "a", path: "b" } }],
    ["entries without name or path", { entries: [entry(undefined, "x"), entry("y", 3), null, 5] }],
    ["empty names and paths", { roots: [""], entries: [entry("", "x"), entry("y", "")] }],
  ])("lists nothing for %s", (_case, answer) => {
    expect([rootRows(answer, ""), entryRows(answer, "")]).toEqual([[], []]);
  });

  it("stops at the row limit", () => {
    const many = Array.from({ length: 30 }, (_, i) => entry(`f${i}`, `/f${i}`));
    expect(entryRows({ entries: many }, "F")).toHaveLength(MENTION_LIMIT);
    const roots = Array.from({ length: 30 }, (_, i) => `/r${i}`);
    expect(rootRows({ roots }, "")).toHaveLength(MENTION_LIMIT);
  });
});

describe("rowsStillMatching", () => {
  const row = (label: string, path = `C:\\${label}`) => ({ label, path, isDirectory: false });
  const drive = [row("Users"), row("usuarios.csv"), row("Windows")];
  const roots = [row("C:\\", "C:\\"), row("/home/ana", "/home/ana")];

  it.each([
    ["a longer prefix in the same folder", drive, "C:\\", "C:\\us", ["Users", "usuarios.csv"]],
    ["the same folder written alike", drive, "C:\\U", "C:\\W", ["Windows"]],
    ["another folder", drive, "C:\\", "C:\\Users\\", []],
    ["roots after a folder", drive, "C:\\", "c", []],
    ["a folder after roots", roots, "", "C:\\", []],
    ["roots narrowed", roots, "", "/", []],
    ["roots narrowed by a letter", roots, "", "c", ["C:\\"]],
  ])("keeps for %s only what fits", (_case, rows, answered, query, labels) => {
    expect(rowsStillMatching(rows, answered, query).map((r) => r.label)).toEqual(labels);
  });
});
