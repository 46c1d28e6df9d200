// The box calls of the user's cloud files that the studio and the file cards make. Each gives its
// answer or throws, so a caller that fails changes nothing of its own state. Bytes are read
// as they come; the JSON calls go through the box exchange.
import { apiFetch, apiUrl, boxExchange, type BoxReply } from "../../shell/client";

/** One stored version of a document, as the box lists it (newest first). */
export interface DocumentVersion {
  version: number;
  change_summary: string;
  created_at: string;
  /** In bytes. */
  size: number;
}

export class UserFilesError extends Error {
  constructor(
    readonly status: number,
    message = `HTTP ${status}`,
  ) {
    super(message);
  }
}

const pathQuery = (path: string, call: string) =>
  `${call}?${new URLSearchParams({ path }).toString()}`;
const withPath = (path: string, call: string) => apiUrl(pathQuery(path, call));

async function ok(response: Response): Promise<Response> {
  if (!response.ok) throw new UserFilesError(response.status);
  return response;
}

/** The reply's value; any failure thrown, a lost box as status 0. */
function answered<T>(reply: BoxReply<T>): T {
  if (!reply.ok) throw new UserFilesError(reply.status);
  return reply.value;
}

/** The file's text as the box gives it: the body itself. */
export async function fetchFileText(path: string): Promise<string> {
  return answered(
    await boxExchange<string>(pathQuery(path, "user-files/preview"), { answer: "text" }),
  );
}

/** The stored versions; an answer that holds no list gives none. */
export async function fetchVersions(path: string): Promise<DocumentVersion[]> {
  const reply = await boxExchange(pathQuery(path, "user-files/versions"));
  // A list the box answered but nobody can read is no versions, as an answer without one.
  if (!reply.ok && reply.kind !== "unreadable") throw new UserFilesError(reply.status);
  const body = (reply.ok ? reply.value : null) as { versions?: unknown } | null;
  if (!Array.isArray(body?.versions)) return [];
  return body.versions.filter(
    (v): v is DocumentVersion => !!v && typeof v === "object" && typeof v.version === "number",
  );
}

export async function saveFileContent(
  path: string,
  content: string,
  changeSummary: string,
): Promise<void> {
  answered(
    await boxExchange("user-files/content", {
      method: "PATCH",
      body: { path, content, change_summary: changeSummary },
      answer: "text",
    }),
  );
}

export async function restoreFileVersion(path: string, version: number): Promise<void> {
  answered(
    await boxExchange("user-files/versions/restore", { body: { path, version }, answer: "text" }),
  );
}

/** The address of a file's bytes under the API root. */
export const downloadAddress = (path: string) => withPath(path, "user-files/download");

/** Fetches bytes with the session's credentials (on the box's origin only). */
export async function fetchBytes(url: string): Promise<Blob> {
  return (await ok(await apiFetch(url))).blob();
}

export async function fetchText(url: string): Promise<string> {
  return (await ok(await apiFetch(url))).text();
}
