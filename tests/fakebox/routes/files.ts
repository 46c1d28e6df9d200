// The box's file listings over a small tree with a Windows drive root and a POSIX root, enough
// for path completion and the chat's "@": files/roots, files/browse and files/search, answered with
// the box's `FileEntry` records.
import { detail, isAnswer, requireUser, type FakeBox } from "../server";

interface Node {
  name: string;
  size?: number;
  children?: Node[];
}

const dir = (name: string, children: Node[] = []): Node => ({ name, children });
const file = (name: string, size = 1024): Node => ({ name, size });

const photos = Array.from({ length: 20 }, (_, i) =>
  file(`foto-${String(i + 1).padStart(2, "0")}.jpg`, 2_400_000),
);

const TREE: { root: string; separator: "\\" | "/"; children: Node[] }[] = [
  {
    root: "C:\\",
    separator: "\\",
    children: [
      dir("Program Files"),
      dir("USB-copias", [file("copia-enero.zip", 52_000_000)]),
      dir("Users", [
        dir("ana", [
          dir("Documentos", [file("carta.docx", 18_000), dir("R&D #1", [file("acta.md", 2_600)])]),
          dir("Fotos", [dir("album"), ...photos]),
          file("notas.txt", 900),
        ]),
        dir("Public"),
      ]),
      dir("Windows"),
      file("datos-us.txt", 300),
      file("usuarios.csv", 4_200),
    ],
  },
  {
    root: "/home/ana",
    separator: "/",
    children: [
      dir("Descargas", [file("factura.pdf", 88_000)]),
      dir("Documentos", [file("informe.pdf", 120_000), file("presupuesto.xlsx", 40_000)]),
      dir("Música"),
      file("documento-final.pdf", 230_000),
      file("notas.md", 1_200),
    ],
  },
];

const TEXT_EXTENSIONS = new Set(["txt", "md", "csv", "json"]);
const MODIFIED = "2026-11-03T10:15:00Z";

/** Windows paths compare without letter case, POSIX paths with it, as on those systems. */
function key(path: string): string {
  const trimmed = path.length > 1 && !/^[a-z]:\\$/i.test(path) ? path.replace(/[\\/]+$/, "") : path;
  return /^[a-z]:/i.test(trimmed) ? trimmed.toLowerCase() : trimmed;
}

function childPath(folder: string, separator: string, name: string): string {
  return folder.endsWith(separator) ? `${folder}${name}` : `${folder}${separator}${name}`;
}

function buildIndex(): Map<string, { path: string; entries: Record<string, unknown>[] }> {
  const index = new Map<string, { path: string; entries: Record<string, unknown>[] }>();
  const walk = (path: string, separator: string, children: Node[]) => {
    const entries = children.map((node) => {
      const full = childPath(path, separator, node.name);
      if (node.children) walk(full, separator, node.children);
      const dot = node.name.lastIndexOf(".");
      const extension = !node.children && dot > 0 ? node.name.slice(dot + 1).toLowerCase() : "";
      return {
        name: node.name,
        path: full,
        is_dir: Boolean(node.children),
        size: node.children ? 0 : (node.size ?? 0),
        modified: MODIFIED,
        extension,
        readable: TEXT_EXTENSIONS.has(extension),
      };
    });
    index.set(key(path), { path, entries });
  };
  for (const { root, separator, children } of TREE) walk(root, separator, children);
  return index;
}

/** A glob of "*" and "?" as a whole-name test, letter case ignored, every other character literal. */
function globTest(pattern: string): (name: string) => boolean {
  const source = [...pattern]
    .map((c) => (c === "*" ? ".*" : c === "?" ? "." : c.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")))
    .join("");
  const re = new RegExp(`^${source}$`, "i");
  return (name) => re.test(name);
}

export function installFileRoutes(box: FakeBox): void {
  const index = buildIndex();
  const roots = TREE.map((entry) => entry.root);

  box.route("GET", "files/roots", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { roots } };
  });

  box.route("GET", "files/browse", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const path = ctx.query.get("path");
    if (!path) return { status: 422, body: detail.list("Field required") };
    const wanted = key(path);
    const inside = roots.some((root) => {
      const base = key(root);
      return wanted === base || wanted.startsWith(base.endsWith("\\") ? base : `${base}/`);
    });
    if (!inside) return { status: 403, body: detail.text("Ruta fuera de las carpetas permitidas") };
    const folder = index.get(wanted);
    if (!folder) return { status: 404, body: detail.text("Carpeta no encontrada") };
    return { body: folder };
  });

  // Depth first under the folder, as the box walks it, up to max_results (50 unless given).
  box.route("GET", "files/search", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const path = ctx.query.get("path");
    const pattern = ctx.query.get("pattern");
    if (!path || !pattern) return { status: 422, body: detail.list("Field required") };
    const limit = Number(ctx.query.get("max_results") ?? "50");
    if (!Number.isInteger(limit) || limit < 1) {
      return { status: 422, body: detail.list("max_results inválido") };
    }
    const start = index.get(key(path));
    if (!start) return { status: 404, body: detail.text("Carpeta no encontrada") };
    const matches = globTest(pattern);
    const results: Record<string, unknown>[] = [];
    const walk = (entries: Record<string, unknown>[]) => {
      for (const entry of entries) {
        if (results.length >= limit) return;
        if (matches(String(entry.name))) results.push(entry);
        if (entry.is_dir) walk(index.get(key(String(entry.path)))?.entries ?? []);
      }
    };
    walk(start.entries);
    return { body: { results } };
  });
}
