// The desktop's routes: the agent's acknowledgement of each action command and the screen sent
// for analysis, taken from a signed-in user or a kiosk session and kept in order for the tests;
// and the stage's view tokens for the user's cloud files and its timing samples. Their statuses
// come from `box.script`; the commands themselves reach the page with `box.notify`.
import { randomUUID } from "node:crypto";
import { extensionOf } from "../cloudTree";
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { beachPng, sniffedImageType, type Rgb } from "../demoImages";
import { fileBytes, storedBytes, type StoredUserFile } from "../userFiles";
import { bodyOf } from "./shell";

export interface AckRecord {
  command_id: unknown;
  device_id: unknown;
  accepted: unknown;
  executed: unknown;
  reason: unknown;
}

export interface VisionRecord {
  command_id: string;
  question: string;
  /** The decoded image's bytes. */
  image: Buffer;
}

export interface DesktopControls {
  /** Every acknowledgement the box took, in arrival order. */
  readonly acks: AckRecord[];
  /** Every screen the box took for analysis. */
  readonly visions: VisionRecord[];
  /** Called with each acknowledgement as it arrives (the fake box by hand prints them). */
  onAck: ((ack: AckRecord) => void) | null;
  /** Every timing sample the stage host posted, in arrival order. */
  readonly stageEvents: Record<string, unknown>[];
  /** Paths POST cloud/file/view-tokens leaves out of its answer, as a box that lost them. */
  readonly withheldTokens: Set<string>;
  /** The view tokens the box issued: token to the path it opens. */
  readonly viewTokens: Map<string, string>;
  /**
   * The content type the viewer's preview answers with for a path, whatever its name says: the box
   * labels what strangers drop in the cloud as it sees fit (an HTML page named .pdf as text/html).
   */
  readonly servedTypes: Map<string, string>;
}

const controls = new WeakMap<FakeBox, DesktopControls>();

export function desktopControls(box: FakeBox): DesktopControls {
  let found = controls.get(box);
  if (!found) {
    found = {
      acks: [],
      visions: [],
      onAck: null,
      stageEvents: [],
      withheldTokens: new Set(),
      viewTokens: new Map(),
      servedTypes: new Map(),
    };
    controls.set(box, found);
  }
  return found;
}

/** The claims of a signed-in user's or a kiosk session's token, or the box's 401. */
function anySession(ctx: RequestContext): Answer | null {
  return ctx.auth ? null : { status: 401, body: detail.text("Not authenticated") };
}

const ADDRESS = /\b(https?:\/\/[^\s"'«»]+|(?:[a-z0-9-]+\.)+[a-z]{2,}(?:\/[^\s"'«»]*)?)/i;

/**
 * The demo's open_url command for a chat message: the address the message names, as the user's own
 * words, or one the assistant chose when it names none.
 */
export function demoOpenUrl(message: string): Record<string, unknown> {
  const named = ADDRESS.exec(message)?.[1]?.replace(/[.,;:!?)]+$/, "");
  const url = named ? (/^https?:\/\//i.test(named) ? named : `https://${named}`) : null;
  return {
    type: "action_command",
    command: {
      id: randomUUID(),
      verb: "open_url",
      args: { url: url ?? "https://example.com/" },
      origin: { channel: "app" },
      from_user: url !== null,
      said: message,
      issued_at: new Date().toISOString(),
    },
  };
}

// ---- the stage ----------------------------------------------------------------------------------

/** The viewer kind the box suggests for a file's extension; null for one the stage cannot show. */
const VIEW_KINDS: Record<string, string> = {
  jpg: "image",
  jpeg: "image",
  png: "image",
  webp: "image",
  gif: "image",
  pdf: "pdf",
  txt: "text",
  md: "text",
  csv: "text",
  json: "text",
  docx: "office",
  pptx: "office",
  xlsx: "office",
  xls: "office",
  odt: "office",
  mp4: "video",
  mov: "video",
  webm: "video",
  mp3: "audio",
  wav: "audio",
  m4a: "audio",
};

const MIME_TYPES: Record<string, string> = {
  jpg: "image/jpeg",
  png: "image/png",
  pdf: "application/pdf",
  txt: "text/plain",
  md: "text/markdown",
  mp4: "video/mp4",
  webm: "video/webm",
  mp3: "audio/mpeg",
};

/** The demo's cloud files of every kind the stage shows: a photo set, a PDF, a video, an audio. */
export const STAGE_DEMO_FILES = {
  photos: ["fotos/playa-1.jpg", "fotos/playa-2.jpg", "fotos/playa-3.jpg"],
  pdf: "documentos/contrato.pdf",
  text: "documentos/notas.txt",
  video: "videos/video-playa.webm",
  audio: "musica/cancion-del-mar.mp3",
} as const;

// The photos are real pictures (the viewer fits them to their size); the other kinds hold a few
// bytes that begin their format, enough for the viewer's probe, until `setDemoVideo` brings the
// playable video.
const PHOTO_SKIES: [number, number, Rgb, Rgb][] = [
  [1200, 800, [70, 130, 200], [170, 215, 240]],
  [800, 1000, [240, 150, 90], [250, 210, 160]],
  [1600, 900, [30, 60, 120], [90, 160, 200]],
];
let photoBytes: Uint8Array[] | null = null;
const photos = () =>
  (photoBytes ??= PHOTO_SKIES.map(([w, h, top, bottom]) => beachPng(w, h, top, bottom)));
const demoBytes = (): [string, Uint8Array][] => [
  ...STAGE_DEMO_FILES.photos.map((path, i): [string, Uint8Array] => [path, photos()[i]]),
  [STAGE_DEMO_FILES.pdf, Buffer.from("%PDF-1.4\n%demo\n")],
  // WebM's EBML header, doc type "webm".
  [
    STAGE_DEMO_FILES.video,
    Uint8Array.from([0x1a, 0x45, 0xdf, 0xa3, 0x87, 0x42, 0x82, 0x84, ...Buffer.from("webm")]),
  ],
  [STAGE_DEMO_FILES.audio, Uint8Array.from([...Buffer.from("ID3"), 4, 0, 0, 0, 0, 0, 0])],
];

/** The demo's video becomes these bytes (tests/fakebox/demoVideo.ts makes a playable one). */
export function setDemoVideo(box: FakeBox, bytes: Uint8Array): void {
  const path = STAGE_DEMO_FILES.video;
  box.state.userFiles.set(path, storedBytes(path.slice(path.lastIndexOf("/") + 1), bytes));
}

/** The cloud file record of a stored file, as the box's chat answers and file lists give it. */
export function stageRecord(relPath: string, file: StoredUserFile): Record<string, unknown> {
  const ext = extensionOf(file.name);
  const slash = relPath.lastIndexOf("/");
  const kind = VIEW_KINDS[ext] ?? "download";
  return {
    rel_path: relPath,
    name: file.name,
    ext: ext ? `.${ext}` : "",
    size: fileBytes(file).length,
    mime: MIME_TYPES[ext] ?? "application/octet-stream",
    subfolder: slash > 0 ? relPath.slice(0, slash) : "",
    view: { kind },
  };
}

/** The record of a path among the user's files; null when the cloud has no such file. */
export function userFileRecord(box: FakeBox, relPath: string): Record<string, unknown> | null {
  const file = box.state.userFiles.get(relPath);
  return file ? stageRecord(relPath, file) : null;
}

/**
 * Whether a view token is the box's own and was issued for that path: the check of the viewer's
 * URLs, where the token is the only authorization they carry.
 */
export function viewTokenOpens(box: FakeBox, token: string, relPath: string): boolean {
  return desktopControls(box).viewTokens.get(token) === relPath;
}

/**
 * The demo's answer line for a "muéstrame …" question: the photo set as a series, or one of the
 * demo files as an attachment; null for any other question.
 */
export function demoStageLine(box: FakeBox, folded: string): Record<string, unknown> | null {
  if (!/\b(muestrame|ensename)\b/.test(folded)) return null;
  if (/\bfotos\b/.test(folded)) {
    const items = STAGE_DEMO_FILES.photos.map((path) => userFileRecord(box, path));
    return { type: "file_series", content: { items: items.filter((item) => item !== null) } };
  }
  const wanted: [RegExp, string][] = [
    [/\bvideo\b/, STAGE_DEMO_FILES.video],
    [/\b(contrato|pdf)\b/, STAGE_DEMO_FILES.pdf],
    [/\b(cancion|audio)\b/, STAGE_DEMO_FILES.audio],
    [/\bnotas\b/, STAGE_DEMO_FILES.text],
  ];
  const path = wanted.find(([words]) => words.test(folded))?.[1];
  const record = path ? userFileRecord(box, path) : null;
  return record ? { type: "file_attached", content: record } : null;
}

function installStageRoutes(box: FakeBox): void {
  const desktop = desktopControls(box);
  for (const [path, bytes] of demoBytes()) {
    if (!box.state.userFiles.has(path)) {
      box.state.userFiles.set(path, storedBytes(path.slice(path.lastIndexOf("/") + 1), bytes));
    }
  }
  const issue = (relPath: string) => {
    const token = randomUUID();
    desktop.viewTokens.set(token, relPath);
    return token;
  };

  box.route("GET", "cloud/file/view-token", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const relPath = ctx.query.get("rel_path") ?? "";
    if (!relPath) return { status: 422, body: detail.list("rel_path requerido") };
    if (!box.state.userFiles.has(relPath)) {
      return { status: 404, body: detail.text("Archivo no encontrado") };
    }
    return { body: { token: issue(relPath), rel_path: relPath } };
  });

  box.route("POST", "cloud/file/view-tokens", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const paths = bodyOf(ctx).rel_paths;
    if (!Array.isArray(paths) || !paths.every((p) => typeof p === "string")) {
      return { status: 422, body: detail.list("rel_paths requerido") };
    }
    if (paths.length > 30) return { status: 422, body: detail.list("Máximo 30 archivos") };
    const tokens: Record<string, string> = {};
    for (const path of paths as string[]) {
      if (box.state.userFiles.has(path) && !desktop.withheldTokens.has(path)) {
        tokens[path] = issue(path);
      }
    }
    return { body: { tokens } };
  });

  installViewerRoutes(box);

  box.route("POST", "desktop/stage-event", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    if (body.outcome !== "shown" && body.outcome !== "failed") {
      return { status: 422, body: detail.list("outcome inválido") };
    }
    desktop.stageEvents.push({ ...body });
    return { body: { ok: true } };
  });
}

// ---- the stage viewer's URLs ----------------------------------------------------------------------

const PLAYABLE = new Set(["mp4", "webm", "mp3", "wav", "m4a", "ogg"]);
const CONTENT_TYPES: Record<string, string> = {
  ...MIME_TYPES,
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
  csv: "text/csv",
  json: "application/json",
  mov: "video/quicktime",
  wav: "audio/wav",
  m4a: "audio/mp4",
};

/** The file a viewer URL opens, or the box's refusal: the token must be the one issued for it. */
function viewedFile(
  box: FakeBox,
  ctx: RequestContext,
): { relPath: string; file: StoredUserFile } | Answer {
  const relPath = ctx.query.get("rel_path") ?? "";
  const token = ctx.query.get("t") ?? "";
  if (!relPath || !token) return { status: 422, body: detail.list("rel_path y t requeridos") };
  if (!viewTokenOpens(box, token, relPath)) {
    return { status: 403, body: detail.text("Permiso de vista inválido") };
  }
  const file = box.state.userFiles.get(relPath);
  if (!file) return { status: 404, body: detail.text("Archivo no encontrado") };
  return { relPath, file };
}

const bytesAnswer = (bytes: Uint8Array, type: string, status = 200, extra = {}): Answer => ({
  status,
  headers: { "Content-Type": type, "Content-Length": String(bytes.length), ...extra },
  chunks: [bytes],
});

const typeOf = (name: string, bytes: Uint8Array) =>
  sniffedImageType(bytes) ?? CONTENT_TYPES[extensionOf(name)] ?? "application/octet-stream";

/** A picture of one page or one frame, drawn for the demo: a sheet of paper or a dark frame. */
let pagePng: Uint8Array | null = null;
let posterPng: Uint8Array | null = null;

function installViewerRoutes(box: FakeBox): void {
  const viewer = (
    path: string,
    answer: (relPath: string, file: StoredUserFile, ctx: RequestContext) => Answer,
  ) =>
    box.route("GET", path, (ctx) => {
      // Without a view token the request is the cloud library's, which shares these paths.
      if (!ctx.query.has("t")) return { next: true };
      const found = viewedFile(box, ctx);
      return "file" in found ? answer(found.relPath, found.file, ctx) : found;
    });

  viewer("cloud/file/preview", (relPath, file, ctx) => {
    const bytes = fileBytes(file);
    const max = Number(ctx.query.get("max_bytes") ?? "");
    const cut = Number.isInteger(max) && max > 0 ? bytes.slice(0, max) : bytes;
    return bytesAnswer(
      cut,
      desktopControls(box).servedTypes.get(relPath) ?? typeOf(file.name, bytes),
    );
  });
  viewer("cloud/file/media-info", (_relPath, file) => {
    const ext = extensionOf(file.name);
    return PLAYABLE.has(ext)
      ? { body: { playable: true, reason: "" } }
      : { body: { playable: false, reason: `El formato .${ext} no se reproduce aquí.` } };
  });
  viewer("cloud/file/video-poster", () =>
    bytesAnswer((posterPng ??= beachPng(640, 360, [20, 40, 70], [60, 110, 150])), "image/png"),
  );
  viewer("cloud/file/audio-waveform", (relPath) => {
    const bars = 64;
    const seed = [...relPath].reduce((sum, c) => sum + c.charCodeAt(0), 0);
    const peaks = Array.from(
      { length: bars },
      (_, i) => 0.2 + 0.7 * Math.abs(Math.sin((i + seed) / 5)),
    );
    return { body: { peaks: peaks.map((p) => Math.round(p * 100) / 100) } };
  });
  // Bytes that do not begin a PDF are nothing the box can render page by page.
  viewer("cloud/file/pdf-info", (_relPath, file) =>
    Buffer.from(fileBytes(file).slice(0, 5)).toString("latin1") === "%PDF-"
      ? { body: { renderable: true, pages: 3 } }
      : { body: { renderable: false } },
  );
  viewer("cloud/file/pdf-page", (_relPath, _file, ctx) => {
    const page = Number(ctx.query.get("page") ?? "");
    if (!Number.isInteger(page) || page < 0 || page >= 3) {
      return { status: 404, body: detail.text("Página fuera del documento") };
    }
    return bytesAnswer(
      (pagePng ??= beachPng(620, 877, [250, 250, 250], [235, 235, 235])),
      "image/png",
    );
  });
  viewer("cloud/file/office-html", (_relPath, file) => ({
    headers: { "Content-Type": "text/html; charset=utf-8" },
    chunks: [
      `<!doctype html><meta charset="utf-8"><body style="background:#1b1e27;color:#eee;font-family:sans-serif"><h1>${file.name.replace(/[<>&]/g, "")}</h1><p>Vista del documento.</p></body>`,
    ],
  }));
  viewer("cloud/file/office-preview", (_relPath, file) => ({
    headers: { "Content-Type": "text/plain; charset=utf-8" },
    chunks: [`${file.name}\nMes\tGasto\nEnero\t120\nFebrero\t95\n`],
  }));
  viewer("media/stream", (_relPath, file, ctx) => {
    const bytes = fileBytes(file);
    const type = typeOf(file.name, bytes);
    const range = /^bytes=(\d*)-(\d*)$/.exec(String(ctx.headers.range ?? ""));
    if (!range) return bytesAnswer(bytes, type, 200, { "Accept-Ranges": "bytes" });
    const start = range[1] === "" ? Math.max(0, bytes.length - Number(range[2])) : Number(range[1]);
    const end =
      range[1] !== "" && range[2] !== ""
        ? Math.min(Number(range[2]), bytes.length - 1)
        : bytes.length - 1;
    if (start > end || start >= bytes.length) {
      return { status: 416, headers: { "Content-Range": `bytes */${bytes.length}` } };
    }
    return bytesAnswer(bytes.slice(start, end + 1), type, 206, {
      "Accept-Ranges": "bytes",
      "Content-Range": `bytes ${start}-${end}/${bytes.length}`,
    });
  });
}

export function installDesktopRoutes(box: FakeBox): void {
  const desktop = desktopControls(box);
  installStageRoutes(box);

  box.route("POST", "desktop/action-ack", (ctx) => {
    const refused = anySession(ctx);
    if (refused) return refused;
    const { command_id, device_id, accepted, executed, reason } = bodyOf(ctx);
    if (typeof command_id !== "string" || typeof reason !== "string") {
      return { status: 422, body: detail.list("command_id y reason requeridos") };
    }
    const ack = { command_id, device_id, accepted, executed, reason };
    desktop.acks.push(ack);
    desktop.onAck?.(ack);
    return { body: { ok: true } };
  });

  box.route("POST", "desktop/vision", (ctx) => {
    const refused = anySession(ctx);
    if (refused) return refused;
    const { command_id, image, question } = bodyOf(ctx);
    if (typeof command_id !== "string" || typeof image !== "string" || image === "") {
      return { status: 422, body: detail.list("command_id e image requeridos") };
    }
    desktop.visions.push({
      command_id,
      question: typeof question === "string" ? question : "",
      image: Buffer.from(image, "base64"),
    });
    return { body: { ok: true } };
  });
}
