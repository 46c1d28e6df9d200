// The user's cloud files as the document studio and the file cards reach them: the text, the
// versions, saving and restoring, the download, and the kiosk's link previews.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { addVersion, fileBytes, storedBytes, type StoredUserFile } from "../userFiles";
import { multipartParts } from "./voice";

const CONTENT_TYPES: Record<string, string> = {
  md: "text/markdown; charset=utf-8",
  txt: "text/plain; charset=utf-8",
  csv: "text/csv; charset=utf-8",
  json: "application/json",
  html: "text/html; charset=utf-8",
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
};

const extensionOf = (name: string) => name.slice(name.lastIndexOf(".") + 1).toLowerCase();
const notFound = (): Answer => ({ status: 404, body: detail.text("Archivo no encontrado") });

type Found = { path: string; file: StoredUserFile } | Answer;

function findFile(ctx: RequestContext, path: unknown): Found {
  const claims = requireUser(ctx);
  if (isAnswer(claims)) return claims;
  if (typeof path !== "string" || path === "") {
    return { status: 422, body: detail.list("Field required") };
  }
  const file = ctx.box.state.userFiles.get(path);
  return file ? { path, file } : notFound();
}

const isFound = (found: Found): found is { path: string; file: StoredUserFile } => "file" in found;

const bodyOf = (ctx: RequestContext) =>
  (ctx.body && typeof ctx.body === "object" ? ctx.body : {}) as Record<string, unknown>;

export function installStudioRoutes(box: FakeBox): void {
  const now = () => new Date(box.clock.now()).toISOString();

  // The box answers the file's text as the body itself, whatever the file's type.
  box.route("GET", "user-files/preview", (ctx) => {
    const found = findFile(ctx, ctx.query.get("path"));
    if (!isFound(found)) return found;
    return {
      chunks: [found.file.content],
      headers: { "Content-Type": "text/plain; charset=utf-8" },
    };
  });

  box.route("GET", "user-files/versions", (ctx) => {
    const found = findFile(ctx, ctx.query.get("path"));
    if (!isFound(found)) return found;
    const versions = found.file.versions.map((v) => ({
      version: v.version,
      change_summary: v.change_summary,
      created_at: v.created_at,
      size: v.size,
    }));
    return { body: { versions } };
  });

  box.route("PATCH", "user-files/content", (ctx) => {
    const body = bodyOf(ctx);
    const found = findFile(ctx, body.path);
    if (!isFound(found)) return found;
    if (typeof body.content !== "string") {
      return { status: 422, body: detail.list("Field required") };
    }
    found.file.content = body.content;
    const summary = typeof body.change_summary === "string" ? body.change_summary : "";
    const version = addVersion(found.file, summary, now());
    return { body: { ok: true, version: version.version } };
  });

  box.route("POST", "user-files/versions/restore", (ctx) => {
    const body = bodyOf(ctx);
    const found = findFile(ctx, body.path);
    if (!isFound(found)) return found;
    const wanted = found.file.versions.find((v) => v.version === body.version);
    if (!wanted) return { status: 404, body: detail.text("Versión no encontrada") };
    found.file.content = wanted.content;
    addVersion(found.file, `Restaurado desde la versión ${wanted.version}`, now());
    return { body: { ok: true } };
  });

  box.route("GET", "user-files/download", (ctx) => {
    const found = findFile(ctx, ctx.query.get("path"));
    if (!isFound(found)) return found;
    const { name } = found.file;
    return {
      chunks: [fileBytes(found.file)],
      headers: {
        "Content-Type": CONTENT_TYPES[extensionOf(name)] ?? "application/octet-stream",
        "Content-Disposition": `attachment; filename="${name}"`,
      },
    };
  });

  // A file sent from the desktop lands under its own name; the box needs no workspace header here.
  box.route("POST", "user-files/upload", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const file = multipartParts(ctx)?.find((part) => part.name === "file");
    if (!file?.fileName) return { status: 422, body: detail.list("Field required") };
    const name = file.fileName;
    const bytes = new Uint8Array(file.data);
    ctx.box.state.userFiles.set(name, storedBytes(name, bytes));
    const ext = extensionOf(name);
    return {
      body: {
        file: {
          rel_path: name,
          name,
          ext,
          size: bytes.length,
          mime: file.type || CONTENT_TYPES[ext],
        },
      },
    };
  });

  box.route("GET", "quick/link-preview", (ctx) => {
    if (!ctx.auth) return { status: 401, body: detail.text("Kiosk token required") };
    const url = ctx.query.get("url") ?? "";
    let host: string;
    try {
      host = new URL(url).hostname.replace(/^www\./, "");
    } catch {
      return { status: 422, body: detail.text("URL inválida") };
    }
    const known = ctx.box.state.linkPreviews.get(url);
    return {
      body: {
        title: known?.title ?? `Página de ${host}`,
        description: known?.description ?? "",
        image: known?.image ?? null,
      },
    };
  });
}
