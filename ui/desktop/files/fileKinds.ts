// The one place that says which local files the program reads and how it names their types: the
// island's drop target and the main window's answer to it, the kiosk and home pages' attachments,
// the uploads to the user's cloud and the stage's viewers all take their lists from here, so they
// never disagree. Lists that look alike answer different questions, so none is derived from another.

/** The image endings read as pictures, with their MIME types. */
export const IMAGE_MIME_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
  bmp: "image/bmp",
  avif: "image/avif",
};

/** The MIME type an image without a known ending is sent as. */
export const FALLBACK_IMAGE_MIME = "image/png";

/** The endings a file dropped on the island may have: pictures, PDFs and plain-text formats. */
export const ISLAND_READABLE_ENDINGS: readonly string[] = [
  ...Object.keys(IMAGE_MIME_TYPES),
  "pdf",
  ...["txt", "md", "markdown", "csv", "tsv", "json", "log", "xml", "yml", "yaml", "ini", "toml"],
  ...["htm", "html", "css", "js", "jsx", "ts", "tsx", "py", "rs", "go", "java", "c", "cpp", "h"],
  ...["cs", "php", "rb", "sh", "ps1", "sql"],
];

/** The type each upload to the cloud is sent as, by ending. */
export const UPLOAD_MIME_TYPES: Readonly<Record<string, string>> = {
  mov: "video/quicktime",
  mp4: "video/mp4",
  m4v: "video/x-m4v",
  webm: "video/webm",
  avi: "video/x-msvideo",
  mkv: "video/x-matroska",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  m4a: "audio/mp4",
  aac: "audio/aac",
  ogg: "audio/ogg",
  flac: "audio/flac",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
  heic: "image/heic",
  heif: "image/heif",
  pdf: "application/pdf",
  zip: "application/zip",
};

/** What an upload of any other ending is sent as. */
export const FALLBACK_UPLOAD_MIME = "application/octet-stream";

/** The ending after the last dot, in lower case; "" without one. */
export function fileEnding(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot >= 0 ? name.slice(dot + 1).toLowerCase() : "";
}

// A table lookup that no ending ("constructor", "__proto__") can turn into Object's members.
const lookup = (table: Readonly<Record<string, string>>, ending: string) =>
  Object.hasOwn(table, ending) ? table[ending] : undefined;

/** Whether the island takes a file of this name (any letter case). */
export function isReadableFile(name: string): boolean {
  return ISLAND_READABLE_ENDINGS.includes(fileEnding(name));
}

export function imageMimeOf(name: string): string {
  return lookup(IMAGE_MIME_TYPES, fileEnding(name)) ?? FALLBACK_IMAGE_MIME;
}

export function uploadMimeOf(name: string): string {
  return lookup(UPLOAD_MIME_TYPES, fileEnding(name)) ?? FALLBACK_UPLOAD_MIME;
}

export type DesktopFileKind = "image" | "pdf" | "text";

export function desktopFileKind(name: string): DesktopFileKind {
  const ending = fileEnding(name);
  if (lookup(IMAGE_MIME_TYPES, ending)) return "image";
  return ending === "pdf" ? "pdf" : "text";
}

/** The viewer kinds the stage can show (the box's suggested `view.kind` of a cloud file). */
export const STAGE_KINDS = ["image", "pdf", "text", "office", "video", "audio"] as const;
export type StageFileKind = (typeof STAGE_KINDS)[number];

/** Office extensions the stage shows as the box's HTML rendering. */
export const STAGE_HTML_EXTENSIONS = ["docx", "pptx"] as const;

/** Spreadsheet extensions the stage shows as the box's text preview. */
export const STAGE_SHEET_EXTENSIONS = ["xlsx", "xls"] as const;
