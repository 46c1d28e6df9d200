// The records of an agent's life as the box answers them: runs and their step traces, spec
// versions, tests and their results, usage and per-version metrics. Each reader takes what came
// off the wire and gives a record whose fields have their types, whatever was missing.
import { isObject, readSpec, type AgentSpec, type JsonValue } from "../spec";

export interface RunLog {
  ts: string;
  level: string;
  msg: string;
}

export interface NodeRun {
  id: string;
  node_id: string;
  node_type: string;
  status: string;
  duration_ms: number;
  tokens: number;
  error: string;
  input: unknown;
  output: unknown;
  logs: RunLog[];
}

export interface AgentRun {
  id: string;
  agent_id: string;
  agent_name: string;
  status: string;
  trigger: string;
  input_text: string;
  output_text: string;
  error: string;
  started_at: string;
  finished_at: string;
  cancelled_at: string;
  duration_ms: number | null;
  cancel_reason: string;
  parent_run_id: string;
  spec_version: number | null;
  rating: "up" | "down" | null;
  rating_note: string;
  logs: RunLog[];
  /** Only in the detail answer; null in the lists. */
  node_runs: NodeRun[] | null;
  waiting_node: string;
  pending_input: unknown;
}

const text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";
const num = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;
const numOrNull = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function readLogs(value: unknown): RunLog[] {
  return list(value)
    .filter(isObject)
    .map((line) => ({ ts: text(line.ts), level: text(line.level), msg: text(line.msg) }));
}

export function readNodeRun(value: unknown, index = 0): NodeRun {
  const entry = isObject(value) ? value : {};
  return {
    id: text(entry.id) || String(index),
    node_id: text(entry.node_id),
    node_type: text(entry.node_type),
    status: text(entry.status),
    duration_ms: num(entry.duration_ms),
    tokens: num(entry.tokens),
    error: text(entry.error),
    input: entry.input ?? null,
    output: entry.output ?? null,
    logs: readLogs(entry.logs),
  };
}

export function readRun(value: unknown): AgentRun {
  const run = isObject(value) ? value : {};
  return {
    id: text(run.id),
    agent_id: text(run.agent_id),
    agent_name: text(run.agent_name),
    status: text(run.status),
    trigger: text(run.trigger),
    input_text: text(run.input_text),
    output_text: text(run.output_text),
    error: text(run.error),
    started_at: text(run.started_at),
    finished_at: text(run.finished_at),
    cancelled_at: text(run.cancelled_at),
    duration_ms: numOrNull(run.duration_ms),
    cancel_reason: text(run.cancel_reason),
    parent_run_id: text(run.parent_run_id),
    spec_version: numOrNull(run.spec_version),
    rating: run.rating === "up" || run.rating === "down" ? run.rating : null,
    rating_note: text(run.rating_note),
    logs: readLogs(run.logs),
    node_runs: Array.isArray(run.node_runs) ? run.node_runs.map(readNodeRun) : null,
    waiting_node: text(run.waiting_node),
    pending_input: run.pending_input ?? null,
  };
}

/** A list answer ({runs, total} or {runs, count}); a bare list counts as its runs. */
export function readRunList(value: unknown): { runs: AgentRun[]; total: number } {
  const runs = Array.isArray(value) ? value : isObject(value) ? list(value.runs) : [];
  const read = runs.map(readRun);
  const total = isObject(value) ? (numOrNull(value.total) ?? numOrNull(value.count)) : null;
  return { runs: read, total: total ?? read.length };
}

export interface SpecVersion {
  version: number;
  spec: AgentSpec | null;
  /** The spec as it came, for the diffs: every key the box stored. */
  raw: JsonValue;
  created_at: string;
  created_by: string;
}

export function readVersions(value: unknown): SpecVersion[] {
  const entries = Array.isArray(value) ? value : isObject(value) ? list(value.versions) : [];
  return entries.filter(isObject).map((entry) => ({
    version: num(entry.version),
    spec: isObject(entry.spec) ? readSpec(entry.spec) : null,
    raw: (entry.spec ?? null) as JsonValue,
    created_at: text(entry.created_at),
    created_by: text(entry.created_by),
  }));
}

export interface CheckResult {
  target: string;
  check: string;
  expected: unknown;
  passed: boolean;
  reason: string;
  actual: unknown;
  detail: string;
}

export interface TestDetails {
  checks: CheckResult[];
  dry_run_nodes: string[];
  error: string;
}

export interface TestResult {
  name: string;
  passed: boolean;
  details: TestDetails;
  tokens: number;
  duration_ms: number;
  /** Empty for a result that was just run. */
  created_at: string;
}

export interface SpecTest {
  name: string;
  input: unknown;
}

function readDetails(value: unknown, outerNodes?: unknown): TestDetails {
  const details = isObject(value) ? value : {};
  const nodes = Array.isArray(details.dry_run_nodes) ? details.dry_run_nodes : outerNodes;
  return {
    checks: list(details.checks)
      .filter(isObject)
      .map((check) => ({
        target: text(check.target),
        check: text(check.check),
        expected: check.expected,
        passed: check.passed === true,
        reason: text(check.reason),
        actual: check.actual,
        detail: text(check.detail),
      })),
    dry_run_nodes: list(nodes).map(text).filter(Boolean),
    error: text(details.error),
  };
}

export function readTestsListing(value: unknown): { tests: SpecTest[]; runs: TestResult[] } {
  const listing = isObject(value) ? value : {};
  return {
    tests: list(listing.tests)
      .filter(isObject)
      .map((entry) => ({ name: text(entry.name), input: entry.input ?? null }))
      .filter((entry) => entry.name !== ""),
    runs: list(listing.runs)
      .filter(isObject)
      .map((entry) => ({
        name: text(entry.test_name),
        passed: entry.passed === true,
        details: readDetails(entry.details),
        tokens: num(entry.tokens),
        duration_ms: num(entry.duration_ms),
        created_at: text(entry.created_at),
      })),
  };
}

export interface TestRunAnswer {
  results: TestResult[];
  passed: number;
  total: number;
}

export function readTestRun(value: unknown): TestRunAnswer {
  const answer = isObject(value) ? value : {};
  const results = list(answer.results)
    .filter(isObject)
    .map((entry) => ({
      name: text(entry.name),
      passed: entry.passed === true,
      details: readDetails(entry.details, entry.dry_run_nodes),
      tokens: num(entry.tokens),
      duration_ms: num(entry.duration_ms),
      created_at: "",
    }));
  return {
    results,
    passed: numOrNull(answer.passed) ?? results.filter((r) => r.passed).length,
    total: numOrNull(answer.total) ?? results.length,
  };
}

export interface AgentUsage {
  tokens_today: number;
  daily_max_tokens: number | null;
  runs_today: number;
  priority: string;
  window: string;
  approval_timeout_hours: number | null;
  pending_events: number;
  runs_7d: Record<string, number>;
}

export function readUsage(value: unknown): AgentUsage {
  const usage = isObject(value) ? value : {};
  const budget = isObject(usage.budget) ? usage.budget : {};
  const week = isObject(usage.runs_7d) ? usage.runs_7d : {};
  return {
    tokens_today: num(usage.tokens_today),
    daily_max_tokens: numOrNull(budget.daily_max_tokens),
    runs_today: num(usage.runs_today),
    priority: text(usage.priority),
    window: text(usage.window),
    approval_timeout_hours: numOrNull(usage.approval_timeout_hours),
    pending_events: num(usage.pending_events),
    runs_7d: Object.fromEntries(
      Object.entries(week).filter(
        (entry): entry is [string, number] => typeof entry[1] === "number",
      ),
    ),
  };
}

export interface AllUsage {
  tokens_today: number;
  runs_today: number;
  waiting_approval: number;
  paused: boolean;
  features: string[];
}

export function readAllUsage(value: unknown): AllUsage {
  const usage = isObject(value) ? value : {};
  return {
    tokens_today: num(usage.tokens_today),
    runs_today: num(usage.runs_today),
    waiting_approval: num(usage.waiting_approval),
    paused: usage.paused === true,
    features: list(usage.features).map(text).filter(Boolean),
  };
}

export interface VersionMetrics {
  spec_version: number | null;
  runs: number;
  success_pct: number | null;
  rating_up: number;
  rating_down: number;
  rating_up_pct: number | null;
  tokens_avg: number;
  duration_ms_avg: number | null;
  tests_passed: number | null;
  tests_total: number | null;
}

/** The metrics, newest version first; an entry without a version sorts as −1. */
export function readMetrics(value: unknown): VersionMetrics[] {
  const entries = isObject(value) ? list(value.versions) : list(value);
  return entries
    .filter(isObject)
    .map((entry) => ({
      spec_version: numOrNull(entry.spec_version),
      runs: num(entry.runs),
      success_pct: numOrNull(entry.success_pct),
      rating_up: num(entry.rating_up),
      rating_down: num(entry.rating_down),
      rating_up_pct: numOrNull(entry.rating_up_pct),
      tokens_avg: num(entry.tokens_avg),
      duration_ms_avg: numOrNull(entry.duration_ms_avg),
      tests_passed: numOrNull(entry.tests_passed),
      tests_total: numOrNull(entry.tests_total),
    }))
    .sort((a, b) => (b.spec_version ?? -1) - (a.spec_version ?? -1));
}

export interface PromptSuggestion {
  new_prompt: string;
  rationale: string;
  field: string;
  examples_used: number;
}

export function readSuggestion(value: unknown): PromptSuggestion {
  const answer = isObject(value) ? value : {};
  return {
    new_prompt: text(answer.new_prompt),
    rationale: text(answer.rationale),
    field: text(answer.field) || "system_prompt",
    examples_used: num(answer.examples_used),
  };
}
