import { describe, expect, it } from "vitest";
import {
  KIND_ACTIONS,
  actionRequest,
  classifyClipboard,
  shownText,
  type ClipboardKind,
} from "./clipboardKinds";

describe("classifyClipboard", () => {
  const sentence = (length: number) => "palabra ".repeat(60).slice(0, length);
  it.each<[string, string, ClipboardKind]>([
    ["a whole web address", "https://a.b/c", "url"],
    ["an address in capitals", "HTTP://A.B", "url"],
    ["an address followed by a word", "https://a.b/c mira", "text"],
    ["one word, an at sign and a word with a dot", "ana@x.mx", "email"],
    ["an address with a space", "ana @x.mx", "text"],
    ["an error naming code", "TypeError: x is undefined … const y = 2", "error"],
    ["a stack frame", "  at foo (app.js:12)", "error"],
    ["a Python traceback in lower case", "traceback (most recent call last)", "error"],
    ["a statement", "const x = 1;", "code"],
    ["a line ending in a brace", "si la condición se cumple {", "code"],
    ["an HTML tag", "mira <div class='x'> esto", "code"],
    ["a 281-character sentence", sentence(281), "longtext"],
    ["a 280-character sentence", sentence(280), "text"],
    ["a short sentence", "hola, ¿qué tal?", "text"],
    ["padding around an address", "  https://a.b/c \n", "url"],
  ])("%s is %s", (_, text, kind) => {
    expect(classifyClipboard(text)).toBe(kind);
  });

  it("keeps the code words case-sensitive", () => {
    expect(classifyClipboard("Const y Let son nombres")).toBe("text");
  });
});

describe("actionRequest", () => {
  it("appends the page's address right after the summarize_url prompt", () => {
    expect(actionRequest("summarize_url", " https://a.b/c ")).toBe(
      "Visita y resume en español el contenido de esta página, con sus puntos clave: https://a.b/c",
    );
  });

  it.each([
    "summarize",
    "translate",
    "rewrite",
    "reply",
    "explain",
    "explain_code",
    "find_bugs",
    "document",
    "fix_error",
  ] as const)("puts the copied text after a blank line for %s", (action) => {
    const request = actionRequest(action, "el texto");
    expect(request).toMatch(/:\n\nel texto$/);
  });

  it("offers each kind's actions in the table's order", () => {
    expect(KIND_ACTIONS.url).toEqual(["summarize_url", "open"]);
    expect(KIND_ACTIONS.code).toEqual(["explain_code", "find_bugs", "document"]);
  });
});

describe("shownText", () => {
  it("cuts past 600 characters with an ellipsis and keeps 600 whole", () => {
    expect(shownText("a".repeat(600))).toBe("a".repeat(600));
    expect(shownText("a".repeat(601))).toBe(`${"a".repeat(600)}…`);
  });
});
