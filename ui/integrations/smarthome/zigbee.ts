// The Zigbee core both smart-home screens share: the devices as the box gives them, the calls of
// the box's `iot` services under either base path, the event socket and the merging by device_id.
// Each screen keeps its own states and words on top of these readings.
import {
  apiFetch,
  boxExchange,
  effectiveBase,
  getAccessToken,
  plainFetch,
  wsBase,
  type Fetcher,
} from "../../shell/client";

export type DeviceType = "light" | "switch" | "fan" | "sensor";

export interface Device {
  device_id: string;
  name: string;
  room: string;
  type: string;
  icon: string;
  state: string;
  brightness: number;
  color: string;
  color_temp?: number;
  is_virtual: boolean;
  zigbee_name?: string;
  [field: string]: unknown;
}

export const NO_ROOM = "Sin asignar";

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");

/** A device read from the box; null without a device_id. Fields the screens do not read are kept. */
export function readDevice(value: unknown): Device | null {
  const raw = record(value);
  const id = raw.device_id;
  if (typeof id !== "string" || id === "") return null;
  const brightness = typeof raw.brightness === "number" ? raw.brightness : 0;
  return {
    ...raw,
    device_id: id,
    name: text(raw.name),
    room: text(raw.room) || NO_ROOM,
    type: text(raw.type),
    icon: text(raw.icon),
    state: raw.state === "on" ? "on" : "off",
    brightness,
    color: text(raw.color),
    is_virtual: raw.is_virtual === true,
    ...(typeof raw.zigbee_name === "string" && raw.zigbee_name !== ""
      ? { zigbee_name: raw.zigbee_name }
      : {}),
  };
}

export function readDevices(value: unknown): Device[] | null {
  const list = record(value).devices;
  if (!Array.isArray(list)) return null;
  return list.map(readDevice).filter((d): d is Device => d !== null);
}

export const isReal = (d: Device) => !d.is_virtual;

/** The four types the screens know; anything else counts as a light. */
export function knownType(type: string): DeviceType {
  return type === "switch" || type === "fan" || type === "sensor" ? type : "light";
}

export const TYPE_ICONS: Record<DeviceType, string> = {
  light: "💡",
  switch: "🔌",
  fan: "🌬️",
  sensor: "🌡️",
};

/** The colour a card shows: the device's when it is a "#" value, else white. */
export const shownColor = (color: string) => (color.startsWith("#") ? color : "#ffffff");

/**
 * The picture the Zigbee bridge's web front end keeps for a model. The front end runs beside the
 * box, so it is asked on the box's host (port 8083), never on the machine the program runs on.
 */
export function devicePictureUrl(
  zigbeeName: string,
  base: string = effectiveBase(),
): string | null {
  let host: string;
  try {
    host = new URL(base).hostname;
  } catch {
    return null;
  }
  if (host === "") return null;
  const file = encodeURIComponent(zigbeeName.toLowerCase().replace(/\s+/g, "_"));
  return `http://${host}:8083/images/devices/${file}.png`;
}

// ---- change rules -------------------------------------------------------------------------------

export type ControlAction =
  "on" | "off" | "toggle" | "set_brightness" | "set_color" | "set_color_temp";

export interface ControlParameters {
  brightness?: number;
  color?: string;
  color_temp?: number;
}

/** The local copy of a device right after a change, before the box confirms it. */
export function applyControl(device: Device, action: ControlAction, p: ControlParameters): Device {
  const lit = (d: Device): Device => ({ ...d, state: "on", brightness: d.brightness || 100 });
  switch (action) {
    case "on":
      return lit(device);
    case "off":
      return { ...device, state: "off" };
    case "toggle":
      return device.state === "on" ? { ...device, state: "off" } : lit(device);
    case "set_brightness": {
      const given = p.brightness;
      return {
        ...device,
        brightness: given ?? device.brightness,
        state: (given ?? 1) > 0 ? "on" : "off",
      };
    }
    case "set_color":
      return { ...device, color: p.color ?? device.color, state: "on" };
    case "set_color_temp":
      return { ...device, color_temp: p.color_temp ?? device.color_temp, state: "on" };
    default:
      return exhaustive(action);
  }
}

function exhaustive(value: never): never {
  throw new Error(`unexpected ${String(value)}`);
}

/** A list with each incoming device merged into its entry by device_id; new ones at the end. */
export function mergeDevices(list: Device[], incoming: Device[]): Device[] {
  const next = [...list];
  for (const device of incoming) {
    const at = next.findIndex((d) => d.device_id === device.device_id);
    if (at >= 0) next[at] = { ...next[at], ...device };
    else next.push(device);
  }
  return next;
}

// ---- the box's calls ----------------------------------------------------------------------------

/** One exchange: status 0 when no answer came; `json` false when the body was not JSON. */
export interface IotReply {
  ok: boolean;
  status: number;
  body: unknown;
  json: boolean;
}

export type { Fetcher };

export interface ZigbeeStatus {
  mqtt_connected: boolean;
  z2m_running: boolean;
  container_status: string;
}

export type StatusReading = { type: "read"; status: ZigbeeStatus } | { type: "failed" };
export type StartReading =
  | { type: "started" }
  | { type: "refused"; reason: string | null }
  | { type: "failed" }
  | { type: "unreadable" };

export interface ZigbeeClientOptions {
  /** With an onboarding session id the calls go under `onboarding/iot` with no token. */
  preauthId?: string | null;
  /** The signed-in request function (`apiFetch`). */
  authed?: Fetcher;
  /** The plain request function for the onboarding calls. */
  plain?: Fetcher;
  /** The access token for the socket; read when the socket opens. */
  token?: () => string | null;
}

export interface ZigbeeClient {
  readonly preauthId: string | null;
  /** A path under the base path ("devices", "zigbee/status"). */
  call(path: string, init?: { method?: string; body?: unknown }): Promise<IotReply>;
  /** A path under `apiBase` itself, with the same credentials rule ("settings/whisper"). */
  request(path: string, init?: { method?: string; body?: unknown }): Promise<IotReply>;
  status(): Promise<StatusReading>;
  start(): Promise<StartReading>;
  permitJoin(enabled: boolean, duration?: number): Promise<IotReply>;
  devices(): Promise<Device[] | null>;
  /** The event socket's address, or null when there is no credential to open it with. */
  socketUrl(): string | null;
}

export const PAIRING_SECONDS = 120;

export function createZigbeeClient(options: ZigbeeClientOptions = {}): ZigbeeClient {
  const preauthId = options.preauthId ?? null;
  const base = preauthId ? "onboarding/iot" : "iot";
  const fetcher: Fetcher = preauthId ? (options.plain ?? plainFetch) : (options.authed ?? apiFetch);
  const token = options.token ?? getAccessToken;

  async function request(
    path: string,
    init: { method?: string; body?: unknown } = {},
  ): Promise<IotReply> {
    // Read as text: the screens that care tell a non-JSON answer apart.
    const reply = await boxExchange<string>(path, { ...init, request: fetcher, answer: "text" });
    if (!reply.ok && reply.kind !== "refused")
      return { ok: false, status: 0, body: null, json: false };
    const raw = reply.ok ? reply.value : reply.raw;
    try {
      return { ok: reply.ok, status: reply.status, body: JSON.parse(raw) as unknown, json: true };
    } catch {
      return { ok: reply.ok, status: reply.status, body: raw, json: false };
    }
  }
  const call = (path: string, init?: { method?: string; body?: unknown }) =>
    request(`${base}/${path}`, init);
  let joins: Promise<void> = Promise.resolve();

  return {
    preauthId,
    call,
    request,
    async status() {
      const reply = await call("zigbee/status");
      if (!reply.ok || !reply.json) return { type: "failed" };
      const raw = record(reply.body);
      return {
        type: "read",
        status: {
          mqtt_connected: raw.mqtt_connected === true,
          z2m_running: raw.z2m_running === true,
          container_status: text(raw.container_status),
        },
      };
    },
    async start() {
      const reply = await call("zigbee/start", { method: "POST" });
      if (reply.status === 0) return { type: "failed" };
      if (!reply.json) return { type: "unreadable" };
      const raw = record(reply.body);
      if (!reply.ok || raw.ok !== true) {
        if (!reply.ok && !("ok" in raw)) return { type: "failed" };
        return { type: "refused", reason: typeof raw.reason === "string" ? raw.reason : null };
      }
      return { type: "started" };
    },
    // One after another, so a quick "stop" never reaches the box before the "open" it follows.
    permitJoin(enabled, duration = PAIRING_SECONDS) {
      const query = new URLSearchParams({ enabled: String(enabled) });
      if (enabled) query.set("duration", String(duration));
      const reply = joins.then(() =>
        call(`zigbee/permit-join?${query.toString()}`, { method: "POST" }),
      );
      joins = reply.then(() => undefined);
      return reply;
    },
    async devices() {
      const reply = await call("devices");
      return reply.ok ? readDevices(reply.body) : null;
    },
    socketUrl() {
      if (preauthId) {
        return `${wsBase()}/api/v1/onboarding/iot/ws?preauth_id=${encodeURIComponent(preauthId)}`;
      }
      const current = token();
      if (!current) return null;
      return `${wsBase()}/api/v1/iot/ws?token=${encodeURIComponent(current)}`;
    },
  };
}

// ---- the event socket ---------------------------------------------------------------------------

export type DeviceChange = Partial<Device> & { device_id: string };

/** The fields of a partial device the box sent, read as `readDevice` reads them. */
function readChange(value: unknown): DeviceChange | null {
  const raw = record(value);
  const full = readDevice(raw);
  if (!full) return null;
  const change: DeviceChange = { device_id: full.device_id };
  for (const key of Object.keys(raw)) change[key] = full[key];
  return change;
}

export type IotMessage =
  | { type: "initial_state"; devices: Device[] }
  /** Only the fields the box sent; the rest of the listed device stays. */
  | { type: "device_update"; device: DeviceChange }
  | { type: "device_added"; device: Device }
  | { type: "device_removed"; device_id: string };

/** A socket message; null for anything unparseable or of another type. */
export function parseIotMessage(data: unknown): IotMessage | null {
  if (typeof data !== "string") return null;
  let raw: Record<string, unknown>;
  try {
    raw = record(JSON.parse(data));
  } catch {
    return null;
  }
  switch (raw.type) {
    case "initial_state": {
      const devices = readDevices(raw);
      return devices ? { type: "initial_state", devices } : null;
    }
    case "device_update": {
      const device = readChange(raw.device);
      return device ? { type: "device_update", device } : null;
    }
    case "device_added": {
      const device = readDevice(raw.device);
      return device ? { type: "device_added", device } : null;
    }
    case "device_removed":
      return typeof raw.device_id === "string"
        ? { type: "device_removed", device_id: raw.device_id }
        : null;
    default:
      return null;
  }
}

export interface IotSocketHandlers {
  onMessage(message: IotMessage): void;
  onOpen?(): void;
  onClose?(): void;
}

export interface IotSocket {
  close(): void;
}

export type SocketFactory = (url: string) => WebSocket;

/**
 * Opens the event socket. With `reopenMs` a closed socket is opened again that long after every
 * close until `close()`; without it a socket that closes stays closed.
 */
export function openIotSocket(
  url: () => string | null,
  handlers: IotSocketHandlers,
  options: { reopenMs?: number; create?: SocketFactory } = {},
): IotSocket {
  const create = options.create ?? ((address: string) => new WebSocket(address));
  let socket: WebSocket | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;

  const connect = () => {
    timer = null;
    if (stopped) return;
    const address = url();
    if (!address) return;
    let ws: WebSocket;
    try {
      ws = create(address);
    } catch {
      scheduleReopen();
      return;
    }
    socket = ws;
    ws.onopen = () => handlers.onOpen?.();
    ws.onmessage = (event: MessageEvent) => {
      const message = parseIotMessage(event.data);
      if (message) handlers.onMessage(message);
    };
    ws.onerror = () => ws.close();
    ws.onclose = () => {
      if (socket !== ws) return;
      socket = null;
      handlers.onClose?.();
      scheduleReopen();
    };
  };
  const scheduleReopen = () => {
    if (stopped || options.reopenMs === undefined) return;
    timer = setTimeout(connect, options.reopenMs);
  };
  connect();

  return {
    close() {
      stopped = true;
      if (timer) clearTimeout(timer);
      const ws = socket;
      socket = null;
      if (ws) {
        ws.onopen = null;
        ws.onmessage = null;
        ws.onerror = null;
        ws.onclose = null;
        ws.close();
      }
    },
  };
}

export const secondsUntil = (deadline: number, now: number) =>
  Math.max(0, Math.ceil((deadline - now) / 1000));

export const clock = (seconds: number) =>
  `${String(Math.floor(seconds / 60)).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}`;
