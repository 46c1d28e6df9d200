// The text the user copies to start an agent from another program or to place its chat on a web
// site. Box addresses reach a command only after they parse as http(s), are rebuilt from their
// parts and hold nothing a shell or an HTML attribute could read as syntax; anything else leaves
// the placeholder. Keys and secrets are never written out: only their prefix and an ellipsis.
import { getApiBase } from "../../shell/client";

/** The box's API keys and webhook secrets begin with these. */
export const API_KEY_PREFIX = "vel_";
export const WEBHOOK_SECRET_PREFIX = "whsec_";
export const KEY_PLACEHOLDER = `${API_KEY_PREFIX}…`;
export const SECRET_PLACEHOLDER = `${WEBHOOK_SECRET_PREFIX}…`;
/** Where the box's address goes when the one in hand is not fit for a command. */
export const BASE_PLACEHOLDER = "http://TU_CAJA";

// After rebuilding, only these characters may stand in an address a command holds.
// No "%" either: cmd expands "%name%" even between quotes.
const SAFE_ADDRESS = /^https?:\/\/[A-Za-z0-9.\-[\]:]+(\/[A-Za-z0-9._~\-/]*)?$/;
const SAFE_PATH = /^\/[A-Za-z0-9._~\-/]*$/;

/** An http(s) address rebuilt from its scheme, host and path (no query, no fragment), or null. */
export function safeAddress(value: string): string | null {
  let url: URL;
  try {
    url = new URL(value.trim());
  } catch {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (url.username !== "" || url.password !== "") return null;
  const rebuilt = `${url.protocol}//${url.host}${url.pathname.replace(/\/+$/, "")}`;
  return SAFE_ADDRESS.test(rebuilt) ? rebuilt : null;
}

/** The box's base address: the API root without its "/api/v1", when it is fit for a command. */
export function boxBase(apiRoot: string = getApiBase()): string | null {
  return safeAddress(apiRoot)?.replace(/\/api\/v1$/, "") ?? null;
}

/** The API root as a snippet may hold it, without its trailing "/". */
export const safeApiRoot = (apiRoot: string = getApiBase()): string | null =>
  safeAddress(apiRoot.replace(/\/+$/, ""));

export const runAddress = (base: string | null, agentId: string) =>
  `${base ?? BASE_PLACEHOLDER}/velmora/v1/agents/${encodeURIComponent(agentId)}/run`;

/** A box path joined to the base, when both are fit for a command; else null. */
export function boxAddress(base: string | null, path: string): string | null {
  if (base === null || !SAFE_PATH.test(path) || path.startsWith("//")) return null;
  return safeAddress(base + path);
}

/** The webhook's address: its own full URL when fit, else the base and its path. */
export function webhookAddress(
  base: string | null,
  hook: { path: string; url: string | null },
): string | null {
  const own = hook.url === null ? null : safeAddress(hook.url);
  return own ?? boxAddress(base, hook.path);
}

const bashQuote = (value: string) => `'${value.replace(/'/g, `'\\''`)}'`;
const powershellQuote = (value: string) => `'${value.replace(/'/g, "''")}'`;
// A safe address holds no double quote, so cmd's quotes need no escape inside.
const cmdQuote = (value: string) => `"${value.replace(/"/g, "")}"`;

export interface Snippet {
  label: string;
  text: string;
}

/** The three commands that start the agent with an API key of the box. */
export function runSnippets(base: string | null, agentId: string): Snippet[] {
  const url = runAddress(base, agentId);
  return [
    {
      label: "Windows cmd.exe",
      text:
        `curl -X POST ${cmdQuote(url)} -H "Authorization: Bearer ${KEY_PLACEHOLDER}" ` +
        `-H "Content-Type: application/json" -d "{\\"input_text\\":\\"hola\\"}"`,
    },
    {
      label: "Windows PowerShell",
      text: [
        `$body = [System.Text.Encoding]::UTF8.GetBytes('{"input_text":"hola"}')`,
        `Invoke-RestMethod -Method Post -Uri ${powershellQuote(url)} ` +
          `-Headers @{ Authorization = 'Bearer ${KEY_PLACEHOLDER}' } ` +
          `-ContentType 'application/json; charset=utf-8' -Body $body | ConvertTo-Json -Depth 6`,
      ].join("\n"),
    },
    {
      label: "bash / macOS / Linux",
      text: [
        `curl -X POST ${bashQuote(url)} \\`,
        `  -H "Authorization: Bearer $VELMORA_KEY" \\`,
        `  -H 'Content-Type: application/json' \\`,
        `  -d '{"input_text":"hola"}'`,
      ].join("\n"),
    },
  ];
}

export const PYTHON_LABEL = "Ejemplo (Python) — cómo firmar cada POST";

/** Python that signs one POST to the webhook as the box checks it. */
export function pythonSigningExample(hookUrl: string | null): string {
  const address = JSON.stringify(hookUrl ?? `${BASE_PLACEHOLDER}/velmora/v1/hooks/…`);
  return [
    "import hashlib",
    "import hmac",
    "import json",
    "import time",
    "",
    "import httpx",
    "",
    `SECRETO = "${SECRET_PLACEHOLDER}"`,
    'cuerpo = json.dumps({"evento": "nuevo_pedido", "id": 42}).encode("utf-8")',
    "t = str(int(time.time()))",
    'firma = hmac.new(SECRETO.encode("utf-8"), t.encode("utf-8") + b"." + cuerpo, hashlib.sha256).hexdigest()',
    "httpx.post(",
    `    ${address},`,
    "    content=cuerpo,",
    '    headers={"Content-Type": "application/json", "X-Velmora-Signature": f"t={t},v1={firma}"},',
    ")",
  ].join("\n");
}

/** The text of a value inside a double-quoted HTML attribute. */
export const htmlAttribute = (value: string) =>
  value
    .replace(/&/g, "&amp;")
    .replace(/"/g, "&quot;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/'/g, "&#39;");

/** The classic widget: the key just made, else "TU_LLAVE"; null when the API root is not fit. */
export function classicWidgetSnippet(
  apiRoot: string | null,
  slug: string,
  key: string | null,
): string | null {
  if (apiRoot === null) return null;
  const src = `${apiRoot}/public/agents/${encodeURIComponent(slug)}/widget.js`;
  return (
    `<script src="${htmlAttribute(src)}" data-agent="${htmlAttribute(slug)}" ` +
    `data-key="${htmlAttribute(key ?? "TU_LLAVE")}"></script>`
  );
}

/** The v3 widget, only when its address is a sound http(s) URL. */
export function v3WidgetSnippet(base: string | null, widgetPath: string): string | null {
  const src = boxAddress(base, widgetPath);
  return src === null ? null : `<script src="${htmlAttribute(src)}" async></script>`;
}
