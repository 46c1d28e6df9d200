import { describe, expect, it } from "vitest";
import {
  BASE_PLACEHOLDER,
  buildSnippets,
  connectionBase,
  KEY_PLACEHOLDER,
  plainHttpUrl,
  snippetTab,
  tokenize,
} from "./snippets";

const ORIGIN = "http://127.0.0.1:5173";

describe("the connection base", () => {
  it.each([
    ["the API root without /api/v1", "https://box.example/api/v1", null, "https://box.example"],
    ["a root with a trailing slash", "https://box.example/api/v1/", null, "https://box.example"],
    [
      "a relative root falls to the mesh hint",
      "/api/v1",
      "http://100.64.0.5:8080/velmora/v1",
      "http://100.64.0.5:8080",
    ],
    ["neither gives the page origin", "/api/v1", null, ORIGIN],
    ["a hostile root is not used", 'http://a"b.com/api/v1', null, null],
    ["a hostile hint is not used", "/api/v1", "http://x.com/a'&calc/velmora/v1", null],
  ])("%s", (_name, root, hint, expected) => {
    expect(connectionBase(root, hint, ORIGIN)).toBe(expected);
  });

  it.each([
    ["https://box.example:8443/x/", "https://box.example:8443/x"],
    ["http://[fd00::1]:8080", "http://[fd00::1]:8080"],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["http://user:pw@box.example", null],
    ["http://box.example/?q=1", null],
    ['https://box.example/" & calc', null],
    ["https://box.example/$(id)", null],
    ["http://a&calc", null],
    ["", null],
  ])("plainHttpUrl(%j)", (value, expected) => {
    expect(plainHttpUrl(value)).toBe(expected);
  });
});

describe("the examples", () => {
  it("call the base's API with the key's placeholder, never a hostile address", () => {
    for (const form of ["line", "lines"] as const) {
      const snippets = buildSnippets("https://box.example", form);
      expect(snippets.map((s) => s.id)).toEqual(["cmd", "ps", "bash", "py", "mcp"]);
      for (const { id, code } of snippets) {
        expect(code).toContain(id === "bash" ? "$VELMORA_KEY" : KEY_PLACEHOLDER);
        expect(code).toContain(
          id === "mcp" ? "https://box.example/velmora/v1/mcp" : "https://box.example/velmora/v1",
        );
      }
      const base = connectionBase('http://x.example/"& calc', null, ORIGIN);
      for (const { code } of buildSnippets(base, form)) {
        expect(code).not.toMatch(/calc|x\.example/);
        expect(code).toContain(BASE_PLACEHOLDER);
      }
    }
  });

  it("keeps the classic examples on one line each and numbers the v3 ones by line", () => {
    expect(buildSnippets(null, "line").every((s) => !s.code.includes("\n"))).toBe(true);
    const lines = buildSnippets(null, "lines").map((s) => [s.id, s.code.split("\n").length]);
    expect(lines).toEqual([
      ["cmd", 4],
      ["ps", 2],
      ["bash", 4],
      ["py", 4],
      ["mcp", 1],
    ]);
  });

  it("quotes the body for each shell", () => {
    const [cmd, ps, bash] = buildSnippets("http://box.example", "line");
    expect(cmd?.code).toContain('-d "{\\"input\\":\\"¿qué tengo mañana?\\"}"');
    expect(ps?.code).toContain(`GetBytes('{"input":"¿qué tengo mañana?"}')`);
    expect(bash?.code).toContain(`-d '{"input":"¿qué tengo mañana?"}'`);
  });

  it.each([
    ["Windows cmd.exe — hablar con la IA", "cmd.exe"],
    ["Windows PowerShell — hablar con la IA (cuerpo en UTF-8)", "PowerShell"],
    ["bash / macOS / Linux — hablar con la IA", "bash"],
    ["Python — SDK openai apuntando a la caja", "Python"],
    [
      "Claude Code — servidor MCP (sirve cualquier llave que converse o use tus cosas), cualquier terminal",
      "Claude Code (MCP)",
    ],
  ])("the tab of %j is %j", (title, tab) => {
    expect(snippetTab(title)).toBe(tab);
  });

  it("colours without losing a character, the key's stand-in on its own", () => {
    for (const { code } of buildSnippets("https://box.example", "lines")) {
      const tokens = tokenize(code);
      expect(tokens.map((t) => t.text).join("")).toBe(code);
    }
    const py = buildSnippets("https://box.example", "lines")[3]?.code ?? "";
    const kinds = tokenize(py);
    expect(kinds.filter((t) => t.kind === "key").map((t) => t.text)).toEqual([KEY_PLACEHOLDER]);
    expect(kinds.find((t) => t.text === "OpenAI")?.kind).toBe("type");
    expect(kinds.find((t) => t.text === "from")?.kind).toBe("kw");
    const bash = tokenize(buildSnippets("https://box.example", "lines")[2]?.code ?? "");
    expect(bash.find((t) => t.text === "curl")?.kind).toBe("cmd");
    expect(bash.find((t) => t.text === "-X")?.kind).toBe("flag");
  });
});
