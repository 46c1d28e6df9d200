// The events the three windows send each other, with their payloads. Every window page reads what
// arrives through these guards, so a payload of the wrong shape gives the receiver its fallback
// instead of an exception: the pages share one channel and must never take each other down.

/** Every event name between the pages; none of them begins with the host's own prefixes. */
export const ISLAND_EVENTS = {
  state: "island:state",
  amplitude: "island:amplitude",
  voz: "island:voz",
  notify: "island:notify",
  action: "island:action",
  open: "island:open",
  hello: "island:hello",
  accent: "island:accent",
  mainVisible: "island:main-visible",
  flash: "island:flash",
  showing: "island:showing",
  file: "island:file",
  fileOk: "island:file-ok",
  hot: "island:hot",
} as const;

export const STAGE_EVENTS = {
  show: "stage:show",
  command: "stage:command",
  ready: "stage:ready",
  shown: "stage:shown",
  failed: "stage:failed",
  state: "stage:state",
  current: "stage:current",
  openMain: "stage:open-main",
  closed: "stage:closed",
} as const;

/** The voice states the islands show. */
export const ISLAND_STATES = ["idle", "listening", "thinking", "speaking", "dictating"] as const;
export type IslandState = (typeof ISLAND_STATES)[number];

/** The quick actions an island offers on a notice. */
export const ISLAND_ACTIONS = ["schedule", "dismiss"] as const;
export type IslandAction = (typeof ISLAND_ACTIONS)[number];

/** A notice shown on the island. */
export interface IslandNotice {
  title: string;
  body: string;
  /** A path of the main window ("/landing", "/pendings", ...); null when the notice opens none. */
  deeplink: string | null;
  /** Only with a `signalId`, the signal they act on; else empty. */
  actions: string[];
  signalId: string | null;
}

/** What the stage shows, as the island displays it. */
export interface IslandShowing {
  name: string;
  /** image, pdf, text, office, video, audio, grid or series. */
  kind: string;
  thumb: string | null;
}

export interface IslandCaptions {
  /** What the user said. */
  oye: string;
  /** What the assistant says. */
  dice: string;
  /** What the assistant is doing. */
  hace: string;
}

export interface IslandActionPayload {
  signalId: string;
  action: string;
}

const record = (value: unknown): Record<string, unknown> | null =>
  typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

const nonEmpty = (value: unknown): string | null => {
  const t = text(value);
  return t ? t : null;
};

/** A voice state; anything but the five reads "idle". */
export function readIslandState(payload: unknown): IslandState {
  return (ISLAND_STATES as readonly unknown[]).includes(payload)
    ? (payload as IslandState)
    : "idle";
}

/** A level 0..1; a payload that is not a finite number is 0. */
export function readLevel(payload: unknown): number {
  if (typeof payload !== "number" || !Number.isFinite(payload)) return 0;
  return Math.max(0, Math.min(1, payload));
}

/** Actions kept only with a signal to act on, and only the two the islands know. */
function readActions(actions: unknown, signalId: string | null): string[] {
  if (!signalId || !Array.isArray(actions)) return [];
  return actions.filter((a): a is IslandAction =>
    (ISLAND_ACTIONS as readonly unknown[]).includes(a),
  );
}

/** A notice as the islands show it; null (ignored) without a title. */
export function readNotice(payload: unknown): IslandNotice | null {
  const data = record(payload);
  const title = nonEmpty(data?.title);
  if (!data || !title) return null;
  const signalId = nonEmpty(data.signalId);
  return {
    title,
    body: text(data.body) ?? "",
    deeplink: nonEmpty(data.deeplink),
    actions: readActions(data.actions, signalId),
    signalId,
  };
}

/** What the stage shows; null without a name (and for the stage's "none"). */
export function readShowing(payload: unknown): IslandShowing | null {
  const data = record(payload);
  const name = nonEmpty(data?.name);
  if (!data || !name) return null;
  return { name, kind: text(data.kind) ?? "", thumb: nonEmpty(data.thumb) };
}

/** The captions, each a text ("" for anything else). */
export function readCaptions(payload: unknown): IslandCaptions {
  const data = record(payload);
  return {
    oye: text(data?.oye) ?? "",
    dice: text(data?.dice) ?? "",
    hace: text(data?.hace) ?? "",
  };
}

/** Main's visibility; null (keep what was known) for anything but a bool. */
export function readMainVisible(payload: unknown): boolean | null {
  return typeof payload === "boolean" ? payload : null;
}

/** An accent colour, trimmed; null (keep the current one) when it is not a non-empty text. */
export function readAccent(payload: unknown): string | null {
  return nonEmpty(text(payload)?.trim());
}

/** A flash's text; null for none or anything else. */
export function readFlash(payload: unknown): string | null {
  return nonEmpty(payload);
}

/** A quick action as main receives it; null unless both are non-empty texts. */
export function readAction(payload: unknown): IslandActionPayload | null {
  const data = record(payload);
  const signalId = nonEmpty(data?.signalId);
  const action = nonEmpty(data?.action);
  return signalId && action ? { signalId, action } : null;
}

/** The path of an "island:open"; null unless a non-empty text. */
export function readOpenPath(payload: unknown): string | null {
  return nonEmpty(payload);
}

/** What the island asks of main about dropped files: "attach" first, then the chosen action. */
export interface IslandFileRequest {
  action: string;
  /** The dropped paths; anything in the list that is not a text is left out. */
  paths: string[];
}

/** Main's answer to an "attach". */
export interface IslandFileOk {
  ok: boolean;
  names: string[];
  error: string | null;
}

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];

/** A file request as main receives it; null without an action. */
export function readFileRequest(payload: unknown): IslandFileRequest | null {
  const data = record(payload);
  const action = nonEmpty(data?.action);
  return data && action ? { action, paths: texts(data.paths) } : null;
}

/** Main's answer as the island reads it; null (ignored) for anything that is not an object. */
export function readFileOk(payload: unknown): IslandFileOk | null {
  const data = record(payload);
  if (!data) return null;
  return { ok: data.ok === true, names: texts(data.names), error: nonEmpty(data.error) };
}

/** How long the island waits for main's answer to an "attach" before it gives the files up. */
export const FILE_OK_WAIT_MS = 6000;
