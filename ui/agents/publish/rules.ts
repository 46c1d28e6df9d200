// The checks and derivations of the publication form, the connector names, the tools' effect labels
// and policies, and the secret names: plain functions the tabs call and the tests read in tables.
import type { NodeType } from "../kinds";
import type { AgentPublication, McpServer, ToolPolicy } from "./records";

export const SLUG_TEXT =
  "Minúsculas, dígitos y guiones; de 3 a 41 caracteres; empieza por letra o dígito.";
export const RATE_TEXT = "Entre 1 y 600 mensajes por minuto.";
export const DAILY_TEXT = "Entre 1 y 100000 mensajes por día.";
export const originText = (origin: string) =>
  `Origen inválido: ${origin}. Usa https://dominio[:puerto] o * (cualquiera).`;

const SLUG = /^[a-z0-9][a-z0-9-]{2,40}$/;
// Ports up to 99999 pass here on purpose: the box checks the range.
const ORIGIN = /^https?:\/\/[A-Za-z0-9.-]+(:\d{1,5})?$/;

export interface PublicationForm {
  slug: string;
  origins: string;
  tools: string[];
  rate: string;
  daily: string;
}

export interface PublicationFields {
  slug: string;
  allowed_origins: string[];
  allowed_tools: string[];
  rate_per_minute: number;
  daily_max_messages: number;
}

export type FormErrors = Partial<Record<"slug" | "origins" | "rate" | "daily", string>>;

export type FormCheck = { ok: true; fields: PublicationFields } | { ok: false; errors: FormErrors };

/** The origins typed one a line or separated by commas: trimmed, without a trailing "/", once each. */
export function splitOrigins(textValue: string): string[] {
  const seen = new Set<string>();
  for (const piece of textValue.split(/[\n,]/)) {
    const origin = piece.trim().replace(/\/+$/, "");
    if (origin !== "") seen.add(origin);
  }
  return [...seen];
}

function integerIn(value: string, low: number, high: number): number | null {
  const trimmed = value.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return n >= low && n <= high ? n : null;
}

/** Every error of the form at once, or the fields to send. */
export function checkPublicationForm(form: PublicationForm): FormCheck {
  const errors: FormErrors = {};
  const slug = form.slug.trim();
  if (!SLUG.test(slug)) errors.slug = SLUG_TEXT;
  const origins = splitOrigins(form.origins);
  const wrong = origins.find((o) => o !== "*" && !ORIGIN.test(o));
  if (wrong !== undefined) errors.origins = originText(wrong);
  const rate = integerIn(form.rate, 1, 600);
  if (rate === null) errors.rate = RATE_TEXT;
  const daily = integerIn(form.daily, 1, 100000);
  if (daily === null) errors.daily = DAILY_TEXT;
  if (Object.keys(errors).length > 0 || rate === null || daily === null)
    return { ok: false, errors };
  return {
    ok: true,
    fields: {
      slug,
      allowed_origins: origins,
      allowed_tools: form.tools,
      rate_per_minute: rate,
      daily_max_messages: daily,
    },
  };
}

const withoutAccents = (value: string) => value.normalize("NFD").replace(/[\u0300-\u036f]/g, "");

/** The public name offered for an agent that is not published yet. */
export function proposeSlug(agentName: string): string {
  const base = withoutAccents(agentName.toLowerCase())
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
  if (base.length < 3) return `${base}-bot`.replace(/^-+/, "");
  return base.slice(0, 41);
}

/** The form of a new publication, or of an existing one being edited. */
export function publicationForm(
  agentName: string,
  publication?: AgentPublication,
): PublicationForm {
  if (!publication)
    return { slug: proposeSlug(agentName), origins: "", tools: [], rate: "20", daily: "500" };
  return {
    slug: publication.slug,
    origins: publication.allowed_origins.join("\n"),
    tools: publication.allowed_tools,
    rate: String(publication.rate_per_minute),
    daily: String(publication.daily_max_messages),
  };
}

/** The tools a visitor's chat may be offered: the box's list, else the catalogue's public tools. */
export function publishableTools(
  publication: Pick<AgentPublication, "publishable_tools"> | null,
  nodeTypes: NodeType[],
): string[] {
  if (publication?.publishable_tools) return publication.publishable_tools;
  return nodeTypes
    .filter((t) => t.public && t.name.startsWith("tool."))
    .map((t) => t.name.slice("tool.".length));
}

/** The message of a refused request, with the box's issues after it. */
export function failureLine(message: string, issues: { message: string }[]): string {
  const said = issues.map((i) => i.message).filter((m) => m !== "");
  return said.length > 0 ? `${message}: ${said.join("; ")}` : message;
}

export const CONNECTOR_NAME_TEXT =
  "Nombre: minúsculas, dígitos y guiones bajos, de 2 a 32, empieza por letra.";
export const isConnectorName = (name: string) => /^[a-z][a-z0-9_]{1,31}$/.test(name);

/** The connector name the v3 form derives from what the user typed. */
export function connectorNameFrom(typed: string): string {
  let name = withoutAccents(typed.toLowerCase())
    .replace(/[^a-z0-9]+/g, "_")
    .replace(/^_+|_+$/g, "");
  if (/^[0-9]/.test(name)) name = `c${name}`;
  return name.slice(0, 32);
}

export const isHttpAddress = (url: string) => /^https?:\/\//i.test(url.trim());

export type ToolEffect = "read" | "write" | "out";

export const EFFECT_LABEL: Record<ToolEffect, string> = {
  read: "Solo lee",
  write: "Escribe en tu casa",
  out: "Sale de tu casa",
};

export const toolEffect = (policy: ToolPolicy): ToolEffect =>
  policy.effect ? "out" : policy.writes ? "write" : "read";

/** What one click on a tool's effect label changes: read → write → out → read. */
export function nextEffectChange(policy: ToolPolicy): Partial<ToolPolicy> {
  switch (toolEffect(policy)) {
    case "read":
      return { writes: true };
    case "write":
      return { effect: true, writes: true };
    case "out":
      return { effect: false, writes: false };
  }
}

/** A tool without the flag asks before use. */
export const asksApproval = (policy: ToolPolicy) => policy.approval !== false;

/** The whole policy to send: every tool as it stands, the changed one merged. */
export function mergedToolPolicy(
  server: McpServer,
  tool: string,
  change: Partial<ToolPolicy>,
): Record<string, ToolPolicy> {
  const whole: Record<string, ToolPolicy> = {};
  for (const [name, policy] of Object.entries(server.tool_policy)) whole[name] = { ...policy };
  whole[tool] = { ...(whole[tool] ?? { effect: false, taint_source: false, writes: false }) };
  for (const [flag, on] of Object.entries(change)) if (on !== undefined) whole[tool][flag] = on;
  return whole;
}

/** True when some tool of the connector has any of the three flags off. */
export const policyRelaxed = (server: McpServer) =>
  Object.values(server.tool_policy).some((p) => !p.effect || !p.taint_source || !p.writes);

export const SECRET_PRESETS: readonly { kind: string; name: string }[] = [
  { kind: "Stripe", name: "STRIPE_SECRET_KEY" },
  { kind: "GitHub", name: "GITHUB_TOKEN" },
  { kind: "OpenAI", name: "OPENAI_API_KEY" },
  { kind: "Anthropic", name: "ANTHROPIC_API_KEY" },
  { kind: "Google Cloud", name: "GOOGLE_APPLICATION_CREDENTIALS" },
  { kind: "AWS", name: "AWS_SECRET_ACCESS_KEY" },
  { kind: "Otra", name: "" },
];

export const secretNameTyped = (typed: string) => typed.toUpperCase();
export const canSaveSecret = (name: string, value: string) =>
  /^[A-Z][A-Z0-9_]{1,63}$/.test(name) && value !== "";

/** "1 herramienta", "3 herramientas". */
export const counted = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
