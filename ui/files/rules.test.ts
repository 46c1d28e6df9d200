// The files pages' pure rules: sizes, paths, order, kinds and the upload route.
import { describe, expect, it } from "vitest";
import type { FileEntry } from "./entries";
import { readFileEntry } from "./entries";
import { blobTypeFor, thumbSource, uploadRoute } from "./kinds";
import { classicCounts, filterByName, sortClassic, sortV3 } from "./listing";
import {
  isRootPath,
  joinOwn,
  joinPath,
  lastSegment,
  miNubePath,
  parentPath,
  relPath,
  renamedPath,
  stemLength,
} from "./paths";
import { classicSize, v3Size } from "./sizes";

describe("size texts", () => {
  it.each([
    [0, "0 B", "0 B"],
    [999, "999 B", "999 B"],
    [1000, "1000 B", "1 KB"],
    [1536, "1.5 KB", "2 KB"],
    [10 * 1024, "10 KB", "10 KB"],
    [5_500_000, "5.2 MB", "5.5 MB"],
    [150_000_000, "143 MB", "150 MB"],
    [99_940_000_000, "93 GB", "99.9 GB"],
    [2 * 1024 ** 4, "2.0 TB", "2.2 TB"],
  ])("%d bytes read %j in the classic page and %j in the v3 page", (bytes, classic, v3) => {
    expect([classicSize(bytes), v3Size(bytes)]).toEqual([classic, v3]);
  });
});

describe("paths", () => {
  it.each([
    [
      "a folder without a separator at the end",
      "C:\\Users",
      "x.txt",
      "C:\\Users/x.txt",
      "C:\\Users\\x.txt",
    ],
    ["a folder ending in a backslash", "C:\\", "x.txt", "C:\\x.txt", "C:\\x.txt"],
    ["a folder ending in a slash", "/home/ana/", "x.txt", "/home/ana/x.txt", "/home/ana/x.txt"],
    ["a POSIX folder", "/home/ana", "x.txt", "/home/ana/x.txt", "/home/ana/x.txt"],
  ])("joins a name to %s", (_case, folder, name, classic, v3) => {
    expect([joinPath(folder, name), joinOwn(folder, name)]).toEqual([classic, v3]);
  });

  it.each([
    ["C:\\x", "C:/"],
    ["C:\\Users\\ana", "C:/Users"],
    ["C:\\Users\\ana\\", "C:/Users"],
    ["/home/ana/Documentos", "/home/ana"],
    ["/home", "/"],
  ])("goes up from %j to %j", (path, parent) => {
    expect(parentPath(path)).toBe(parent);
  });

  it.each([
    ["C:\\", true],
    ["c:/", true],
    ["/home/ana/", true],
    ["C:\\Users", false],
    ["/home", false],
  ])("stops going up at a root of the box: %j is a root %s", (path, root) => {
    expect(isRootPath(path, ["C:\\", "/home/ana"])).toBe(root);
  });

  it.each([
    ["C:\\", "C:\\documents\\Recetas\\mole.txt", "documents/Recetas/mole.txt"],
    ["C:\\", "c:\\video", "video"],
    ["C:\\", "C:\\", ""],
    ["/home/ana", "/home/ana/notas.md", "notas.md"],
    ["/home/ana", "/home/anabel/x", null],
    ["C:\\", "/home/ana/notas.md", null],
  ])("under the root %j, %j is %j", (root, path, rel) => {
    expect(relPath(root, path)).toBe(rel);
  });

  it.each([
    ["video/cumpleaños.mp4", false, "Mi Nube/Videos/cumpleaños.mp4"],
    ["documents/Recetas", true, "Mi Nube/Documentos/Recetas/"],
    ["Proyectos/plan.md", false, "Mi Nube/Proyectos/plan.md"],
    ["", true, "Mi Nube/"],
  ])("shows %j as %j", (rel, isDir, shown) => {
    expect(miNubePath(rel, isDir)).toBe(shown);
  });

  it.each([
    ["C:\\docs\\a.txt", "b.txt", "C:\\docs\\b.txt"],
    ["/home/ana/a", "b", "/home/ana/b"],
  ])("renames %j to %j in its folder", (path, name, renamed) => {
    expect(renamedPath(path, name)).toBe(renamed);
  });

  it.each([
    ["C:\\Users\\ana\\", "ana"],
    ["/home/ana/notas.md", "notas.md"],
    ["C:\\", "C:"],
  ])("names %j by %j", (path, name) => {
    expect(lastSegment(path)).toBe(name);
  });

  it.each([
    ["informe.final.pdf", 13],
    ["LEEME", 5],
    [".bashrc", 7],
  ])("preselects the name of %j before its last full stop", (name, length) => {
    expect(stemLength(name)).toBe(length);
  });
});

const entry = (name: string, over: Partial<FileEntry> = {}): FileEntry => ({
  name,
  path: `C:\\${name}`,
  is_dir: false,
  size: 0,
  modified: "2026-01-01T00:00:00Z",
  extension: "",
  readable: false,
  ...over,
});
const names = (entries: FileEntry[]) => entries.map((e) => e.name);

describe("listing order", () => {
  const listing = [
    entry("Zeta.txt", { size: 10, modified: "2026-03-01T00:00:00Z" }),
    entry("árbol.txt", { size: 30, modified: "2026-01-01T00:00:00Z" }),
    entry("Beta.txt", { size: 20, modified: "2026-02-01T00:00:00Z" }),
    entry("Proyectos", { is_dir: true }),
    entry("inbox", { is_dir: true }),
    entry("documents", { is_dir: true }),
  ];

  it.each([
    ["name", true, false, ["documents", "inbox", "Proyectos", "árbol.txt", "Beta.txt", "Zeta.txt"]],
    [
      "name",
      false,
      false,
      ["Proyectos", "inbox", "documents", "Zeta.txt", "Beta.txt", "árbol.txt"],
    ],
    ["name", false, true, ["documents", "inbox", "Proyectos", "Zeta.txt", "Beta.txt", "árbol.txt"]],
    ["size", true, true, ["documents", "inbox", "Proyectos", "Zeta.txt", "Beta.txt", "árbol.txt"]],
    [
      "modified",
      false,
      true,
      ["documents", "inbox", "Proyectos", "Zeta.txt", "Beta.txt", "árbol.txt"],
    ],
  ] as const)("classic by %s, ascending %s, at the root %s", (key, ascending, atRoot, order) => {
    expect(names(sortClassic(listing, key, ascending, atRoot))).toEqual(order);
  });

  it.each([
    ["name", ["documents", "inbox", "Proyectos", "árbol.txt", "Beta.txt", "Zeta.txt"]],
    ["modified", ["documents", "inbox", "Proyectos", "Zeta.txt", "Beta.txt", "árbol.txt"]],
    ["size", ["documents", "inbox", "Proyectos", "árbol.txt", "Beta.txt", "Zeta.txt"]],
  ] as const)("v3 by %s", (key, order) => {
    expect(names(sortV3(listing, key))).toEqual(order);
  });

  it("counts folders, files and their size, or the results of a search", () => {
    expect(classicCounts(listing, false)).toBe("3 carpetas, 3 archivos · 60 B");
    expect(classicCounts(listing.slice(0, 1), true)).toBe("1 resultado");
    expect(classicCounts([listing[3]], false)).toBe("1 carpeta, 0 archivos · 0 B");
  });

  it("filters by a piece of the name without letter case", () => {
    expect(names(filterByName(listing, " BETA "))).toEqual(["Beta.txt"]);
    expect(names(filterByName(listing, ""))).toHaveLength(6);
  });

  it("renders an entry missing fields and skips what is no entry", () => {
    expect(readFileEntry({ path: "C:\\a\\raro.PDF" })).toEqual({
      name: "raro.PDF",
      path: "C:\\a\\raro.PDF",
      is_dir: false,
      size: 0,
      modified: "",
      extension: "pdf",
      readable: false,
    });
    expect([readFileEntry(null), readFileEntry({}), readFileEntry("x")]).toEqual([
      null,
      null,
      null,
    ]);
  });
});

describe("kinds", () => {
  it.each([
    ["heic", "classic", true, { kind: "raw" }],
    ["bmp", "classic", true, null],
    ["bmp", "v3", true, { kind: "raw" }],
    ["mkv", "classic", true, null],
    ["mkv", "v3", true, { kind: "video-poster" }],
    ["pdf", "v3", true, { kind: "pdf-page", dpi: 48 }],
    ["pdf", "classic", false, null],
    ["mp4", "v3", false, null],
    ["png", "classic", false, { kind: "raw" }],
  ] as const)("a %s file in the %s page, inside the root %s", (ext, design, inside, source) => {
    expect(thumbSource(ext, design, inside)).toEqual(source);
  });

  it.each([
    ["png", "image/png"],
    ["pdf", "application/pdf"],
    ["html", "application/octet-stream"],
    ["svg", "image/svg+xml"],
  ])("types a %s blob as %s", (ext, type) => {
    expect(blobTypeFor(ext)).toBe(type);
  });

  it.each([
    [157_286_400, "mp4", "classic", "plain"],
    [157_286_401, "mp4", "classic", "chunked"],
    [157_286_400, "MOV".toLowerCase(), "v3", "plain"],
    [157_286_401, "flac", "v3", "chunked"],
    [200_000_000, "pdf", "v3", "refused"],
    [200_000_000, "pdf", "classic", "plain"],
    [157_286_401, "mkv", "v3", "refused"],
  ] as const)("%d bytes of %s in the %s page go %s", (size, ext, design, route) => {
    expect(uploadRoute(size, ext, design)).toBe(route);
  });
});
