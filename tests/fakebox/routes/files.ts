// The box's files over an in-memory tree (tests/fakebox/cloudTree.ts): listings and searches for
// the pickers and the files pages, reading, downloading (a folder as a ZIP), creating, renaming,
// uploads as a form and big media in resumable chunks. Paths outside the two roots are refused.
// The trash, favourites, recents, storage and the cloud search live in routes/filesLibrary.ts.
import { createHash } from "node:crypto";
import {
  CloudTree,
  extensionOf,
  fileEntry,
  nodeBytes,
  type CloudNode,
  type Located,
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
import { zipArchive, type ZipEntry } from "../zip";
import { installCloudAdminRoutes } from "./cloudAdmin";
import { installFileLibraryRoutes, type FavoriteRow, type RecentAction } from "./filesLibrary";
import { installMemoryRoutes } from "./memory";
import { multipartParts } from "./voice";

export interface UploadSession {
  id: string;
  profileId: string;
  name: string;
  size: number;
  /** Bytes kept so far; the hash runs over them in order. */
  parts: Buffer[];
  offset: number;
  done: boolean;
}

export interface CloudControls {
  tree: CloudTree;
  uploads: Map<string, UploadSession>;
  /** Records an action on a path for the recents list. */
  touch(profileId: string, path: string, action: RecentAction): void;
  /** Each profile's favourites, newest first. */
  favorites: Map<string, FavoriteRow[]>;
}

const controls = new WeakMap<FakeBox, CloudControls>();

export function cloudControls(box: FakeBox): CloudControls {
  const found = controls.get(box);
  if (!found) throw new Error("the file routes are not installed on this box");
  return found;
}

/** The SHA-256 of a stored file, for tests that check what an upload left. */
export function storedHash(box: FakeBox, path: string): string | null {
  const node = cloudControls(box).tree.find(path);
  if (!node || node.children) return null;
  return node.sha256 ?? createHash("sha256").update(nodeBytes(node)).digest("hex");
}

const MEDIA_VIDEO = new Set(["mp4", "m4v", "mov", "webm", "mkv", "avi"]);
const MEDIA_AUDIO = new Set(["mp3", "wav", "m4a", "aac", "ogg", "opus", "flac"]);
// Big media stay as a hash and a size, so a 400 MB upload does not sit in the box's memory twice.
const KEEP_BYTES_UP_TO = 64 * 1024 * 1024;

const body = (ctx: RequestContext): Record<string, unknown> =>
  ctx.body && typeof ctx.body === "object" ? (ctx.body as Record<string, unknown>) : {};

// Made on each use: server.ts imports this module before `detail` exists.
const OUTSIDE = (): Answer => ({
  status: 403,
  body: detail.text("Ruta fuera de las carpetas permitidas"),
});
const NOT_FOUND = (): Answer => ({ status: 404, body: detail.text("No existe") });
const FIELD_REQUIRED = (): Answer => ({ status: 422, body: detail.list("Field required") });

/** A name a new item may take: no separators and no "." or "..". */
export const validName = (name: string) =>
  name.trim() !== "" && !/[\\/]/.test(name) && name !== "." && name !== "..";

export function installFileRoutes(box: FakeBox): void {
  const tree = new CloudTree();
  const uploads = new Map<string, UploadSession>();
  let nextUpload = 1;
  const library = installFileLibraryRoutes(box, tree);
  const recent = library.touch;
  installCloudAdminRoutes(box, tree);
  installMemoryRoutes(box);
  const cloud: CloudControls = {
    tree,
    uploads,
    touch: library.touch,
    favorites: library.favorites,
  };
  controls.set(box, cloud);
  const now = () => new Date(box.clock.now()).toISOString();

  type Handler = (ctx: RequestContext, profileId: string) => Answer | Promise<Answer>;
  const route = (method: string, path: string, handler: Handler) =>
    box.route(method, path, (ctx) => {
      const claims = requireUser(ctx);
      if (isAnswer(claims)) return claims;
      return handler(ctx, claims.sub);
    });

  /** The located path of a query or body value, or the answer that refuses it. */
  const place = (path: unknown): Located | Answer => {
    if (typeof path !== "string" || path === "") return FIELD_REQUIRED();
    return tree.locate(path) ?? OUTSIDE();
  };
  const isLocated = (value: Located | Answer): value is Located => "segments" in value;

  /** Adds a file or folder into an existing folder; refuses a taken name unless overwriting. */
  const create = (
    path: unknown,
    make: (name: string) => CloudNode,
    overwrite = false,
  ): { path: string; node: CloudNode } | Answer => {
    const located = place(path);
    if (!isLocated(located)) return located;
    const spot = tree.parentOf(located);
    if (!spot) return { status: 409, body: detail.text("Ya existe") };
    if (!validName(spot.name)) return { status: 422, body: detail.text("Nombre no válido") };
    const children = spot.parent.children ?? [];
    const at = children.findIndex((c) => c.name.toLowerCase() === spot.name.toLowerCase());
    if (at >= 0 && (!overwrite || children[at].children)) {
      return { status: 409, body: detail.text("Ya existe un elemento con ese nombre") };
    }
    const node = make(spot.name);
    if (at >= 0) children[at] = node;
    else children.push(node);
    return { path: tree.canonical(located), node };
  };

  route("GET", "files/roots", () => ({ body: { roots: tree.roots.map((r) => r.root) } }));

  route("GET", "files/browse", (ctx) => {
    const located = place(ctx.query.get("path"));
    if (!isLocated(located)) return located;
    const folder = tree.nodeAt(located);
    if (!folder?.children) return { status: 404, body: detail.text("Carpeta no encontrada") };
    const names = namesOf(tree, located);
    return {
      body: {
        path: tree.canonical(located),
        entries: folder.children.map((child) =>
          fileEntry(tree.pathOf(located.root, [...names, child.name]), child),
        ),
      },
    };
  });

  // Depth first under the folder, as the box walks it, up to max_results (50 unless given).
  route("GET", "files/search", (ctx) => {
    const path = ctx.query.get("path");
    const pattern = ctx.query.get("pattern");
    if (!path || !pattern) return FIELD_REQUIRED();
    const limit = Number(ctx.query.get("max_results") ?? "50");
    if (!Number.isInteger(limit) || limit < 1) {
      return { status: 422, body: detail.list("max_results inválido") };
    }
    const located = tree.locate(path);
    const start = located && tree.nodeAt(located);
    if (!located || !start?.children) {
      return { status: 404, body: detail.text("Carpeta no encontrada") };
    }
    const matches = globTest(pattern);
    const names = namesOf(tree, located);
    const results: Record<string, unknown>[] = [];
    for (const [childPath, node] of tree.walk(located.root, start, names)) {
      if (results.length >= limit) break;
      if (matches(node.name)) results.push(fileEntry(childPath, node));
    }
    return { body: { results } };
  });

  route("GET", "files/read", (ctx, profileId) => {
    const located = place(ctx.query.get("path"));
    if (!isLocated(located)) return located;
    const node = tree.nodeAt(located);
    if (!node || node.children) return NOT_FOUND();
    recent(profileId, tree.canonical(located), "view");
    return { body: { content: new TextDecoder().decode(nodeBytes(node)) } };
  });

  route("GET", "files/raw", (ctx) => {
    const located = place(ctx.query.get("path"));
    if (!isLocated(located)) return located;
    const node = tree.nodeAt(located);
    if (!node || node.children) return NOT_FOUND();
    return bytesAnswer(nodeBytes(node), node.name);
  });

  route("GET", "files/download", (ctx) => {
    const located = place(ctx.query.get("path"));
    if (!isLocated(located)) return located;
    const node = tree.nodeAt(located);
    if (!node) return NOT_FOUND();
    if (!node.children) return bytesAnswer(nodeBytes(node), node.name, true);
    const names = namesOf(tree, located);
    const entries: ZipEntry[] = [];
    for (const [, child, childNames] of tree.walk(located.root, node, names)) {
      const inside = childNames.slice(names.length).join("/");
      entries.push(
        child.children
          ? { name: `${inside}/`, bytes: new Uint8Array() }
          : { name: inside, bytes: nodeBytes(child) },
      );
    }
    // The drive itself has no name of its own to give the archive.
    const zipName = located.segments.length > 0 ? `${node.name}.zip` : "nube.zip";
    return bytesAnswer(zipArchive(entries), zipName, true);
  });

  route("POST", "files/mkdir", (ctx, profileId) => {
    const made = create(body(ctx).path, (name) => ({
      name,
      children: [],
      size: 0,
      modified: now(),
    }));
    if (!("node" in made)) return made;
    recent(profileId, made.path, "create");
    return { body: { status: "ok", path: made.path } };
  });

  route("POST", "files/write", (ctx, profileId) => {
    const { path, content } = body(ctx);
    if (typeof content !== "string" && content !== undefined) return FIELD_REQUIRED();
    const existing = typeof path === "string" ? tree.find(path) : null;
    const bytes = new TextEncoder().encode(typeof content === "string" ? content : "");
    if (existing && !existing.children) {
      existing.bytes = bytes;
      existing.size = bytes.length;
      existing.sha256 = undefined;
      existing.modified = now();
      recent(profileId, String(path), "edit");
      return { body: { status: "ok" } };
    }
    const made = create(path, (name) => ({ name, bytes, size: bytes.length, modified: now() }));
    if (!("node" in made)) return made;
    recent(profileId, made.path, "create");
    return { body: { status: "ok", path: made.path } };
  });

  route("POST", "files/rename", (ctx, profileId) => {
    const { path, new_path: newPath } = body(ctx);
    const from = place(path);
    if (!isLocated(from)) return from;
    const to = place(newPath);
    if (!isLocated(to)) return to;
    const source = tree.parentOf(from);
    const target = tree.parentOf(to);
    if (!source || !target) return OUTSIDE();
    const node = tree.nodeAt(from);
    if (!node) return NOT_FOUND();
    if (!validName(target.name)) return { status: 422, body: detail.text("Nombre no válido") };
    if (
      target.parent.children?.some(
        (c) => c !== node && c.name.toLowerCase() === target.name.toLowerCase(),
      )
    ) {
      return { status: 409, body: detail.text("Ya existe un elemento con ese nombre") };
    }
    source.parent.children = source.parent.children?.filter((c) => c !== node);
    node.name = target.name;
    node.modified = now();
    target.parent.children?.push(node);
    recent(profileId, tree.canonical(to), "rename");
    return { body: { status: "ok" } };
  });

  route("POST", "files/upload", (ctx, profileId) => {
    const parts = multipartParts(ctx);
    if (!parts) return { status: 422, body: detail.list("Se esperaba un formulario") };
    const field = (name: string) => parts.find((p) => p.name === name);
    const path = field("path")?.data.toString("utf8");
    const file = field("file");
    if (!path || !file || file.fileName === null) return FIELD_REQUIRED();
    const overwrite = field("overwrite")?.data.toString("utf8") === "true";
    const bytes = new Uint8Array(file.data);
    const made = create(
      path,
      (name) => ({ name, bytes, size: bytes.length, modified: now() }),
      overwrite,
    );
    if (!("node" in made)) return made;
    recent(profileId, made.path, "upload");
    return { body: { status: "ok", path: made.path } };
  });

  // Resumable media uploads. An init for a name and size this user left unfinished resumes that
  // session at the bytes kept; a chunk must start exactly at the kept offset or earlier (a client
  // that lost its place starts over there), or the box answers 409 with its own X-Offset.
  route("POST", "media/upload/init", (ctx, profileId) => {
    const { name, size } = body(ctx);
    if (
      typeof name !== "string" ||
      !validName(name) ||
      typeof size !== "number" ||
      !Number.isSafeInteger(size) ||
      size <= 0
    ) {
      return { status: 422, body: detail.list("name y size son obligatorios") };
    }
    for (const session of uploads.values()) {
      if (
        !session.done &&
        session.profileId === profileId &&
        session.name === name &&
        session.size === size
      ) {
        return { body: { upload_id: session.id, offset: session.offset } };
      }
    }
    const id = `up-${nextUpload}`;
    nextUpload += 1;
    uploads.set(id, { id, profileId, name, size, parts: [], offset: 0, done: false });
    return { body: { upload_id: id, offset: 0 } };
  });

  const sessionOf = (ctx: RequestContext, profileId: string): UploadSession | Answer => {
    const session = uploads.get(ctx.params.id);
    if (!session || session.profileId !== profileId) {
      return { status: 404, body: detail.text("Subida desconocida") };
    }
    if (session.done) return { status: 409, body: detail.text("La subida ya terminó") };
    return session;
  };
  const isSession = (value: UploadSession | Answer): value is UploadSession => "parts" in value;

  route("PUT", "media/upload/:id", (ctx, profileId) => {
    const session = sessionOf(ctx, profileId);
    if (!isSession(session)) return session;
    const header = ctx.headers["x-offset"];
    const offset = typeof header === "string" && /^\d+$/.test(header) ? Number(header) : NaN;
    const conflict: Answer = {
      status: 409,
      headers: { "X-Offset": String(session.offset) },
      body: detail.text("Offset distinto"),
    };
    if (!Number.isSafeInteger(offset) || offset > session.offset) return conflict;
    if (offset + ctx.rawBody.length > session.size) {
      return { status: 413, body: detail.text("El trozo pasa del tamaño anunciado") };
    }
    truncate(session, offset);
    session.parts.push(Buffer.from(ctx.rawBody));
    session.offset = offset + ctx.rawBody.length;
    return { body: { offset: session.offset } };
  });

  route("POST", "media/upload/:id/complete", (ctx, profileId) => {
    const session = sessionOf(ctx, profileId);
    if (!isSession(session)) return session;
    if (session.offset !== session.size) {
      return { status: 409, body: detail.text(`Faltan ${session.size - session.offset} bytes`) };
    }
    const overwrite = body(ctx).overwrite === true;
    const ext = extensionOf(session.name);
    const folder = MEDIA_VIDEO.has(ext) ? "video" : MEDIA_AUDIO.has(ext) ? "audio" : "misc";
    const target = tree.find(tree.fromRel(folder));
    if (!target?.children) return { status: 500, body: detail.text("Falta la carpeta") };
    const name = overwrite ? session.name : tree.freeName(target, session.name);
    const whole = Buffer.concat(session.parts);
    const node: CloudNode = {
      name,
      size: session.size,
      sha256: createHash("sha256").update(whole).digest("hex"),
      modified: now(),
    };
    if (session.size <= KEEP_BYTES_UP_TO) node.bytes = new Uint8Array(whole);
    target.children = target.children.filter((c) => c.name !== name);
    target.children.push(node);
    session.done = true;
    session.parts = [];
    const relPath = `${folder}/${name}`;
    recent(profileId, tree.fromRel(relPath), "upload");
    return { body: { rel_path: relPath, size: session.size } };
  });
}

function truncate(session: UploadSession, offset: number): void {
  if (offset === session.offset) return;
  const kept = Buffer.concat(session.parts).subarray(0, offset);
  session.parts = [Buffer.from(kept)];
  session.offset = offset;
}

function namesOf(tree: CloudTree, located: Located): string[] {
  const canonical = tree.canonical(located);
  return canonical
    .slice(located.root.root.length)
    .split(located.root.separator)
    .filter((s) => s !== "");
}

/** A glob of "*" and "?" as a whole-name test, letter case ignored, every other character literal. */
function globTest(pattern: string): (name: string) => boolean {
  const source = [...pattern]
    .map((c) => (c === "*" ? ".*" : c === "?" ? "." : c.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")))
    .join("");
  const re = new RegExp(`^${source}$`, "i");
  return (name) => re.test(name);
}
