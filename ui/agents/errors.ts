// The failure text of an agents request. Both agents request functions read the box's refusals
// through this one function; each passes its own options.
import { isObject } from "./spec";

export interface ReplyIssue {
  code: string;
  node?: string;
  message: string;
}

export interface ReplyErrorOptions {
  /** Whether the messages of `detail.issues`, joined by " · ", come before `detail.message`. */
  joinIssues?: boolean;
  /** Whether `detail.message` of an object `detail` counts as the text. */
  objectMessage: boolean;
  /** The text when the reply says nothing readable. */
  fallback(status: number): string;
}

export const AGENTS_REQUEST_ERRORS: ReplyErrorOptions = {
  objectMessage: true,
  fallback: (status) => `HTTP ${status}`,
};

/** The v3 pages' rule: the issues' messages first, and the bare status number at the end. */
export const AGENTS_FETCH_ERRORS: ReplyErrorOptions = {
  joinIssues: true,
  objectMessage: true,
  fallback: (status) => String(status),
};

function readIssue(value: unknown): ReplyIssue | null {
  if (!isObject(value)) return null;
  const issue: ReplyIssue = {
    code: typeof value.code === "string" ? value.code : "",
    message: typeof value.message === "string" ? value.message : "",
  };
  if (typeof value.node === "string" && value.node !== "") issue.node = value.node;
  return issue;
}

/** Reads a list of issues as the box sends them; anything that is not one is skipped. */
export function readIssues(value: unknown): ReplyIssue[] {
  return Array.isArray(value)
    ? value.map(readIssue).filter((i): i is ReplyIssue => i !== null)
    : [];
}

/** The message and the issues of a refused reply's body. */
export function replyError(
  body: unknown,
  status: number,
  options: ReplyErrorOptions,
): { message: string; issues: ReplyIssue[] } {
  const detail = isObject(body) ? body.detail : undefined;
  if (typeof detail === "string" && detail !== "") return { message: detail, issues: [] };
  if (isObject(detail)) {
    const issues = readIssues(detail.issues);
    const joined = issues
      .map((issue) => issue.message)
      .filter((message) => message !== "")
      .join(" · ");
    if (options.joinIssues && joined !== "") return { message: joined, issues };
    if (options.objectMessage && typeof detail.message === "string" && detail.message !== "")
      return { message: detail.message, issues };
    return { message: options.fallback(status), issues };
  }
  return { message: options.fallback(status), issues: [] };
}
