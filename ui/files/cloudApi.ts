// Every call the files pages make to the box, behind one interface so hooks and pages can be
// driven by a stand-in. Paths go under the API root, values into URLSearchParams or encoded path
// segments; failures come back as values that each design words in its own way.
import {
  apiFetch,
  apiUrl,
  boxExchange,
  refusalDetail,
  type BoxFailure,
  type BoxReply,
} from "../shell/client";
import type { Fetcher } from "./chunkedUpload";
import type { Design } from "./kinds";

export type { BoxFailure, BoxReply };

/** A failure as each design shows it: the box's text, else "HTTP <status>" or "Error <status>". */
export function failureText(failure: BoxFailure, design: Design): string {
  const detail = refusalDetail(failure);
  if (detail) return detail;
  if (failure.status === 0) return "No se pudo conectar con el servidor de archivos";
  return design === "classic" ? `HTTP ${failure.status}` : `Error ${failure.status}`;
}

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
  roots(): Promise<BoxReply<unknown>>;
  browse(path: string): Promise<BoxReply<unknown>>;
  search(path: string, pattern: string): Promise<BoxReply<unknown>>;
  read(path: string): Promise<BoxReply<unknown>>;
  /** The bytes of files/raw or a cloud picture; the caller types them by extension. */
  raw(path: string): Promise<BoxReply<Blob>>;
  videoPoster(relPath: string): Promise<BoxReply<Blob>>;
  pdfPage(relPath: string, dpi: number): Promise<BoxReply<Blob>>;
  cloudPreview(relPath: string): Promise<BoxReply<Blob>>;
  mkdir(path: string): Promise<BoxReply<unknown>>;
  write(path: string, content: string): Promise<BoxReply<unknown>>;
  rename(path: string, newPath: string): Promise<BoxReply<unknown>>;
  trashList(query: { q?: string; kind?: "file" | "dir" }): Promise<BoxReply<unknown>>;
  trashQuota(): Promise<BoxReply<unknown>>;
  trashSend(path: string): Promise<BoxReply<unknown>>;
  trashRestore(trashId: string): Promise<BoxReply<unknown>>;
  trashPurge(trashId: string): Promise<BoxReply<unknown>>;
  trashEmpty(): Promise<BoxReply<unknown>>;
  trashTree(trashId: string): Promise<BoxReply<unknown>>;
  trashRestorePartial(trashId: string, relativePath: string): Promise<BoxReply<unknown>>;
  trashSearch(q: string): Promise<BoxReply<unknown>>;
  favorites(): Promise<BoxReply<unknown>>;
  favoriteAdd(path: string, isDir: boolean): Promise<BoxReply<unknown>>;
  favoriteRemove(path: string): Promise<BoxReply<unknown>>;
  favoriteToggle(path: string, isDir: boolean): Promise<BoxReply<unknown>>;
  favoriteCheck(paths: string[]): Promise<BoxReply<unknown>>;
  recent(query: { action?: string; includeDirs: boolean; q?: string }): Promise<BoxReply<unknown>>;
  recentRemove(path: string): Promise<BoxReply<unknown>>;
  recentClear(): Promise<BoxReply<unknown>>;
  storageSummary(refresh: boolean): Promise<BoxReply<unknown>>;
  cloudSearch(q: string): Promise<BoxReply<unknown>>;
}

export const SEARCH_RESULTS = 50;
export const TRASH_LIMIT = 500;
export const TRASH_SEARCH_LIMIT = 100;
export const FAVORITES_LIMIT = 2000;
export const RECENT_LIMIT = 100;
export const PALETTE_LIMIT = 8;

export function createCloudApi(request: Fetcher = apiFetch): CloudApi {
  const json = (method: string, path: string, body?: unknown): Promise<BoxReply> =>
    boxExchange(path, { method, body, request });

  // Pictures and raw files are bytes, not JSON: read as a blob, a refusal still in the box's words.
  async function bytes(path: string): Promise<BoxReply<Blob>> {
    let response: Response;
    try {
      response = await request(apiUrl(path), { method: "GET" });
    } catch {
      return { ok: false, kind: "unreachable", status: 0 };
    }
    const { status } = response;
    if (!response.ok) {
      const body: unknown = await response.json().catch(() => null);
      return { ok: false, kind: "refused", status, body, raw: "" };
    }
    try {
      return { ok: true, status, value: await response.blob() };
    } catch {
      return { ok: false, kind: "unreachable", status: 0 };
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
