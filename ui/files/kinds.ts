// Which files get which picture, preview and upload path, by extension (letter case ignored).

const set = (text: string) => new Set(text.split(" "));

/** Pictures read from files/raw, per design. */
export const CLASSIC_IMAGES = set("jpg jpeg png webp gif heic heif");
export const V3_IMAGES = set("png jpg jpeg gif webp heic heif bmp avif svg");
/** Videos with a poster from the cloud, per design. */
export const CLASSIC_VIDEOS = set("mp4 m4v mov webm");
export const V3_VIDEOS = set("mp4 m4v mov webm mkv avi");
/** Pictures the classic preview opens from files/raw. */
export const CLASSIC_PREVIEW_IMAGES = set("png jpg jpeg gif webp svg");
/** Files the v3 page shows as text and edits as notes. */
export const V3_TEXT = set("md markdown txt log csv json");
/** Code and data the classic preview shows monospaced. */
export const MONOSPACED = set(
  "js ts tsx jsx py sh sql json csv xml yaml yml css html htm log c cpp h rs go java",
);
/** The media the chunked upload takes above the plain upload's limit. */
export const MEDIA = set("mp4 m4v mov webm mp3 wav m4a aac ogg opus flac");

/** The plain upload's limit: 150 MiB. */
export const PLAIN_UPLOAD_LIMIT = 157_286_400;

export type Design = "classic" | "v3";

export type ThumbSource =
  { kind: "raw" } | { kind: "video-poster" } | { kind: "pdf-page"; dpi: number } | null;

/** Where a file's thumbnail comes from; the cloud's pictures need the file inside the root. */
export function thumbSource(ext: string, design: Design, insideRoot: boolean): ThumbSource {
  const images = design === "classic" ? CLASSIC_IMAGES : V3_IMAGES;
  const videos = design === "classic" ? CLASSIC_VIDEOS : V3_VIDEOS;
  if (images.has(ext)) return { kind: "raw" };
  if (!insideRoot) return null;
  if (videos.has(ext)) return { kind: "video-poster" };
  if (ext === "pdf") return { kind: "pdf-page", dpi: 48 };
  return null;
}

const BLOB_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  avif: "image/avif",
  heic: "image/heic",
  heif: "image/heif",
  svg: "image/svg+xml",
  pdf: "application/pdf",
};

/**
 * The type a fetched file is shown as, by its extension only: a box answer's own type never
 * decides what the page renders it as. Anything not a picture or a PDF is plain bytes.
 */
export const blobTypeFor = (ext: string) => BLOB_TYPES[ext] ?? "application/octet-stream";

/** How the chosen upload goes. */
export type UploadRoute = "plain" | "chunked" | "refused";

/**
 * Media above 150 MiB go in chunks in both designs; other big files go whole in the classic page
 * and are refused in the v3 page.
 */
export function uploadRoute(size: number, ext: string, design: Design): UploadRoute {
  if (size <= PLAIN_UPLOAD_LIMIT) return "plain";
  if (MEDIA.has(ext)) return "chunked";
  return design === "classic" ? "plain" : "refused";
}
