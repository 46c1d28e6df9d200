// Every call the files pages make to the box, behind one interface so hooks and pages can be
// driven by a stand-in. Paths go under the API root, values into URLSearchParams or encoded path
// segments; failures come back as values that each design words in its own way.
import {
  apiFetch,
  apiUrl,
  boxExchange,
  detailText,
  type BoxFailure as Failed,
} from "../shell/client";
import type { Fetcher } from "./chunkedUpload";
import type { Design } from "./kinds";

export interface BoxFailure {
  /** 0 when the box could not be reached. */
  status: number;
  /** The box's own `detail` text, when it gave one. */
  detail: string | null;
}

export type BoxResult<T> = { ok: true; value: T } | { ok: false; failure: BoxFailure };

/** A failure as each design shows it: the box's text, else "HTTP <status>" or "Error <status>". */
export function failureText(failure: BoxFailure, design: Design): string {
  if (failure.detail) return failure.detail;
  if (failure.status === 0) return "No se pudo conectar con el servidor de archivos";
  return design === "classic" ? `HTTP ${failure.status}` : `Error ${failure.status}`;
}

const refusalDetail = (failure: Failed) =>
  failure.kind === "refused" ? detailText(failure.body) : null;

type Query = Record<string, string | number | boolean | undefined>;

function withQuery(path: string, query?: Query): string {
  if (!query) return path;
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value !== undefined) params.set(key, String(value));
  }
  const text = params.toString();
  return text ? `${path}?${text}` : path;
}

const id = (value: string) => encodeURIComponent(value);

export interface CloudApi {
  roots(): Promise<BoxResult<unknown>>;
  browse(path: string): Promise<BoxResult<unknown>>;
  search(path: string, pattern: string): Promise<BoxResult<unknown>>;
  read(path: string): Promise<BoxResult<unknown>>;
  /** The bytes of files/raw or a cloud picture; the caller types them by extension. */
  raw(path: string): Promise<BoxResult<Blob>>;
  videoPoster(relPath: string): Promise<BoxResult<Blob>>;
  pdfPage(relPath: string, dpi: number): Promise<BoxResult<Blob>>;
  cloudPreview(relPath: string): Promise<BoxResult<Blob>>;
  mkdir(path: string): Promise<BoxResult<unknown>>;
  write(path: string, content: string): Promise<BoxResult<unknown>>;
  rename(path: string, newPath: string): Promise<BoxResult<unknown>>;
  trashList(query: { q?: string; kind?: "file" | "dir" }): Promise<BoxResult<unknown>>;
  trashQuota(): Promise<BoxResult<unknown>>;
  trashSend(path: string): Promise<BoxResult<unknown>>;
  trashRestore(trashId: string): Promise<BoxResult<unknown>>;
  trashPurge(trashId: string): Promise<BoxResult<unknown>>;
  trashEmpty(): Promise<BoxResult<unknown>>;
  trashTree(trashId: string): Promise<BoxResult<unknown>>;
  trashRestorePartial(trashId: string, relativePath: string): Promise<BoxResult<unknown>>;
  trashSearch(q: string): Promise<BoxResult<unknown>>;
  favorites(): Promise<BoxResult<unknown>>;
  favoriteAdd(path: string, isDir: boolean): Promise<BoxResult<unknown>>;
  favoriteRemove(path: string): Promise<BoxResult<unknown>>;
  favoriteToggle(path: string, isDir: boolean): Promise<BoxResult<unknown>>;
  favoriteCheck(paths: string[]): Promise<BoxResult<unknown>>;
  recent(query: { action?: string; includeDirs: boolean; q?: string }): Promise<BoxResult<unknown>>;
  recentRemove(path: string): Promise<BoxResult<unknown>>;
  recentClear(): Promise<BoxResult<unknown>>;
  storageSummary(refresh: boolean): Promise<BoxResult<unknown>>;
  cloudSearch(q: string): Promise<BoxResult<unknown>>;
}

export const SEARCH_RESULTS = 50;
export const TRASH_LIMIT = 500;
export const TRASH_SEARCH_LIMIT = 100;
export const FAVORITES_LIMIT = 2000;
export const RECENT_LIMIT = 100;
export const PALETTE_LIMIT = 8;

export function createCloudApi(request: Fetcher = apiFetch): CloudApi {
  async function json(method: string, path: string, body?: unknown): Promise<BoxResult<unknown>> {
    const reply = await boxExchange(path, { method, body, request });
    if (reply.ok) return { ok: true, value: reply.value };
    return { ok: false, failure: { status: reply.status, detail: refusalDetail(reply) } };
  }

  // Pictures and raw files are bytes, not JSON: read as a blob, a refusal still in the box's words.
  async function bytes(path: string): Promise<BoxResult<Blob>> {
    let response: Response;
    try {
      response = await request(apiUrl(path), { method: "GET" });
    } catch {
      return { ok: false, failure: { status: 0, detail: null } };
    }
    if (!response.ok) {
      const answer: unknown = await response.json().catch(() => null);
      return { ok: false, failure: { status: response.status, detail: detailText(answer) } };
    }
    try {
      return { ok: true, value: await response.blob() };
    } catch {
      return { ok: false, failure: { status: 0, detail: null } };
    }
  }

  return {
    roots: () => json("GET", "files/roots"),
    browse: (path) => json("GET", withQuery("files/browse", { path })),
    search: (path, pattern) =>
      json("GET", withQuery("files/search", { path, pattern, max_results: SEARCH_RESULTS })),
    read: (path) => json("GET", withQuery("files/read", { path })),
    raw: (path) => bytes(withQuery("files/raw", { path })),
    videoPoster: (relPath) => bytes(withQuery("cloud/file/video-poster", { rel_path: relPath })),
    pdfPage: (relPath, dpi) =>
      bytes(withQuery("cloud/file/pdf-page", { rel_path: relPath, page: 1, dpi })),
    cloudPreview: (relPath) => bytes(withQuery("cloud/file/preview", { rel_path: relPath })),
    mkdir: (path) => json("POST", "files/mkdir", { path }),
    write: (path, content) => json("POST", "files/write", { path, content, create_dirs: false }),
    rename: (path, newPath) => json("POST", "files/rename", { path, new_path: newPath }),
    trashList: ({ q, kind }) =>
      json("GET", withQuery("files/trash", { limit: TRASH_LIMIT, q: q || undefined, kind })),
    trashQuota: () => json("GET", "files/trash/quota"),
    trashSend: (path) => json("POST", "files/trash", { path }),
    trashRestore: (trashId) =>
      json("POST", `files/trash/${id(trashId)}/restore`, { conflict: "rename" }),
    trashPurge: (trashId) => json("DELETE", `files/trash/${id(trashId)}`),
    trashEmpty: () => json("DELETE", "files/trash"),
    trashTree: (trashId) => json("GET", `files/trash/${id(trashId)}/tree`),
    trashRestorePartial: (trashId, relativePath) =>
      json("POST", `files/trash/${id(trashId)}/restore-partial`, {
        relative_path: relativePath,
        conflict: "rename",
      }),
    trashSearch: (q) =>
      json("GET", withQuery("files/trash/search", { q, limit: TRASH_SEARCH_LIMIT })),
    favorites: () => json("GET", withQuery("files/favorites", { limit: FAVORITES_LIMIT })),
    favoriteAdd: (path, isDir) => json("POST", "files/favorites", { path, is_dir: isDir }),
    favoriteRemove: (path) => json("DELETE", withQuery("files/favorites", { path })),
    favoriteToggle: (path, isDir) =>
      json("POST", "files/favorites/toggle", { path, is_dir: isDir }),
    favoriteCheck: (paths) => json("POST", "files/favorites/check", { paths }),
    recent: ({ action, includeDirs, q }) =>
      json(
        "GET",
        withQuery("files/recent", {
          limit: RECENT_LIMIT,
          action: action || undefined,
          include_dirs: includeDirs ? undefined : false,
          q: q || undefined,
        }),
      ),
    recentRemove: (path) => json("DELETE", withQuery("files/recent/by-path", { path })),
    recentClear: () => json("DELETE", "files/recent"),
    storageSummary: (refresh) =>
      json("GET", withQuery("files/storage/summary", { refresh: refresh ? true : undefined })),
    cloudSearch: (q) => json("GET", withQuery("cloud/search", { q, limit: PALETTE_LIMIT })),
  };
}
