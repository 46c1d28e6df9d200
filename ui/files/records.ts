// The box's trash, favourite, recent and storage records read from `unknown`; a record missing a
// field still shows, with empty texts and zero sizes.
import { field } from "./entries";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const count = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : 0;
const nameOf = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path;

export interface TrashEntry {
  id: string;
  name: string;
  original_path: string;
  is_dir: boolean;
  size_bytes: number;
  deleted_at: string;
  expires_at: string;
}

export function readTrashEntry(value: unknown): TrashEntry | null {
  const id = field(value, "id");
  if (typeof id !== "string" && typeof id !== "number") return null;
  const original = text(field(value, "original_path"));
  return {
    id: String(id),
    name: text(field(value, "name")) || nameOf(original),
    original_path: original,
    is_dir: field(value, "is_dir") === true,
    size_bytes: count(field(value, "size_bytes")),
    deleted_at: text(field(value, "deleted_at")),
    expires_at: text(field(value, "expires_at")),
  };
}

export interface TrashQuota {
  count: number;
  used_bytes: number;
  limit_bytes: number;
  retention_days: number;
}

export const UNKNOWN_QUOTA: TrashQuota = {
  count: 0,
  used_bytes: 0,
  limit_bytes: 0,
  retention_days: 30,
};

export function readTrashQuota(value: unknown): TrashQuota | null {
  if (!value || typeof value !== "object") return null;
  return {
    count: count(field(value, "count")),
    used_bytes: count(field(value, "used_bytes")),
    limit_bytes: count(field(value, "limit_bytes")),
    retention_days: count(field(value, "retention_days")) || 30,
  };
}

export interface TrashTreeEntry {
  name: string;
  relative_path: string;
  is_dir: boolean;
  size_bytes: number;
  modified: string;
}

export function readTrashTreeEntry(value: unknown): TrashTreeEntry | null {
  const relative = text(field(value, "relative_path"));
  if (!relative) return null;
  return {
    name: text(field(value, "name")) || nameOf(relative),
    relative_path: relative,
    is_dir: field(value, "is_dir") === true,
    size_bytes: count(field(value, "size_bytes")),
    modified: text(field(value, "modified")),
  };
}

export interface NestedTrashHit {
  parent_trash_id: string;
  parent_name: string;
  name: string;
  relative_path: string;
  is_dir: boolean;
  size_bytes: number;
}

export function readNestedHit(value: unknown): NestedTrashHit | null {
  const parent = field(value, "parent_trash_id");
  const relative = text(field(value, "relative_path"));
  if ((typeof parent !== "string" && typeof parent !== "number") || !relative) return null;
  return {
    parent_trash_id: String(parent),
    parent_name: text(field(value, "parent_name")),
    name: text(field(value, "name")) || nameOf(relative),
    relative_path: relative,
    is_dir: field(value, "is_dir") === true,
    size_bytes: count(field(value, "size_bytes")),
  };
}

/** Whole days left until the entry leaves the trash, rounded up, never below 0. */
export function daysLeft(expiresAt: string, now: number): number {
  const at = Date.parse(expiresAt);
  if (Number.isNaN(at)) return 0;
  return Math.max(0, Math.ceil((at - now) / 86_400_000));
}

export interface FavoriteEntry {
  original_path: string;
  name: string;
  is_dir: boolean;
}

export function readFavorite(value: unknown): FavoriteEntry | null {
  const path = text(field(value, "original_path"));
  if (!path) return null;
  return {
    ...(value as Record<string, unknown>),
    original_path: path,
    name: text(field(value, "name")) || nameOf(path),
    is_dir: field(value, "is_dir") === true,
  };
}

export type RecentAction = "view" | "edit" | "upload" | "create" | "rename";

export const RECENT_ACTION_LABELS: Record<RecentAction, string> = {
  view: "Visto",
  edit: "Editado",
  upload: "Subido",
  create: "Creado",
  rename: "Renombrado",
};

export interface RecentEntry {
  path: string;
  name: string;
  is_dir: boolean;
  last_action: string;
  last_accessed_at: string;
  access_count: number;
}

export function readRecent(value: unknown): RecentEntry | null {
  const path = text(field(value, "path"));
  if (!path) return null;
  return {
    path,
    name: text(field(value, "name")) || nameOf(path),
    is_dir: field(value, "is_dir") === true,
    last_action: text(field(value, "last_action")),
    last_accessed_at: text(field(value, "last_accessed_at")),
    access_count: count(field(value, "access_count")),
  };
}

export const CATEGORY_LABELS = {
  documents: "Documentos",
  code: "Código",
  images: "Imágenes",
  media: "Audio / Video",
  archives: "Comprimidos",
  other: "Otros",
} as const;

export type Category = keyof typeof CATEGORY_LABELS;

export interface StorageFile {
  path: string;
  name: string;
  size_bytes: number;
  category: string;
  modified: string;
}

export interface StorageSummary {
  quota: {
    used_bytes: number;
    quota_bytes: number;
    free_bytes: number;
    percent_used: number;
    use_case: string;
  };
  totals: { files: number; dirs: number };
  by_category: Record<Category, { count: number; size_bytes: number }>;
  by_folder: Record<string, number>;
  top_files: StorageFile[];
  stale_files: StorageFile[];
  trash: { count: number; used_bytes: number };
  favorites_count: number;
  recent_count: number;
  walked_ms: number;
  computed_at: string;
  from_cache: boolean;
}

function readStorageFile(value: unknown): StorageFile | null {
  const path = text(field(value, "path"));
  if (!path) return null;
  return {
    path,
    name: text(field(value, "name")) || nameOf(path),
    size_bytes: count(field(value, "size_bytes")),
    category: text(field(value, "category")),
    modified: text(field(value, "modified")),
  };
}

const files = (value: unknown) =>
  Array.isArray(value)
    ? value.map(readStorageFile).filter((f): f is StorageFile => f !== null)
    : [];

export function readStorageSummary(value: unknown): StorageSummary | null {
  const quota = field(value, "quota");
  if (!quota || typeof quota !== "object") return null;
  const categories = field(value, "by_category");
  const byCategory = {} as StorageSummary["by_category"];
  for (const key of Object.keys(CATEGORY_LABELS) as Category[]) {
    const group = field(categories, key);
    byCategory[key] = {
      count: count(field(group, "count")),
      size_bytes: count(field(group, "size_bytes")),
    };
  }
  const folders = field(value, "by_folder");
  const byFolder: Record<string, number> = {};
  if (folders && typeof folders === "object") {
    for (const [key, bytes] of Object.entries(folders)) byFolder[key] = count(bytes);
  }
  return {
    quota: {
      used_bytes: count(field(quota, "used_bytes")),
      quota_bytes: count(field(quota, "quota_bytes")),
      free_bytes: count(field(quota, "free_bytes")),
      percent_used: count(field(quota, "percent_used")),
      use_case: text(field(quota, "use_case")),
    },
    totals: {
      files: count(field(field(value, "totals"), "files")),
      dirs: count(field(field(value, "totals"), "dirs")),
    },
    by_category: byCategory,
    by_folder: byFolder,
    top_files: files(field(value, "top_files")),
    stale_files: files(field(value, "stale_files")),
    trash: {
      count: count(field(field(value, "trash"), "count")),
      used_bytes: count(field(field(value, "trash"), "used_bytes")),
    },
    favorites_count: count(field(value, "favorites_count")),
    recent_count: count(field(value, "recent_count")),
    walked_ms: count(field(value, "walked_ms")),
    computed_at: text(field(value, "computed_at")),
    from_cache: field(value, "from_cache") === true,
  };
}

export interface SearchHit {
  name: string;
  rel_path: string;
  relevance: number;
  snippet: string | null;
  is_image: boolean;
}

export function readSearchHit(value: unknown): SearchHit | null {
  const rel = text(field(value, "rel_path"));
  if (!rel) return null;
  const relevance = field(value, "relevance");
  const snippet = field(value, "snippet");
  return {
    name: text(field(value, "name")) || nameOf(rel),
    rel_path: rel,
    relevance: typeof relevance === "number" && Number.isFinite(relevance) ? relevance : 0,
    snippet: typeof snippet === "string" && snippet !== "" ? snippet : null,
    is_image: field(value, "is_image") === true,
  };
}
