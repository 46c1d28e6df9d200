// The box's file tree in memory: a Windows drive root (the user's cloud, with its fixed folders and
// a few demo files) and a POSIX root. Paths are the box's own, with its separators; a Windows path
// compares without letter case, a POSIX one with it, as on those systems. Nothing outside the two
// roots can be reached, ".." pieces included.
import { createHash } from "node:crypto";

export interface CloudNode {
  name: string;
  /** Folders have children; files have bytes or, for a big demo file, only a size and hash. */
  children?: CloudNode[];
  bytes?: Uint8Array;
  size: number;
  sha256?: string;
  modified: string;
}

export interface CloudRoot {
  root: string;
  separator: "\\" | "/";
  node: CloudNode;
}

/** The fixed folders under the cloud root, in the order the pages show them. */
export const FIXED_FOLDERS = [
  "documents",
  "images",
  "video",
  "audio",
  "spreadsheets",
  "data",
  "misc",
  "inbox",
] as const;

const MODIFIED = "2026-11-03T10:15:00Z";
const OLD = "2025-06-01T09:00:00Z";

const text = (value: string) => new TextEncoder().encode(value);

function dir(name: string, children: CloudNode[] = [], modified = MODIFIED): CloudNode {
  return { name, children, size: 0, modified };
}
/** A file of a given size whose bytes are made only when asked for. */
function sized(name: string, size = 1024, modified = MODIFIED): CloudNode {
  return { name, size, modified };
}
function textFile(name: string, content: string, modified = MODIFIED): CloudNode {
  const bytes = text(content);
  return { name, bytes, size: bytes.length, modified };
}

// One pixel of PNG: enough for a thumbnail or a preview to load.
export const PIXEL_PNG = Uint8Array.from(
  Buffer.from(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
    "base64",
  ),
);
const TINY_PDF = text(
  "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n",
);

const photos = () =>
  Array.from({ length: 20 }, (_, i) =>
    sized(`foto-${String(i + 1).padStart(2, "0")}.jpg`, 2_400_000),
  );

/** The demo tree: the names the "@" pickers' tests walk stay first, the fixed folders follow. */
export function demoRoots(): CloudRoot[] {
  const drive = dir("C:\\", [
    dir("Program Files"),
    dir("USB-copias", [sized("copia-enero.zip", 52_000_000)]),
    dir("Users", [
      dir("ana", [
        dir("Documentos", [sized("carta.docx", 18_000), dir("R&D #1", [sized("acta.md", 2_600)])]),
        dir("Fotos", [dir("album"), ...photos()]),
        sized("notas.txt", 900),
      ]),
      dir("Public"),
    ]),
    dir("Windows"),
    sized("datos-us.txt", 300),
    sized("usuarios.csv", 4_200),
    dir("documents", [
      textFile(
        "Plan de viaje.md",
        "# Viaje a Oaxaca\n\n- Vuelo el viernes\n- Hotel en el centro\n- Visitar Monte Albán\n",
      ),
      { name: "Contrato alquiler.pdf", bytes: TINY_PDF, size: TINY_PDF.length, modified: OLD },
      dir("Recetas", [
        textFile("mole.txt", "Mole poblano: chiles, chocolate, especias.\n"),
        textFile("tortillas.md", "# Tortillas\n\nMasa, agua y sal.\n"),
      ]),
    ]),
    dir("images", [
      { name: "playa.png", bytes: PIXEL_PNG, size: PIXEL_PNG.length, modified: MODIFIED },
      { name: "perro.png", bytes: PIXEL_PNG, size: PIXEL_PNG.length, modified: OLD },
    ]),
    dir("video", [sized("cumpleaños.mp4", 48_000_000, OLD)]),
    dir("audio", [sized("entrevista.mp3", 6_500_000)]),
    dir("spreadsheets", [
      textFile("gastos-diciembre.csv", "fecha,concepto,importe\n2026-12-01,Luz,42.10\n"),
    ]),
    dir("data", [textFile("ajustes.json", '{"tema":"claro","voz":true}\n')]),
    dir("misc"),
    dir("inbox", [textFile("factura-luz.txt", "Factura de la luz: 42,10 €\n")]),
  ]);
  const home = dir("/home/ana", [
    dir("Descargas", [sized("factura.pdf", 88_000)]),
    dir("Documentos", [sized("informe.pdf", 120_000), sized("presupuesto.xlsx", 40_000)]),
    dir("Música"),
    sized("documento-final.pdf", 230_000),
    textFile("notas.md", "# Notas\n\nIdeas sueltas.\n"),
  ]);
  return [
    { root: "C:\\", separator: "\\", node: drive },
    { root: "/home/ana", separator: "/", node: home },
  ];
}

export const extensionOf = (name: string) => {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
};

/** The bytes of a file: its own, or a filler of its size (lines of text for a readable one). */
export function nodeBytes(node: CloudNode): Uint8Array {
  if (node.bytes) return node.bytes;
  const filler = new Uint8Array(node.size);
  if (READABLE.has(extensionOf(node.name))) {
    const line = text("Línea de ejemplo.\n");
    for (let i = 0; i < filler.length; i += 1) filler[i] = line[i % line.length];
  } else {
    for (let i = 0; i < filler.length; i += 1) filler[i] = (i * 31) & 0xff;
  }
  return filler;
}

export function nodeHash(node: CloudNode): string {
  return node.sha256 ?? createHash("sha256").update(nodeBytes(node)).digest("hex");
}

export function treeSize(node: CloudNode): number {
  return node.children ? node.children.reduce((sum, child) => sum + treeSize(child), 0) : node.size;
}

export interface Located {
  root: CloudRoot;
  /** The names from the root down; empty for the root itself. */
  segments: string[];
}

/** The tree and its path rules. */
export class CloudTree {
  readonly roots: CloudRoot[];

  constructor(roots: CloudRoot[] = demoRoots()) {
    this.roots = roots;
  }

  get cloud(): CloudRoot {
    return this.roots[0];
  }

  /** Which root a path lies under and its names below it; null outside every root. */
  locate(path: string): Located | null {
    for (const root of this.roots) {
      const windows = root.separator === "\\";
      const norm = (value: string) => (windows ? value.toLowerCase() : value);
      const base = root.root.replace(/[\\/]+$/, "");
      const asked = windows ? path.replace(/\//g, "\\") : path;
      if (!norm(asked).startsWith(norm(base))) continue;
      const rest = asked.slice(base.length);
      if (rest !== "" && !rest.startsWith(root.separator)) continue;
      // ".." stays a name like any other: no child is called that, so it never climbs.
      const segments = rest.split(root.separator).filter((s) => s !== "");
      return { root, segments };
    }
    return null;
  }

  /** The node at the located place, walking by name (without case on Windows). */
  nodeAt(located: Located): CloudNode | null {
    const windows = located.root.separator === "\\";
    let node: CloudNode | undefined = located.root.node;
    for (const name of located.segments) {
      node = node?.children?.find((c) =>
        windows ? c.name.toLowerCase() === name.toLowerCase() : c.name === name,
      );
      if (!node) return null;
    }
    return node ?? null;
  }

  find(path: string): CloudNode | null {
    const located = this.locate(path);
    return located ? this.nodeAt(located) : null;
  }

  /** The full path of a node by its root and names, in the box's spelling. */
  pathOf(root: CloudRoot, names: string[]): string {
    if (names.length === 0) return root.root;
    const base = root.root.endsWith(root.separator) ? root.root : root.root + root.separator;
    return base + names.join(root.separator);
  }

  /** The canonical spelling of a located path (the stored names' case). */
  canonical(located: Located): string {
    const names: string[] = [];
    let node = located.root.node;
    for (const name of located.segments) {
      const windows = located.root.separator === "\\";
      const next = node.children?.find((c) =>
        windows ? c.name.toLowerCase() === name.toLowerCase() : c.name === name,
      );
      if (!next)
        return this.pathOf(located.root, [...names, ...located.segments.slice(names.length)]);
      names.push(next.name);
      node = next;
    }
    return this.pathOf(located.root, names);
  }

  /** The parent folder and the last name; null for a root. */
  parentOf(located: Located): { parent: CloudNode; name: string } | null {
    if (located.segments.length === 0) return null;
    const parent = this.nodeAt({ ...located, segments: located.segments.slice(0, -1) });
    if (!parent?.children) return null;
    return { parent, name: located.segments[located.segments.length - 1] };
  }

  /** The path relative to the cloud root with slashes, or null outside it. */
  relPath(path: string): string | null {
    const located = this.locate(path);
    if (!located || located.root !== this.cloud) return null;
    return this.canonical(located).slice(this.cloud.root.length).replace(/\\/g, "/");
  }

  /** The full path of a relative path of the cloud root. */
  fromRel(relPath: string): string {
    const names = relPath.split("/").filter((s) => s !== "");
    return this.pathOf(this.cloud, names);
  }

  /** A name free in the folder: the name, else "name (1).ext", "name (2).ext"… */
  freeName(folder: CloudNode, name: string): string {
    const taken = new Set((folder.children ?? []).map((c) => c.name.toLowerCase()));
    if (!taken.has(name.toLowerCase())) return name;
    const dot = name.lastIndexOf(".");
    const stem = dot > 0 ? name.slice(0, dot) : name;
    const ext = dot > 0 ? name.slice(dot) : "";
    for (let n = 1; ; n += 1) {
      const candidate = `${stem} (${n})${ext}`;
      if (!taken.has(candidate.toLowerCase())) return candidate;
    }
  }

  /** Every file and folder under a node with its path and names from the root, depth first. */
  *walk(
    root: CloudRoot,
    node: CloudNode,
    names: string[] = [],
  ): Generator<[string, CloudNode, string[]]> {
    for (const child of node.children ?? []) {
      const childNames = [...names, child.name];
      yield [this.pathOf(root, childNames), child, childNames];
      if (child.children) yield* this.walk(root, child, childNames);
    }
  }
}

/** The box's `FileEntry` of a node at a path. */
export function fileEntry(path: string, node: CloudNode): Record<string, unknown> {
  const extension = node.children ? "" : extensionOf(node.name);
  return {
    name: node.name,
    path,
    is_dir: Boolean(node.children),
    size: node.children ? 0 : node.size,
    modified: node.modified,
    extension,
    readable: READABLE.has(extension),
  };
}

const READABLE = new Set(["txt", "md", "markdown", "csv", "json", "log", "xml", "yaml", "yml"]);
