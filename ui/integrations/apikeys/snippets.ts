// How another program reaches the box's API: the address it calls and the ready-to-paste examples
// for cmd, PowerShell, bash, Python and an MCP client. Addresses come from the box or the stored
// settings, and the examples are pasted into shells, so an address goes in only when it is a plain
// http(s) URL rebuilt from its parts; anything else leaves the placeholder. The key itself never
// appears: only its placeholder.

/** The examples' stand-in for the key: the box's keys all begin with this. */
export const KEY_PREFIX = "vlm_";
export const KEY_PLACEHOLDER = `${KEY_PREFIX}…`;
/** Where the box's address goes when none can be used: port 8080 of its mesh address. */
export const BASE_PLACEHOLDER = "http://<ip-de-malla>:8080";

const HOST = /^(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)*$/i;
const IPV6 = /^\[[0-9a-f:.]+\]$/i;
const PATH = /^[A-Za-z0-9._~/-]*$/;

/**
 * The URL rebuilt as scheme, host, port and path when it is an http(s) address of that plain form
 * (no credentials, query or fragment, and nothing a shell would read); null otherwise.
 */
export function plainHttpUrl(value: string | null | undefined): string | null {
  if (typeof value !== "string" || value.trim() === "") return null;
  let url: URL;
  try {
    url = new URL(value.trim());
  } catch {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (url.username || url.password || url.search || url.hash) return null;
  if (!HOST.test(url.hostname) && !IPV6.test(url.hostname)) return null;
  if (!PATH.test(url.pathname)) return null;
  const port = url.port ? `:${url.port}` : "";
  return `${url.protocol}//${url.hostname}${port}${url.pathname.replace(/\/+$/, "")}`;
}

const strip = (value: string, end: string) =>
  value.replace(/\/+$/, "").endsWith(end)
    ? value.replace(/\/+$/, "").slice(0, -end.length)
    : value.replace(/\/+$/, "");

/**
 * The address other programs call: the API root without "/api/v1"; when that leaves no address,
 * the mesh hint without "/velmora/v1"; else the page's own origin. Null when the one chosen is not
 * a plain http(s) URL.
 */
export function connectionBase(
  apiRoot: string,
  meshHint: string | null | undefined,
  origin: string,
): string | null {
  const fromRoot = strip(apiRoot.trim(), "/api/v1");
  if (fromRoot !== "") return plainHttpUrl(fromRoot);
  const fromHint = strip((meshHint ?? "").trim(), "/velmora/v1");
  if (fromHint !== "") return plainHttpUrl(fromHint);
  return plainHttpUrl(origin);
}

/** The API's own address for a base, the placeholder's when there is none. */
export const velmoraApi = (base: string | null) => `${base ?? BASE_PLACEHOLDER}/velmora/v1`;

// ---- quoting ------------------------------------------------------------------------------------

/** bash: one single-quoted word. */
export const bashQuote = (text: string) => `'${text.replace(/'/g, `'\\''`)}'`;
/** PowerShell: one single-quoted string. */
export const psQuote = (text: string) => `'${text.replace(/'/g, "''")}'`;
/** cmd.exe: one double-quoted argument, inner quotes escaped for curl's own parser. */
export const cmdQuote = (text: string) => `"${text.replace(/"/g, '\\"')}"`;
/** Python: a double-quoted string literal. */
export const pyQuote = (text: string) => JSON.stringify(text);

// ---- the examples -------------------------------------------------------------------------------

export type SnippetId = "cmd" | "ps" | "bash" | "py" | "mcp";
export type SnippetLanguage = "cmd" | "ps" | "bash" | "py";

export interface Snippet {
  id: SnippetId;
  title: string;
  language: SnippetLanguage;
  code: string;
}

export const QUESTION = "¿qué tengo mañana?";
const BODY = JSON.stringify({ input: QUESTION });

/** The classic form of the MCP title differs from the v3 one in its parenthesis. */
const TITLES: Record<"classic" | "v3", Record<SnippetId, string>> = {
  classic: {
    cmd: "Windows cmd.exe — hablar con la IA",
    ps: "Windows PowerShell — hablar con la IA (cuerpo en UTF-8)",
    bash: "bash / macOS / Linux — hablar con la IA",
    py: "Python — SDK openai apuntando a la caja",
    mcp: "Claude Code — servidor MCP (cualquier llave que converse o use tus cosas), cualquier terminal",
  },
  v3: {
    cmd: "Windows cmd.exe — hablar con la IA",
    ps: "Windows PowerShell — hablar con la IA (cuerpo en UTF-8)",
    bash: "bash / macOS / Linux — hablar con la IA",
    py: "Python — SDK openai apuntando a la caja",
    mcp: "Claude Code — servidor MCP (sirve cualquier llave que converse o use tus cosas), cualquier terminal",
  },
};

/**
 * The five examples for a base (null: the placeholder's). "line" gives each on one line, as the
 * classic panel shows them; "lines" breaks the long ones with each shell's continuation.
 */
export function buildSnippets(
  base: string | null,
  form: "line" | "lines",
  design: "classic" | "v3" = form === "line" ? "classic" : "v3",
): Snippet[] {
  const api = velmoraApi(base);
  const messages = `${api}/messages`;
  const key = KEY_PLACEHOLDER;
  const many = form === "lines";
  const join = (parts: string[], continuation: string) =>
    many ? parts.join(`${continuation}\n  `) : parts.join(" ");
  const titles = TITLES[design];
  const cmd = join(
    [
      `curl -X POST ${cmdQuote(messages)}`,
      `-H ${cmdQuote(`Authorization: Bearer ${key}`)}`,
      `-H ${cmdQuote("Content-Type: application/json")}`,
      `-d ${cmdQuote(BODY)}`,
    ],
    " ^",
  );
  const psLines = [
    `$body = [System.Text.Encoding]::UTF8.GetBytes(${psQuote(BODY)})`,
    `Invoke-RestMethod -Method Post -Uri ${psQuote(messages)} -Headers @{ Authorization = ${psQuote(`Bearer ${key}`)} } -ContentType ${psQuote("application/json; charset=utf-8")} -Body $body | ConvertTo-Json -Depth 6`,
  ];
  const bash = join(
    [
      `curl -sS -X POST ${bashQuote(messages)}`,
      `-H "Authorization: Bearer $VELMORA_KEY"`,
      `-H ${bashQuote("Content-Type: application/json")}`,
      `-d ${bashQuote(BODY)}`,
    ],
    " \\",
  );
  const pyLines = [
    "from openai import OpenAI",
    `client = OpenAI(base_url=${pyQuote(api)}, api_key=${pyQuote(key)})`,
    `answer = client.chat.completions.create(model="velmora", messages=[{"role": "user", "content": ${pyQuote(QUESTION)}}])`,
    "print(answer.choices[0].message.content)",
  ];
  const mcp = `claude mcp add --transport http velmora ${bashQuote(`${api}/mcp`)} --header ${bashQuote(`Authorization: Bearer ${key}`)}`;
  return [
    { id: "cmd", title: titles.cmd, language: "cmd", code: cmd },
    { id: "ps", title: titles.ps, language: "ps", code: psLines.join(many ? "\n" : "; ") },
    { id: "bash", title: titles.bash, language: "bash", code: bash },
    { id: "py", title: titles.py, language: "py", code: pyLines.join(many ? "\n" : "; ") },
    { id: "mcp", title: titles.mcp, language: "bash", code: mcp },
  ];
}

/** A tab's label: the title before " — ", without "Windows " and " / macOS / Linux". */
export function snippetTab(title: string): string {
  const head = title.split(" — ")[0] ?? title;
  const label = head.replace(/^Windows /, "").replace(" / macOS / Linux", "");
  return label === "Claude Code" ? "Claude Code (MCP)" : label;
}

// ---- colouring ----------------------------------------------------------------------------------

export type TokenKind =
  "str" | "key" | "url" | "cmd" | "flag" | "var" | "num" | "op" | "kw" | "fn" | "type" | "plain";

export interface Token {
  kind: TokenKind;
  text: string;
}

const COMMANDS = new Set([
  "curl",
  "claude",
  "Invoke-RestMethod",
  "ConvertTo-Json",
  "python",
  "print",
]);
const KEYWORDS = new Set(["from", "import", "mcp", "add"]);
const TYPES = new Set(["OpenAI", "System.Text.Encoding"]);

// One rule list for every language: strings first (so a URL or the key inside one is still one
// string token unless it is the whole string), then the rest by shape.
const RULES: [TokenKind, RegExp][] = [
  ["str", /^"(?:[^"\\]|\\.)*"|^'(?:[^'\\]|\\.)*'/],
  ["url", /^https?:\/\/[^\s"']+/],
  ["var", /^\$[A-Za-z_][A-Za-z0-9_]*/],
  ["flag", /^--?[A-Za-z][A-Za-z-]*/],
  ["num", /^\d+(?:\.\d+)?/],
  ["type", /^\[[A-Za-z.]+\]/],
  ["op", /^(?:::|[|=^\\;@{}()[\],.:])/],
  ["plain", /^[A-Za-z_][A-Za-z0-9_.-]*/],
  ["plain", /^\s+/],
  ["plain", /^./s],
];

/** The code cut into coloured pieces; joined together they give the code back unchanged. */
export function tokenize(code: string): Token[] {
  const tokens: Token[] = [];
  let rest = code;
  while (rest.length > 0) {
    for (const [kind, rule] of RULES) {
      const found = rule.exec(rest);
      if (!found) continue;
      const piece = found[0];
      rest = rest.slice(piece.length);
      if (kind === "str" && piece.includes(KEY_PLACEHOLDER)) {
        // The key's stand-in shows on its own inside the string that holds it.
        const [before, after] = [
          piece.slice(0, piece.indexOf(KEY_PLACEHOLDER)),
          piece.slice(piece.indexOf(KEY_PLACEHOLDER) + KEY_PLACEHOLDER.length),
        ];
        tokens.push({ kind: "str", text: before }, { kind: "key", text: KEY_PLACEHOLDER });
        tokens.push({ kind: "str", text: after });
        break;
      }
      let as: TokenKind = kind;
      if (kind === "plain" && COMMANDS.has(piece)) as = "cmd";
      else if (kind === "plain" && KEYWORDS.has(piece)) as = "kw";
      else if (kind === "plain" && TYPES.has(piece)) as = "type";
      else if (kind === "plain" && rest.startsWith("(")) as = "fn";
      tokens.push({ kind: as, text: piece });
      break;
    }
  }
  // Neighbouring plain pieces read as one.
  return tokens.reduce<Token[]>((out, token) => {
    const last = out[out.length - 1];
    if (token.text === "") return out;
    if (last && last.kind === "plain" && token.kind === "plain") last.text += token.text;
    else out.push({ ...token });
    return out;
  }, []);
}
