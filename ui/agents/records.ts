// The agents' catalogue as the box sends it, read from `unknown` once for both designs: templates
// and their parameters, the tables agents fill and their rows, and a proposal from a description.
// Each design reads an agent's card itself; everything here is the same data under either look.
import { readIssues, type ReplyIssue } from "./errors";
import { isObject, readSpec, type AgentSpec, type JsonObject } from "./spec";

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const num = (value: unknown, fallback = 0): number =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
/** The entries of a bare list or of the list under `key`. */
const listOf = (value: unknown, key: string): unknown[] =>
  Array.isArray(value) ? value : isObject(value) ? list(value[key]) : [];
/** An id or a default the box may send as a number. */
const asText = (value: unknown): string =>
  value === null || value === undefined ? "" : typeof value === "string" ? value : String(value);
const columnName = (column: unknown): string =>
  isObject(column) ? text(column.name) : text(column);
const columnNames = (value: unknown): string[] =>
  list(value)
    .map(columnName)
    .filter((name) => name !== "");

export interface TemplateParam {
  name: string;
  label: string;
  type: string;
  required: boolean;
  default: string;
  choices: string[];
}

export interface AgentTemplate {
  id: string;
  name: string;
  description: string;
  params: TemplateParam[];
}

// A choice is a word or a number to pick; anything else cannot be sent back as a parameter.
const choiceText = (value: unknown): string[] =>
  typeof value === "string"
    ? [value]
    : typeof value === "number" && Number.isFinite(value)
      ? [String(value)]
      : [];

/** Templates without an id, and parameters without a name, cannot be filled in, so are left out. */
export const readTemplates = (value: unknown): AgentTemplate[] =>
  listOf(value, "templates")
    .filter(isObject)
    .map((entry) => ({
      id: asText(entry.id),
      name: text(entry.name),
      description: text(entry.description),
      params: list(entry.params)
        .filter(isObject)
        .map((param) => ({
          name: text(param.name),
          label: text(param.label) || text(param.name),
          type: text(param.type) || "string",
          required: param.required === true,
          default: asText(param.default),
          choices: list(param.choices).flatMap(choiceText),
        }))
        .filter((param) => param.name !== ""),
    }))
    .filter((template) => template.id !== "");

export interface AgentTable {
  name: string;
  row_count: number;
  /** The column names, in the box's order. */
  columns: string[];
}

/** A table without a name cannot be opened, so is left out. */
export const readTables = (value: unknown): AgentTable[] =>
  listOf(value, "tables")
    .filter(isObject)
    .map((entry) => ({
      name: text(entry.name),
      row_count: num(entry.row_count),
      columns: columnNames(entry.columns),
    }))
    .filter((table) => table.name !== "");

export interface TableRows {
  columns: string[];
  rows: JsonObject[];
  total: number;
}

export function readRows(value: unknown): TableRows {
  const record = isObject(value) ? value : {};
  const rows = list(record.rows).filter(isObject);
  return { columns: columnNames(record.columns), rows, total: num(record.total, rows.length) };
}

export interface ProposalQuestion {
  text: string;
  yes: string;
  no: string;
}

export interface Proposal {
  spec: AgentSpec;
  name: string;
  issues: ReplyIssue[];
  warnings: ReplyIssue[];
  trigger: { type: string; cron: string; folder: string };
  steps: number;
  outputs: string[];
  needsApproval: boolean;
  retried: boolean;
  /** What the box asks before the agent is made, with the words of its two answers. */
  question: ProposalQuestion | null;
}

function readQuestion(value: unknown): ProposalQuestion | null {
  if (typeof value === "string" && value.trim() !== "") return { text: value, yes: "Sí", no: "No" };
  if (!isObject(value)) return null;
  const said = text(value.text) || text(value.question);
  if (said === "") return null;
  return { text: said, yes: text(value.yes) || "Sí", no: text(value.no) || "No" };
}

// A proposal's issues come as the box's issue records, or as bare texts and `{msg}` entries.
const readProposalIssues = (value: unknown): ReplyIssue[] =>
  list(value).flatMap((entry): ReplyIssue[] => {
    if (typeof entry === "string") return entry === "" ? [] : [{ code: "", message: entry }];
    if (!isObject(entry)) return [];
    return readIssues([entry]).map((issue) => ({
      ...issue,
      message: issue.message || text(entry.msg),
    }));
  });

export function readProposal(value: unknown): Proposal {
  const record = isObject(value) ? value : {};
  const spec = readSpec(isObject(record.spec) ? record.spec : {});
  const proposal = isObject(record.proposal) ? record.proposal : {};
  const trigger = isObject(proposal.trigger) ? proposal.trigger : {};
  return {
    spec,
    name: text(record.name) || text(proposal.name) || text(spec.metadata.name),
    issues: readProposalIssues(record.issues),
    warnings: readIssues(record.warnings),
    trigger: {
      type: text(trigger.type) || spec.trigger?.type || "manual",
      cron: text(trigger.cron),
      folder: text(trigger.folder),
    },
    steps: Array.isArray(proposal.steps)
      ? proposal.steps.length
      : num(proposal.steps, spec.graph.length),
    outputs: list(proposal.outputs).filter((o): o is string => typeof o === "string"),
    needsApproval: proposal.needs_approval === true,
    retried: record.retried === true,
    question: readQuestion(record.question ?? proposal.question),
  };
}
