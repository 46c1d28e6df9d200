// Paths of the box as the files pages read them: the box's own separators (a Windows drive keeps
// its backslashes), the cloud root's relative paths, and the fixed folders under the root.

/** The fixed folders directly under the cloud root, in the order the pages show them. */
export const FIXED_FOLDERS = [
  ["documents", "Documentos"],
  ["images", "Imágenes"],
  ["video", "Videos"],
  ["audio", "Audio"],
  ["spreadsheets", "Hojas de cálculo"],
  ["data", "Datos"],
  ["misc", "Otros"],
  ["inbox", "Buzón"],
] as const;

export type FixedFolder = (typeof FIXED_FOLDERS)[number][0];

const FIXED_LABELS = new Map<string, string>(FIXED_FOLDERS);

/** The label of a fixed folder's name, or null for any other name. */
export const fixedLabel = (name: string): string | null => FIXED_LABELS.get(name) ?? null;

/** The position of a fixed folder (0 to 7), or 99 for any other name. */
export function fixedOrder(name: string): number {
  const at = FIXED_FOLDERS.findIndex(([key]) => key === name);
  return at < 0 ? 99 : at;
}

const endsInSeparator = (path: string) => /[\\/]$/.test(path);

/** A name inside a folder: one "/" between them, none when the folder already ends in one. */
export function joinPath(folder: string, name: string): string {
  return endsInSeparator(folder) ? `${folder}${name}` : `${folder}/${name}`;
}

/** The folder's own separator: a backslash when it holds one, else a slash. */
export const ownSeparator = (folder: string) => (folder.includes("\\") ? "\\" : "/");

/** A name inside a folder, joined with the folder's own separator. */
export function joinOwn(folder: string, name: string): string {
  return endsInSeparator(folder) ? `${folder}${name}` : `${folder}${ownSeparator(folder)}${name}`;
}

/** The same folder with a new last name, keeping the separator the path had there. */
export function renamedPath(path: string, name: string): string {
  const at = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return at < 0 ? name : `${path.slice(0, at + 1)}${name}`;
}

/**
 * One level up: the text before the last separator, read with slashes; a drive colon left alone
 * gets its slash back ("C:\x" gives "C:/").
 */
export function parentPath(path: string): string {
  const slashed = path.replace(/\\/g, "/").replace(/(.)\/+$/, "$1");
  const at = slashed.lastIndexOf("/");
  const parent = at <= 0 ? (at === 0 ? "/" : slashed) : slashed.slice(0, at);
  return /^[a-z]:$/i.test(parent) ? `${parent}/` : parent;
}

/** A path compared with another one: slashes, no trailing one, a drive's letter case ignored. */
export function samePath(a: string, b: string): boolean {
  const norm = (path: string) => {
    const slashed = path.replace(/\\/g, "/").replace(/(.)\/+$/, "$1");
    return /^[a-z]:/i.test(slashed) ? slashed.toLowerCase() : slashed;
  };
  return norm(a) === norm(b);
}

/** True when the folder is one of the box's roots, where "up one level" stops. */
export const isRootPath = (path: string, roots: readonly string[]) =>
  roots.some((root) => samePath(root, path));

/** The last name of a path: backslashes read as slashes, trailing slashes ignored. */
export function lastSegment(path: string): string {
  const parts = path
    .replace(/\\/g, "/")
    .split("/")
    .filter((part) => part !== "");
  return parts[parts.length - 1] ?? "";
}

/**
 * The path after the cloud root, with slashes and no leading one; null outside the root, where
 * the cloud's own endpoints cannot reach a file.
 */
export function relPath(root: string, path: string): string | null {
  const norm = (value: string) => value.replace(/\\/g, "/");
  const base = norm(root).replace(/\/+$/, "");
  const full = norm(path);
  const windows = /^[a-z]:/i.test(base);
  const head = full.slice(0, base.length);
  if ((windows ? head.toLowerCase() !== base.toLowerCase() : head !== base) || !full) return null;
  const rest = full.slice(base.length);
  if (rest !== "" && !rest.startsWith("/")) return null;
  return rest.replace(/^\/+/, "");
}

/**
 * The "Mi Nube" form of a place in the cloud: "Mi Nube", then the names from the root with the
 * fixed folder shown by its label, "/" between them, and a "/" after a folder when asked.
 */
export function miNubePath(rel: string, trailingSlash = false): string {
  const names = rel.split("/").filter((name) => name !== "");
  if (names.length > 0) names[0] = fixedLabel(names[0]) ?? names[0];
  const shown = ["Mi Nube", ...names].join("/");
  return trailingSlash ? `${shown}/` : shown;
}

/** The extension without its full stop, lower case; empty for none. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

/** The part of a name before its last full stop (all of it without one). */
export function stemLength(name: string): number {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? dot : name.length;
}
