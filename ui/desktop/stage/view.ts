// What the stage shows, as plain data: which cloud files it can show, the viewer's URLs for one of
// them, the sets of files, the window's size for each kind and the island's line for a view.
import { joinApiPath } from "../../shell/client";
import {
  STAGE_HTML_EXTENSIONS,
  STAGE_KINDS,
  STAGE_SHEET_EXTENSIONS,
  type StageFileKind,
} from "../files/fileKinds";
import type { IslandShowing } from "../island/protocol";

/** A cloud file record as the box's answers give it; only the fields read here are named. */
export interface CloudFile {
  rel_path?: unknown;
  name?: unknown;
  ext?: unknown;
  size?: unknown;
  mime?: unknown;
  subfolder?: unknown;
  view?: unknown;
  download_url?: unknown;
  [key: string]: unknown;
}

export type StageKind = StageFileKind | "grid" | "series";
export type StageSetKind = "grid" | "series";

/** The viewer's URLs of one file; only the ones its kind and extension use are present. */
export interface StageUrls {
  src: string;
  mediaSrc?: string;
  infoSrc?: string;
  posterSrc?: string;
  waveSrc?: string;
  pdfInfoSrc?: string;
  pdfPageTpl?: string;
  htmlSrc?: string;
  sheetSrc?: string;
}

/** One view of the stage: a file of the cloud, or a set of them. */
export interface StageView extends StageUrls {
  file: CloudFile & { rel_path: string; name: string };
  kind: StageKind;
  /** The API root the URLs were built on. */
  apiBase: string;
  /** The view token ("" for a set). */
  token: string;
  items?: StageView[];
  /** Set by the stage on an item picked from a grid: the grid to go back to. */
  back?: StageView;
}

/** Logical px, width × height. */
export type StageSize = [number, number];

export const STAGE_DEFAULT_SIZES: Record<Exclude<StageKind, "grid">, StageSize> = {
  image: [720, 520],
  pdf: [700, 900],
  text: [640, 540],
  office: [860, 820],
  video: [560, 360],
  audio: [460, 230],
  series: [960, 700],
};

/** The most files one set shows (and asks view tokens for). */
export const MAX_SET_ITEMS = 30;

const text = (value: unknown): string => (typeof value === "string" ? value : "");

/** The box's suggested viewer kind of a file, when it is one the stage has. */
export function stageKindOf(file: CloudFile): StageFileKind | null {
  const view = file.view;
  const kind = typeof view === "object" && view !== null ? (view as { kind?: unknown }).kind : null;
  return (STAGE_KINDS as readonly unknown[]).includes(kind) ? (kind as StageFileKind) : null;
}

/** Shown on the stage: a viewer kind of its own and no download-only address. */
export function stageEligible(file: unknown): file is CloudFile {
  if (typeof file !== "object" || file === null) return false;
  const record = file as CloudFile;
  const download = record.download_url;
  return (
    stageKindOf(record) !== null &&
    text(record.rel_path) !== "" &&
    (download === undefined || download === null || download === "")
  );
}

/** The extension as the URLs compare it: lower case, without its leading dot. */
export function normalExtension(ext: unknown): string {
  return text(ext).trim().replace(/^\.+/, "").toLowerCase();
}

/** The viewer's URLs under the API root, with the path and the token encoded into each. */
export function buildStageUrls(
  apiRoot: string,
  relPath: string,
  token: string,
  ext: string,
  kind: StageKind,
): StageUrls {
  const q = `rel_path=${encodeURIComponent(relPath)}&t=${encodeURIComponent(token)}`;
  const at = (path: string, extra = "") => `${joinApiPath(apiRoot, path)}?${q}${extra}`;
  const extension = normalExtension(ext);
  if (kind === "video" || kind === "audio") {
    const stream = at("media/stream");
    return {
      src: stream,
      mediaSrc: stream,
      infoSrc: at("cloud/file/media-info"),
      ...(kind === "video"
        ? { posterSrc: at("cloud/file/video-poster") }
        : { waveSrc: at("cloud/file/audio-waveform", "&bars=64") }),
    };
  }
  const urls: StageUrls = { src: at("cloud/file/preview") };
  if (kind === "pdf") {
    urls.pdfInfoSrc = at("cloud/file/pdf-info");
    urls.pdfPageTpl = at("cloud/file/pdf-page", "&page={page}&dpi=144");
  }
  if ((STAGE_HTML_EXTENSIONS as readonly string[]).includes(extension)) {
    urls.htmlSrc = at("cloud/file/office-html", "&dark=true");
  }
  if ((STAGE_SHEET_EXTENSIONS as readonly string[]).includes(extension)) {
    urls.sheetSrc = at("cloud/file/office-preview");
  }
  return urls;
}

const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/** The view of one eligible file with its token; the rel_path is the one the box answered with. */
export function fileView(
  file: CloudFile,
  kind: StageFileKind,
  relPath: string,
  token: string,
  apiRoot: string,
): StageView {
  const name = text(file.name) || baseName(relPath);
  return {
    file: { ...file, rel_path: relPath, name },
    kind,
    apiBase: apiRoot,
    token,
    ...buildStageUrls(apiRoot, relPath, token, text(file.ext), kind),
  };
}

/**
 * The set view of the eligible files that got a token (from the first 30), or null when fewer
 * than two did: a set of one is not a choice.
 */
export function candidatesPayload(
  files: readonly unknown[],
  tokens: Record<string, unknown>,
  kind: StageSetKind,
  apiRoot: string,
): StageView | null {
  const items: StageView[] = [];
  for (const file of files.filter(stageEligible).slice(0, MAX_SET_ITEMS)) {
    const relPath = text(file.rel_path);
    const token = Object.hasOwn(tokens, relPath) ? text(tokens[relPath]) : "";
    const fileKind = stageKindOf(file);
    if (token && fileKind) items.push(fileView(file, fileKind, relPath, token, apiRoot));
  }
  if (items.length < 2) return null;
  const n = items.length;
  return {
    file: {
      rel_path: `${kind}:${items[0].file.rel_path}`,
      name: kind === "series" ? `${n} fotos` : `${n} opciones`,
      ext: "",
      size: 0,
      mime: "",
      subfolder: "",
    },
    kind,
    apiBase: apiRoot,
    token: "",
    src: "",
    items,
  };
}

/** Grid columns: 2 up to 4 items, 3 up to 9, else 4. */
export function gridCols(n: number): number {
  if (n <= 4) return 2;
  return n <= 9 ? 3 : 4;
}

/** A grid's window: rows of tiles under the header and hint, at most 900 px high, 780 wide. */
export function gridSize(n: number): StageSize {
  const cols = gridCols(n);
  const rows = Math.ceil(Math.max(1, n) / cols);
  const tile = ((780 - 40 - 28 - 12 * (cols - 1)) / cols) * (10 / 16) + 12 + 26;
  const height = 112 + rows * tile + 12 * (rows - 1) + 16;
  return [780, Math.round(Math.min(900, height))];
}

/** The user's size for a kind, when stored as two numbers of at least 320 × 240. */
function storedSize(stored: unknown, kind: StageKind): StageSize | null {
  if (typeof stored !== "object" || stored === null) return null;
  const pair = Object.hasOwn(stored, kind) ? (stored as Record<string, unknown>)[kind] : null;
  if (!Array.isArray(pair) || pair.length !== 2) return null;
  const [width, height] = pair as unknown[];
  if (typeof width !== "number" || typeof height !== "number") return null;
  return width >= 320 && height >= 240 ? [width, height] : null;
}

/**
 * The window's size for a view: a grid by its items; the user's stored size for the kind (never
 * for images and videos, which the viewer fits to their content); else the kind's default.
 */
export function stageSizeFor(kind: StageKind, stored: unknown, n: number): StageSize {
  if (kind === "grid") return gridSize(n);
  const own = kind === "image" || kind === "video" ? null : storedSize(stored, kind);
  if (own) return own;
  return Object.hasOwn(STAGE_DEFAULT_SIZES, kind)
    ? STAGE_DEFAULT_SIZES[kind as keyof typeof STAGE_DEFAULT_SIZES]
    : STAGE_DEFAULT_SIZES.text;
}

const thumbOf = (view: StageView): string | null => {
  switch (view.kind) {
    case "image":
      return view.src || null;
    case "video":
      return view.posterSrc || null;
    case "pdf": {
      const query = view.src.split("?")[1] ?? "";
      return `${joinApiPath(view.apiBase, "cloud/file/pdf-page")}?${query}&page=0&dpi=72`;
    }
    case "grid":
    case "series":
      return view.items?.length ? thumbOf(view.items[0]) : null;
    default:
      return null;
  }
};

/** What the island shows for a view: its name, kind and a thumbnail where the kind has one. */
export function showingFor(view: StageView): IslandShowing {
  return { name: view.file.name, kind: view.kind, thumb: thumbOf(view) };
}

/** A timing sample for the box: how long a view took to show or to fail. */
export interface StageMetric {
  kind: string;
  outcome: "shown" | "failed";
  ms: number;
  reason: string;
}

export interface PendingView {
  kind: string;
  start: number;
}

export const MAX_METRIC_REASON = 200;

/**
 * Takes the view's pending entry and gives its sample, or null when none waits (a second
 * "shown", or a view presented before this page loaded).
 */
export function stageMetricFor(
  pending: Map<string, PendingView>,
  relPath: string,
  outcome: StageMetric["outcome"],
  reason: unknown,
  now: number,
): StageMetric | null {
  const entry = pending.get(relPath);
  if (!entry) return null;
  pending.delete(relPath);
  return {
    kind: entry.kind,
    outcome,
    ms: Math.round(Math.max(0, now - entry.start)),
    reason: text(reason).slice(0, MAX_METRIC_REASON),
  };
}

/** The last "stage:state" the stage reported for what it shows. */
export interface StageState {
  rel_path?: string;
  page?: number;
  pages?: number;
  time?: number;
  playing?: boolean;
  kind?: string;
}

export type StageFocusView = { page: number } | { time: number };

/** Where in the file the user is, for the next chat request: a PDF's page, a video's time. */
export function focusViewFor(state: StageState | null, kind: StageKind): StageFocusView | null {
  if (!state) return null;
  if (kind === "pdf" && typeof state.page === "number" && Number.isFinite(state.page)) {
    return { page: state.page };
  }
  if (kind === "video" && typeof state.time === "number" && Number.isFinite(state.time)) {
    return { time: Math.round(state.time * 10) / 10 };
  }
  return null;
}

/** A "stage:state" payload as the host keeps it; null for anything that is not an object. */
export function readStageState(payload: unknown): StageState | null {
  if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return null;
  const data = payload as Record<string, unknown>;
  const state: StageState = {};
  if (typeof data.rel_path === "string" && data.rel_path) state.rel_path = data.rel_path;
  for (const key of ["page", "pages", "time"] as const) {
    const value = data[key];
    if (typeof value === "number" && Number.isFinite(value)) state[key] = value;
  }
  if (typeof data.playing === "boolean") state.playing = data.playing;
  if (typeof data.kind === "string") state.kind = data.kind;
  return state;
}

const isView = (value: unknown): value is StageView => {
  if (typeof value !== "object" || value === null) return false;
  const view = value as Partial<StageView>;
  return (
    typeof view.kind === "string" &&
    typeof view.file === "object" &&
    view.file !== null &&
    typeof view.file.rel_path === "string" &&
    view.file.rel_path !== ""
  );
};

/** A view the stage reports as its current one ("stage:current"); null when it is not one. */
export function readStageView(payload: unknown): StageView | null {
  if (!isView(payload)) return null;
  const name = text(payload.file.name) || baseName(payload.file.rel_path);
  return { ...payload, file: { ...payload.file, name } };
}
