// What the box keeps around the user's files: the trash (30 days, restorable whole or in part),
// favourites, the recents list, the storage summary and the cloud search with its previews. All of
// it is per box and in memory; the recents and favourites are per profile.
import {
  CloudTree,
  extensionOf,
  FIXED_FOLDERS,
  nodeBytes,
  PIXEL_PNG,
  treeSize,
  type CloudNode,
} from "../cloudTree";
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { bytesAnswer } from "../fileAnswers";

export type RecentAction = "view" | "edit" | "upload" | "create" | "rename";

interface TrashRow {
  id: string;
  name: string;
  original_path: string;
  is_dir: boolean;
  size_bytes: number;
  deleted_at: string;
  expires_at: string;
  node: CloudNode;
}

interface RecentRow {
  path: string;
  name: string;
  is_dir: boolean;
  last_action: RecentAction;
  last_accessed_at: string;
  access_count: number;
}

export interface FavoriteRow {
  original_path: string;
  name: string;
  is_dir: boolean;
  created_at: string;
}

const DAY_MS = 86_400_000;
const RETENTION_DAYS = 30;
const TRASH_LIMIT = 10 * 1024 ** 3;
const QUOTA = 50 * 1024 ** 3;

const CATEGORY: Record<string, string> = {};
for (const e of ["pdf", "doc", "docx", "txt", "md", "markdown", "odt", "rtf", "xlsx", "csv"]) {
  CATEGORY[e] = "documents";
}
for (const e of ["js", "ts", "tsx", "py", "sh", "json", "html", "css", "sql", "yaml", "yml"]) {
  CATEGORY[e] = "code";
}
for (const e of ["png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "svg", "avif"]) {
  CATEGORY[e] = "images";
}
for (const e of ["mp4", "m4v", "mov", "webm", "mkv", "avi", "mp3", "wav", "m4a", "ogg", "flac"]) {
  CATEGORY[e] = "media";
}
for (const e of ["zip", "rar", "7z", "tar", "gz"]) CATEGORY[e] = "archives";

const body = (ctx: RequestContext): Record<string, unknown> =>
  ctx.body && typeof ctx.body === "object" ? (ctx.body as Record<string, unknown>) : {};

const lastName = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path;

/**
 * Installs the routes; gives back the recents recorder the file routes call and the favourites
 * kept per profile, for a test to fill.
 */
export function installFileLibraryRoutes(
  box: FakeBox,
  tree: CloudTree,
): {
  touch(profileId: string, path: string, action: RecentAction): void;
  favorites: Map<string, FavoriteRow[]>;
} {
  const trash: TrashRow[] = [];
  const favorites = new Map<string, FavoriteRow[]>();
  const recents = new Map<string, RecentRow[]>();
  let nextTrash = 1;
  let summaryCache: Record<string, unknown> | null = null;
  const iso = (ms = box.clock.now()) => new Date(ms).toISOString();

  type Handler = (ctx: RequestContext, profileId: string) => Answer | Promise<Answer>;
  const route = (method: string, path: string, handler: Handler) =>
    box.route(method, path, (ctx) => {
      const claims = requireUser(ctx);
      if (isAnswer(claims)) return claims;
      return handler(ctx, claims.sub);
    });

  const touch = (profileId: string, path: string, action: RecentAction) => {
    const list = recents.get(profileId) ?? [];
    const node = tree.find(path);
    const found = list.find((r) => r.path === path);
    const row: RecentRow = {
      path,
      name: lastName(path),
      is_dir: Boolean(node?.children),
      last_action: action,
      last_accessed_at: iso(),
      access_count: (found?.access_count ?? 0) + 1,
    };
    recents.set(profileId, [row, ...list.filter((r) => r !== found)]);
    summaryCache = null;
  };

  // ---- trash -------------------------------------------------------------------------------

  const publicRow = ({ node, ...row }: TrashRow) => {
    void node;
    return row;
  };
  const quota = () => ({
    count: trash.length,
    used_bytes: trash.reduce((sum, row) => sum + row.size_bytes, 0),
    limit_bytes: TRASH_LIMIT,
    retention_days: RETENTION_DAYS,
  });

  /** Puts a node back under a path, its folders made as needed, another name on a clash. */
  const putBack = (path: string, node: CloudNode): Answer | null => {
    const located = tree.locate(path);
    if (!located || located.segments.length === 0) {
      return { status: 403, body: detail.text("Ruta fuera de las carpetas permitidas") };
    }
    let folder = located.root.node;
    for (const name of located.segments.slice(0, -1)) {
      let next = folder.children?.find((c) => c.name.toLowerCase() === name.toLowerCase());
      if (!next) {
        next = { name, children: [], size: 0, modified: iso() };
        folder.children?.push(next);
      }
      if (!next.children) return { status: 409, body: detail.text("Hay un archivo en el camino") };
      folder = next;
    }
    node.name = tree.freeName(folder, located.segments[located.segments.length - 1]);
    folder.children?.push(node);
    return null;
  };

  route("GET", "files/trash", (ctx) => {
    const q = (ctx.query.get("q") ?? "").toLowerCase();
    const kind = ctx.query.get("kind");
    const limit = Number(ctx.query.get("limit") ?? "500");
    const rows = trash
      .filter((r) => !q || r.name.toLowerCase().includes(q))
      .filter((r) => !kind || (kind === "dir") === r.is_dir)
      .slice(0, limit);
    return { body: { entries: rows.map(publicRow) } };
  });

  route("GET", "files/trash/quota", () => ({ body: quota() }));

  route("POST", "files/trash", (ctx) => {
    const path = body(ctx).path;
    if (typeof path !== "string") return { status: 422, body: detail.list("Field required") };
    const located = tree.locate(path);
    if (!located)
      return { status: 403, body: detail.text("Ruta fuera de las carpetas permitidas") };
    const spot = tree.parentOf(located);
    const node = tree.nodeAt(located);
    if (!spot || !node) return { status: 404, body: detail.text("No existe") };
    if (located.root === tree.cloud && located.segments.length === 1) {
      if ((FIXED_FOLDERS as readonly string[]).includes(node.name)) {
        return { status: 403, body: detail.text("Las carpetas fijas no se borran") };
      }
    }
    spot.parent.children = spot.parent.children?.filter((c) => c !== node);
    const row: TrashRow = {
      id: `t-${nextTrash}`,
      name: node.name,
      original_path: tree.canonical(located),
      is_dir: Boolean(node.children),
      size_bytes: treeSize(node),
      deleted_at: iso(),
      expires_at: iso(box.clock.now() + RETENTION_DAYS * DAY_MS),
      node,
    };
    nextTrash += 1;
    trash.unshift(row);
    summaryCache = null;
    return { body: publicRow(row) };
  });

  const rowOf = (ctx: RequestContext) => trash.find((r) => r.id === ctx.params.id);

  route("POST", "files/trash/:id/restore", (ctx) => {
    const row = rowOf(ctx);
    if (!row) return { status: 404, body: detail.text("No está en la papelera") };
    const refused = putBack(row.original_path, row.node);
    if (refused) return refused;
    trash.splice(trash.indexOf(row), 1);
    summaryCache = null;
    return { body: { status: "ok", name: row.node.name } };
  });

  route("DELETE", "files/trash/:id", (ctx) => {
    const row = rowOf(ctx);
    if (!row) return { status: 404, body: detail.text("No está en la papelera") };
    trash.splice(trash.indexOf(row), 1);
    return { body: { status: "ok" } };
  });

  route("DELETE", "files/trash", () => {
    const freed = quota().used_bytes;
    trash.length = 0;
    return { body: { freed_bytes: freed, deleted: 0 } };
  });

  const innerEntries = (node: CloudNode, prefix = ""): Record<string, unknown>[] =>
    (node.children ?? []).flatMap((child) => {
      const relative = prefix ? `${prefix}/${child.name}` : child.name;
      const entry = {
        name: child.name,
        relative_path: relative,
        is_dir: Boolean(child.children),
        size_bytes: treeSize(child),
        modified: child.modified,
      };
      return [entry, ...innerEntries(child, relative)];
    });

  route("GET", "files/trash/:id/tree", (ctx) => {
    const row = rowOf(ctx);
    if (!row?.is_dir) return { status: 404, body: detail.text("No es una carpeta en la papelera") };
    return { body: { entries: innerEntries(row.node) } };
  });

  route("POST", "files/trash/:id/restore-partial", (ctx) => {
    const row = rowOf(ctx);
    const relative = body(ctx).relative_path;
    if (!row?.is_dir || typeof relative !== "string") {
      return { status: 404, body: detail.text("No está en la papelera") };
    }
    const names = relative.split("/").filter(Boolean);
    let parent = row.node;
    for (const name of names.slice(0, -1)) {
      const next = parent.children?.find((c) => c.name === name);
      if (!next?.children) return { status: 404, body: detail.text("No está en la carpeta") };
      parent = next;
    }
    const node = parent.children?.find((c) => c.name === names[names.length - 1]);
    if (!node || names.includes(".."))
      return { status: 404, body: detail.text("No está en la carpeta") };
    const sep = row.original_path.includes("\\") ? "\\" : "/";
    const refused = putBack(`${row.original_path}${sep}${names.join(sep)}`, node);
    if (refused) return refused;
    parent.children = parent.children?.filter((c) => c !== node);
    row.size_bytes = treeSize(row.node);
    const rowDeleted = innerEntries(row.node).every((e) => e.is_dir);
    if (rowDeleted) trash.splice(trash.indexOf(row), 1);
    summaryCache = null;
    return { body: { status: "ok", row_deleted: rowDeleted } };
  });

  route("GET", "files/trash/search", (ctx) => {
    const q = (ctx.query.get("q") ?? "").toLowerCase();
    const limit = Number(ctx.query.get("limit") ?? "100");
    if (q.length < 2) return { status: 422, body: detail.list("q demasiado corto") };
    const nested: Record<string, unknown>[] = [];
    let truncated = false;
    for (const row of trash.filter((r) => r.is_dir)) {
      for (const entry of innerEntries(row.node)) {
        if (!String(entry.name).toLowerCase().includes(q)) continue;
        if (nested.length >= limit) {
          truncated = true;
          break;
        }
        nested.push({
          parent_trash_id: row.id,
          parent_name: row.name,
          name: entry.name,
          relative_path: entry.relative_path,
          is_dir: entry.is_dir,
          size_bytes: entry.size_bytes,
        });
      }
    }
    return { body: { nested, truncated } };
  });

  // ---- favourites --------------------------------------------------------------------------

  const favoritesOf = (profileId: string) => favorites.get(profileId) ?? [];
  const addFavorite = (profileId: string, path: string, isDir: boolean): FavoriteRow => {
    const existing = favoritesOf(profileId).find((f) => f.original_path === path);
    if (existing) return existing;
    const row = { original_path: path, name: lastName(path), is_dir: isDir, created_at: iso() };
    favorites.set(profileId, [row, ...favoritesOf(profileId)]);
    return row;
  };
  const pathAndDir = (ctx: RequestContext): { path: string; isDir: boolean } | null => {
    const { path, is_dir: isDir } = body(ctx);
    return typeof path === "string" && path !== "" ? { path, isDir: isDir === true } : null;
  };

  route("GET", "files/favorites", (ctx, profileId) => {
    const limit = Number(ctx.query.get("limit") ?? "2000");
    return { body: { entries: favoritesOf(profileId).slice(0, limit) } };
  });

  route("POST", "files/favorites", (ctx, profileId) => {
    const asked = pathAndDir(ctx);
    if (!asked) return { status: 422, body: detail.list("Field required") };
    return { body: addFavorite(profileId, asked.path, asked.isDir) };
  });

  route("DELETE", "files/favorites", (ctx, profileId) => {
    const path = ctx.query.get("path");
    if (!path) return { status: 422, body: detail.list("Field required") };
    favorites.set(
      profileId,
      favoritesOf(profileId).filter((f) => f.original_path !== path),
    );
    return { body: { status: "ok" } };
  });

  route("POST", "files/favorites/toggle", (ctx, profileId) => {
    const asked = pathAndDir(ctx);
    if (!asked) return { status: 422, body: detail.list("Field required") };
    if (favoritesOf(profileId).some((f) => f.original_path === asked.path)) {
      favorites.set(
        profileId,
        favoritesOf(profileId).filter((f) => f.original_path !== asked.path),
      );
      return { body: { favorited: false, path: asked.path } };
    }
    const entry = addFavorite(profileId, asked.path, asked.isDir);
    return { body: { favorited: true, path: asked.path, entry } };
  });

  route("POST", "files/favorites/check", (ctx, profileId) => {
    const paths = body(ctx).paths;
    if (!Array.isArray(paths)) return { status: 422, body: detail.list("Field required") };
    const mine = new Set(favoritesOf(profileId).map((f) => f.original_path));
    return { body: { favorited_paths: paths.filter((p) => typeof p === "string" && mine.has(p)) } };
  });

  // ---- recents -----------------------------------------------------------------------------

  route("GET", "files/recent", (ctx, profileId) => {
    const action = ctx.query.get("action");
    const withDirs = ctx.query.get("include_dirs") !== "false";
    const q = (ctx.query.get("q") ?? "").toLowerCase();
    const limit = Number(ctx.query.get("limit") ?? "100");
    const rows = (recents.get(profileId) ?? [])
      .filter((r) => !action || r.last_action === action)
      .filter((r) => withDirs || !r.is_dir)
      .filter((r) => !q || r.name.toLowerCase().includes(q));
    return { body: { entries: rows.slice(0, limit), total: rows.length } };
  });

  route("DELETE", "files/recent/by-path", (ctx, profileId) => {
    const path = ctx.query.get("path");
    if (!path) return { status: 422, body: detail.list("Field required") };
    recents.set(
      profileId,
      (recents.get(profileId) ?? []).filter((r) => r.path !== path),
    );
    return { body: { status: "ok" } };
  });

  route("DELETE", "files/recent", (_ctx, profileId) => {
    const deleted = (recents.get(profileId) ?? []).length;
    recents.set(profileId, []);
    return { body: { deleted } };
  });

  // ---- storage -----------------------------------------------------------------------------

  const summarize = (profileId: string): Record<string, unknown> => {
    const cloud = tree.cloud;
    const categories: Record<string, { count: number; size_bytes: number }> = {};
    for (const name of ["documents", "code", "images", "media", "archives", "other"]) {
      categories[name] = { count: 0, size_bytes: 0 };
    }
    const files: Record<string, unknown>[] = [];
    let dirs = 0;
    for (const [path, node] of tree.walk(cloud, cloud.node)) {
      if (node.children) {
        dirs += 1;
        continue;
      }
      const category = CATEGORY[extensionOf(node.name)] ?? "other";
      categories[category].count += 1;
      categories[category].size_bytes += node.size;
      files.push({
        path,
        name: node.name,
        size_bytes: node.size,
        category,
        modified: node.modified,
      });
    }
    const used = files.reduce((sum, f) => sum + Number(f.size_bytes), 0);
    const byFolder: Record<string, number> = {};
    for (const name of FIXED_FOLDERS) {
      const folder = cloud.node.children?.find((c) => c.name === name);
      byFolder[name] = folder ? treeSize(folder) : 0;
    }
    const staleBefore = box.clock.now() - 90 * DAY_MS;
    return {
      quota: {
        used_bytes: used,
        quota_bytes: QUOTA,
        free_bytes: QUOTA - used,
        percent_used: Math.round((used / QUOTA) * 1000) / 10,
        use_case: "Hogar",
      },
      totals: { files: files.length, dirs },
      by_category: categories,
      by_folder: byFolder,
      top_files: [...files]
        .sort((a, b) => Number(b.size_bytes) - Number(a.size_bytes))
        .slice(0, 10),
      stale_files: files.filter((f) => Date.parse(String(f.modified)) < staleBefore).slice(0, 10),
      trash: { count: trash.length, used_bytes: quota().used_bytes },
      favorites_count: favoritesOf(profileId).length,
      recent_count: (recents.get(profileId) ?? []).length,
      walked_ms: 12,
      computed_at: iso(),
      from_cache: false,
    };
  };

  route("GET", "files/storage/summary", (ctx, profileId) => {
    if (ctx.query.get("refresh") === "true" || !summaryCache) {
      summaryCache = summarize(profileId);
      return { body: summaryCache };
    }
    return { body: { ...summaryCache, from_cache: true } };
  });

  // ---- cloud search and previews -------------------------------------------------------------

  route("GET", "cloud/search", (ctx) => {
    const q = (ctx.query.get("q") ?? "").trim().toLowerCase();
    const limit = Number(ctx.query.get("limit") ?? "8");
    if (!q) return { status: 422, body: detail.list("q es obligatorio") };
    const hits: Record<string, unknown>[] = [];
    const cloud = tree.cloud;
    for (const [path, node] of tree.walk(cloud, cloud.node)) {
      if (node.children || hits.length >= limit) continue;
      const inName = node.name.toLowerCase().includes(q);
      const content = node.bytes ? new TextDecoder().decode(node.bytes) : "";
      const at = content.toLowerCase().indexOf(q);
      if (!inName && at < 0) continue;
      const ext = extensionOf(node.name);
      hits.push({
        name: node.name,
        rel_path: tree.relPath(path),
        relevance: inName ? 0.92 : 0.71,
        ...(at >= 0 ? { snippet: content.slice(Math.max(0, at - 30), at + 60).trim() } : {}),
        is_image: CATEGORY[ext] === "images",
      });
    }
    return { body: hits };
  });

  const cloudFile = (ctx: RequestContext): CloudNode | Answer => {
    const rel = ctx.query.get("rel_path");
    if (!rel) return { status: 422, body: detail.list("Field required") };
    const node = tree.find(tree.fromRel(rel));
    if (!node || node.children) return { status: 404, body: detail.text("No existe") };
    return node;
  };
  const isNode = (value: CloudNode | Answer): value is CloudNode => "name" in value;

  route("GET", "cloud/file/preview", (ctx) => {
    const node = cloudFile(ctx);
    return isNode(node) ? bytesAnswer(nodeBytes(node), node.name) : node;
  });
  for (const kind of ["cloud/file/video-poster", "cloud/file/pdf-page"]) {
    route("GET", kind, (ctx) => {
      const node = cloudFile(ctx);
      return isNode(node) ? bytesAnswer(PIXEL_PNG, "poster.png") : node;
    });
  }

  return { touch, favorites };
}
