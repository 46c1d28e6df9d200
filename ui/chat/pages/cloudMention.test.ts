import { describe, expect, it } from "vitest";
import {
  chooseCloudRow,
  cloudMentionAt,
  cloudRequest,
  cloudRows,
  firstRoot,
  relativeToRoot,
  withMentionStarted,
  withoutMention,
} from "./cloudMention";

/** The route and the query of a request, as the box reads them. */
const asked = (request: string) => {
  const [route, search] = request.split("?");
  return { route, ...Object.fromEntries(new URLSearchParams(search)) };
};

describe("the cloud mention", () => {
  it.each([
    ["@", { start: 0, text: "" }],
    ["mira @inf", { start: 5, text: "inf" }],
    ["mira @inf ", null],
    ["ana@correo.es", null],
    ["@uno @dos", { start: 5, text: "dos" }],
    ["sin arroba", null],
  ])("%j", (input, mention) => {
    expect(cloudMentionAt(input)).toEqual(mention);
  });

  it.each([
    ["a*b?", "C:\\", { route: "files/search", path: "C:\\", pattern: "*ab*", max_results: "8" }],
    [
      "R&D #1",
      "C:\\",
      { route: "files/search", path: "C:\\", pattern: "*R&D #1*", max_results: "8" },
    ],
    [
      "[x]",
      "/home/ana",
      { route: "files/search", path: "/home/ana", pattern: "*x*", max_results: "8" },
    ],
    ["", "C:\\", { route: "files/browse", path: "C:\\" }],
    ["*?", "/home/ana", { route: "files/browse", path: "/home/ana" }],
    ["Users/", "C:\\", { route: "files/browse", path: "C:\\Users" }],
    [
      "Users/ana/no",
      "C:\\",
      { route: "files/search", path: "C:\\Users\\ana", pattern: "*no*", max_results: "8" },
    ],
    ["Documentos/", "/home/ana", { route: "files/browse", path: "/home/ana/Documentos" }],
    [
      "R&D #1/x y",
      "/home/ana",
      { route: "files/search", path: "/home/ana/R&D #1", pattern: "*x y*", max_results: "8" },
    ],
  ])("%j under %j asks %j", (text, root, request) => {
    expect(asked(cloudRequest(root, text))).toEqual(request);
  });
});

describe("answers of the box", () => {
  it.each([
    ["C:\\", "C:\\Users\\ana\\notas.txt", "Users/ana/notas.txt"],
    ["C:\\", "c:\\users\\ana", "users/ana"],
    ["/home/ana", "/home/ana/Documentos/informe.pdf", "Documentos/informe.pdf"],
    ["/home/ana", "/home/anabel/x", null],
    ["/home/ana", "/home/ana", ""],
  ])("%j relative to %j", (root, path, rel) => {
    expect(relativeToRoot(root, path)).toBe(rel);
  });

  it.each([
    ["a list of results", { results: [{ name: "a.md", path: "/r/a.md", is_dir: false }] }, 1],
    ["a listing", { path: "/r", entries: [{ name: "d", path: "/r/d", is_dir: true }] }, 1],
    ["results that are not a list", { results: "nada" }, 0],
    ["no body", null, 0],
    ["entries without a path", { results: [{ name: "x" }, 7] }, 0],
    [
      "more than eight",
      { results: Array.from({ length: 12 }, (_, i) => ({ name: `${i}`, path: `/r/${i}` })) },
      8,
    ],
  ])("%s gives %d rows", (_, answer, count) => {
    expect(cloudRows("/r", answer)).toHaveLength(count);
  });

  it.each([
    [{ roots: ["C:\\", "/home/ana"] }, "C:\\"],
    [{ roots: [] }, null],
    [{ roots: "C:\\" }, null],
    [["C:\\"], null],
    [null, null],
  ])("roots %j give %j", (answer, root) => {
    expect(firstRoot(answer)).toBe(root);
  });
});

describe("what choosing writes", () => {
  const mention = cloudMentionAt("mira @inf") ?? { start: 0, text: "" };
  it.each([
    [{ name: "Informes", rel: "Documentos/Informes", isDir: true }, "mira @Documentos/Informes/"],
    [
      { name: "informe.pdf", rel: "Documentos/informe.pdf", isDir: false },
      "mira @Documentos/informe.pdf ",
    ],
  ])("%j", (row, input) => {
    expect(chooseCloudRow("mira @inf", mention, row)).toBe(input);
  });

  it.each([
    ["", "@", ""],
    ["hola", "hola @", "hola"],
    ["hola ", "hola @", "hola"],
  ])("'Traer un archivo' after %j gives %j, and again takes it back to %j", (input, next, back) => {
    expect(withMentionStarted(input)).toBe(next);
    expect(withoutMention(next, cloudMentionAt(next) ?? { start: 0, text: "" })).toBe(back);
  });
});

describe("a chosen folder with spaces in its name", () => {
  const kept = { start: 5, text: "Program Files/" };
  it.each([
    ["mira @Program Files/", { start: 5, text: "Program Files/" }],
    ["mira @Program Files/Comm", { start: 5, text: "Program Files/Comm" }],
    ["mira @Program Files/Comm ", null],
    ["mira @Program", { start: 5, text: "Program" }],
    ["mira @Program Fil", null],
  ])("%j", (input, mention) => {
    expect(cloudMentionAt(input, kept)).toEqual(mention);
  });
});
