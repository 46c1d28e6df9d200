// The box calls of the user's cloud files that the studio and the file cards make. Each gives its
// answer or throws, so a caller that fails changes nothing of its own state.
import { apiFetch, apiUrl } from "../../shell/client";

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

const withPath = (path: string, call: string) =>
  apiUrl(`${call}?${new URLSearchParams({ path }).toString()}`);

async function ok(response: Response): Promise<Response> {
  if (!response.ok) throw new UserFilesError(response.status);
  return response;
}

/** The file's text as the box gives it: the body itself. */
export async function fetchFileText(path: string): Promise<string> {
  return (await ok(await apiFetch(withPath(path, "user-files/preview")))).text();
}

/** The stored versions; an answer that holds no list gives none. */
export async function fetchVersions(path: string): Promise<DocumentVersion[]> {
  const response = await ok(await apiFetch(withPath(path, "user-files/versions")));
  const body = (await response.json().catch(() => null)) as { versions?: unknown } | null;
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
  await ok(
    await apiFetch(apiUrl("user-files/content"), {
      method: "PATCH",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ path, content, change_summary: changeSummary }),
    }),
  );
}

export async function restoreFileVersion(path: string, version: number): Promise<void> {
  await ok(
    await apiFetch(apiUrl("user-files/versions/restore"), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ path, version }),
    }),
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
