import { describe, expect, it } from "vitest";
import {
  BASE_PLACEHOLDER,
  KEY_PLACEHOLDER,
  boxBase,
  classicWidgetSnippet,
  pythonSigningExample,
  runSnippets,
  safeApiRoot,
  v3WidgetSnippet,
  webhookAddress,
} from "./snippets";

const HOSTILE = [
  'http://box.example:8080/api/v1" & calc',
  'http://box"&calc.example/api/v1',
  "http://box.example/'$(calc)'/api/v1",
  "http://box.example/%PATH%/api/v1",
  "javascript:alert(1)//api/v1",
  "file:///etc/api/v1",
  "http://user:pw@box.example/api/v1",
];

describe("the box's address in a command", () => {
  it.each([
    ["http://127.0.0.1:8765/api/v1", "http://127.0.0.1:8765"],
    ["https://caja.example/api/v1/", "https://caja.example"],
    ["https://caja.example/sub/api/v1?x=1#y", "https://caja.example/sub"],
    ["http://[::1]:9000/api/v1", "http://[::1]:9000"],
  ])("%j gives the base %j", (root, base) => {
    expect(boxBase(root)).toBe(base);
  });

  it.each(HOSTILE)("%j reaches no snippet", (root) => {
    const base = boxBase(root);
    expect(base).toBeNull();
    const texts = [
      ...runSnippets(base, "a1").map((s) => s.text),
      classicWidgetSnippet(safeApiRoot(root), "x", null) ?? "",
      v3WidgetSnippet(base, "/api/v1/public/agents/x/widget.js") ?? "",
    ].join("\n");
    expect(texts).not.toMatch(/calc|PATH|javascript|etc|pw@/);
    expect(texts).toContain(BASE_PLACEHOLDER);
  });

  it("keeps the labels and never writes a key", () => {
    const snippets = runSnippets("http://127.0.0.1:8765", "resumen");
    expect(snippets.map((s) => s.label)).toEqual([
      "Windows cmd.exe",
      "Windows PowerShell",
      "bash / macOS / Linux",
    ]);
    const [cmd, ps, bash] = snippets.map((s) => s.text);
    const url = "http://127.0.0.1:8765/velmora/v1/agents/resumen/run";
    expect(cmd).toContain(`"${url}"`);
    expect(cmd).toContain(`Bearer ${KEY_PLACEHOLDER}`);
    expect(cmd).toContain('-d "{\\"input_text\\":\\"hola\\"}"');
    expect(ps).toContain(`-Uri '${url}'`);
    expect(ps).toContain("ConvertTo-Json -Depth 6");
    expect(bash).toContain(`'${url}'`);
    expect(bash).toContain('"Authorization: Bearer $VELMORA_KEY"');
  });

  it("encodes the agent's id in the run address", () => {
    const [, , bash] = runSnippets("http://b.example", "a b/c").map((s) => s.text);
    expect(bash).toContain("'http://b.example/velmora/v1/agents/a%20b%2Fc/run'");
  });
});

describe("the webhook's address", () => {
  it.each([
    [{ path: "/velmora/v1/hooks/abc", url: null }, "http://b.example/velmora/v1/hooks/abc"],
    [{ path: "/x", url: "https://pub.example/hooks/abc" }, "https://pub.example/hooks/abc"],
    [
      { path: "/velmora/v1/hooks/a", url: "javascript:alert(1)" },
      "http://b.example/velmora/v1/hooks/a",
    ],
    [{ path: '/hooks/a" & calc', url: null }, null],
    [{ path: "//evil.example/x", url: null }, null],
  ])("%j is %j", (hook, address) => {
    expect(webhookAddress("http://b.example", hook)).toBe(address);
  });

  it("goes into the Python example as a string, with the placeholder secret", () => {
    const python = pythonSigningExample("http://b.example/velmora/v1/hooks/abc");
    expect(python).toContain('    "http://b.example/velmora/v1/hooks/abc",');
    expect(python).toContain('SECRETO = "whsec_…"');
    expect(python).toContain('t.encode("utf-8") + b"." + cuerpo');
  });
});

describe("the widget snippets", () => {
  it("escape every attribute value", () => {
    expect(classicWidgetSnippet("http://b.example/api/v1", 'x"><img', 'k"&<')).toBe(
      '<script src="http://b.example/api/v1/public/agents/x%22%3E%3Cimg/widget.js" ' +
        'data-agent="x&quot;&gt;&lt;img" data-key="k&quot;&amp;&lt;"></script>',
    );
  });

  it("use TU_LLAVE until a key was made here", () => {
    expect(classicWidgetSnippet("http://b.example/api/v1", "tienda", null)).toContain(
      'data-key="TU_LLAVE"',
    );
  });

  it.each([
    [
      "/api/v1/public/agents/t/widget.js",
      '<script src="http://b.example/api/v1/public/agents/t/widget.js" async></script>',
    ],
    ["//evil.example/w.js", null],
    ["javascript:alert(1)", null],
    ['/w.js" onload="x', null],
  ])("v3 widget path %j gives %j", (path, snippet) => {
    expect(v3WidgetSnippet("http://b.example", path)).toBe(snippet);
  });
});
