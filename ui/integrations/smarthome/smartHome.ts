// "Mi Hogar"'s state and its rules over time: the device list kept current by the socket and the
// reloads, the optimistic changes, and the pairing machine with its bridge diagnosis. Plain code
// with a subscribe/getState pair, so tests drive it with fake timers and no rendering.
import {
  applyControl,
  createZigbeeClient,
  isReal,
  openIotSocket,
  PAIRING_SECONDS,
  secondsUntil,
  type ControlAction,
  type ControlParameters,
  type Device,
  type IotMessage,
  type IotSocket,
  type SocketFactory,
  type ZigbeeClient,
} from "./zigbee";

export type ScanState =
  | "idle"
  | "checking"
  | "starting_z2m"
  | "scanning"
  | "err_mqtt"
  | "err_not_found"
  | "err_usb"
  | "err_docker";

export interface SmartHomeState {
  devices: Device[];
  loading: boolean;
  socketLive: boolean;
  scanState: ScanState;
  secondsLeft: number;
  found: Device[];
}

export interface Preset {
  id: "bright" | "reading" | "night" | "off";
  label: string;
  caption: string;
  brightness: number | null;
}

export const PRESETS: Preset[] = [
  { id: "bright", label: "Plena luz", caption: "100%", brightness: 100 },
  { id: "reading", label: "Lectura", caption: "70%", brightness: 70 },
  { id: "night", label: "Noche", caption: "15%", brightness: 15 },
  { id: "off", label: "Apagar", caption: "Todo", brightness: null },
];

export const RELOAD_MS = 12_000;
export const REOPEN_MS = 3_000;
export const WATCH_MS = 3_000;
export const WATCH_LIMIT_MS = 45_000;
export const COUNTDOWN_TICK_MS = 500;

/** The page's reading of a socket message. */
export function applyPageMessage(state: SmartHomeState, message: IotMessage): SmartHomeState {
  switch (message.type) {
    case "initial_state":
      return { ...state, devices: message.devices, loading: false };
    case "device_update":
      return {
        ...state,
        devices: state.devices.map((d) =>
          d.device_id === message.device.device_id ? { ...d, ...message.device } : d,
        ),
      };
    case "device_added": {
      const { device } = message;
      const devices = [...state.devices.filter((d) => d.device_id !== device.device_id), device];
      const joins = isReal(device) && !state.found.some((d) => d.device_id === device.device_id);
      return { ...state, devices, found: joins ? [...state.found, device] : state.found };
    }
    case "device_removed":
      return {
        ...state,
        devices: state.devices.filter((d) => d.device_id !== message.device_id),
      };
  }
}

export interface SmartHomeOptions {
  client?: ZigbeeClient;
  createSocket?: SocketFactory;
  /** Whether the page is in sight; the 12 s reload skips while it is not. */
  visible?: () => boolean;
  now?: () => number;
}

export class SmartHome {
  private state: SmartHomeState = {
    devices: [],
    loading: true,
    socketLive: false,
    scanState: "idle",
    secondsLeft: 0,
    found: [],
  };
  private readonly listeners = new Set<() => void>();
  private readonly client: ZigbeeClient;
  private readonly options: SmartHomeOptions;
  private readonly pending = new Map<string, ReturnType<typeof setTimeout>>();
  private socket: IotSocket | null = null;
  private reloadTimer: ReturnType<typeof setInterval> | null = null;
  private watchTimer: ReturnType<typeof setInterval> | null = null;
  private countdownTimer: ReturnType<typeof setInterval> | null = null;
  private deadline = 0;
  // Bumped whenever a pairing run is abandoned, so its late answers change nothing.
  private run = 0;
  private stopped = false;
  private readonly onVisibility = () => {
    if (this.visible()) void this.reload();
  };
  private readonly onFocus = () => void this.reload();

  constructor(options: SmartHomeOptions = {}) {
    this.options = options;
    this.client = options.client ?? createZigbeeClient();
  }

  readonly subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  readonly getState = () => this.state;

  private set(change: Partial<SmartHomeState>): void {
    if (this.stopped) return;
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  private now = () => (this.options.now ?? Date.now)();
  private visible = () =>
    (this.options.visible ?? (() => document.visibilityState === "visible"))();

  /** Mount: the first load, the socket, the periodic reload and the listeners. */
  start(): void {
    void this.reload();
    this.socket = openIotSocket(
      () => this.client.socketUrl(),
      {
        onOpen: () => this.set({ socketLive: true }),
        onClose: () => this.set({ socketLive: false }),
        onMessage: (message) => this.set(applyPageMessage(this.state, message)),
      },
      { reopenMs: REOPEN_MS, create: this.options.createSocket },
    );
    this.reloadTimer = setInterval(() => {
      if (this.visible()) void this.reload();
    }, RELOAD_MS);
    document.addEventListener("visibilitychange", this.onVisibility);
    window.addEventListener("focus", this.onFocus);
  }

  /** Leaving the page: nothing keeps running and the socket is not reopened. */
  stop(): void {
    this.run += 1;
    this.clearPairingTimers();
    if (this.reloadTimer) clearInterval(this.reloadTimer);
    for (const timer of this.pending.values()) clearTimeout(timer);
    this.pending.clear();
    this.socket?.close();
    this.socket = null;
    document.removeEventListener("visibilitychange", this.onVisibility);
    window.removeEventListener("focus", this.onFocus);
    this.stopped = true;
  }

  /** Only an answer with a list replaces it; a failed load keeps the current one. */
  async reload(): Promise<void> {
    const devices = await this.client.devices();
    if (devices) this.set({ devices, loading: false });
    else if (this.state.loading) this.set({ loading: false });
  }

  private update(id: string, change: (d: Device) => Device): Device | undefined {
    const device = this.state.devices.find((d) => d.device_id === id);
    if (!device) return undefined;
    const next = change(device);
    this.set({ devices: this.state.devices.map((d) => (d.device_id === id ? next : d)) });
    return next;
  }

  // A refused change reloads as a change that could not be made does, so the card never keeps a
  // state the box did not take.
  private async send(path: string, init: { method: string; body?: unknown }): Promise<void> {
    const reply = await this.client.call(path, init);
    if (!reply.ok) await this.reload();
  }

  controlDevice(
    id: string,
    action: ControlAction,
    parameters: ControlParameters = {},
    delay = 0,
  ): void {
    this.update(id, (d) => applyControl(d, action, parameters));
    const fire = () =>
      void this.send(`devices/${encodeURIComponent(id)}/control`, {
        method: "POST",
        body: { action, ...parameters },
      });
    if (delay <= 0) {
      fire();
      return;
    }
    const key = `${id}\u0000${action}`;
    const waiting = this.pending.get(key);
    if (waiting) clearTimeout(waiting);
    this.pending.set(
      key,
      setTimeout(() => {
        this.pending.delete(key);
        fire();
      }, delay),
    );
  }

  assignDevice(id: string, name: string, room: string): void {
    const device = this.update(id, (d) => ({ ...d, name, room }));
    if (!device) return;
    void this.send(`devices/${encodeURIComponent(id)}/assign`, {
      method: "PUT",
      body: { name, room, icon: device.icon, type: device.type },
    });
  }

  deleteDevice(id: string): void {
    this.set({ devices: this.state.devices.filter((d) => d.device_id !== id) });
    void this.send(`devices/${encodeURIComponent(id)}`, { method: "DELETE" });
  }

  applyPreset(preset: Preset): void {
    for (const device of this.state.devices.filter(isReal)) {
      if (preset.brightness === null) this.controlDevice(device.device_id, "off");
      else
        this.controlDevice(device.device_id, "set_brightness", { brightness: preset.brightness });
    }
  }

  // ---- pairing ----------------------------------------------------------------------------------

  private clearPairingTimers(): void {
    if (this.watchTimer) clearInterval(this.watchTimer);
    if (this.countdownTimer) clearInterval(this.countdownTimer);
    this.watchTimer = null;
    this.countdownTimer = null;
  }

  /** "Buscar dispositivos", "Reintentar" and "Añadir". */
  async startPairing(): Promise<void> {
    this.clearPairingTimers();
    const run = ++this.run;
    const current = () => run === this.run && !this.stopped;
    this.set({ scanState: "checking" });
    const reading = await this.client.status();
    if (!current()) return;
    if (reading.type === "failed" || !reading.status.mqtt_connected) {
      this.set({ scanState: "err_mqtt" });
      return;
    }
    const { status } = reading;
    if (status.z2m_running) return this.openPairing(run);
    if (status.container_status === "not_found") return this.set({ scanState: "err_not_found" });
    if (status.container_status === "unavailable") return this.set({ scanState: "err_docker" });
    this.set({ scanState: "starting_z2m" });
    const started = await this.client.start();
    if (!current()) return;
    if (started.type === "refused") {
      const missing = started.reason === "container_not_found";
      return this.set({ scanState: missing ? "err_not_found" : "err_docker" });
    }
    if (started.type !== "started") return this.set({ scanState: "err_docker" });
    const since = this.now();
    this.watchTimer = setInterval(() => {
      if (this.now() - since >= WATCH_LIMIT_MS) {
        this.clearPairingTimers();
        this.set({ scanState: "err_usb" });
        return;
      }
      void this.client.status().then((check) => {
        if (!current() || this.state.scanState !== "starting_z2m") return;
        if (check.type === "read" && check.status.z2m_running) {
          this.clearPairingTimers();
          this.openPairing(run);
        }
      });
    }, WATCH_MS);
  }

  private openPairing(run: number): void {
    if (run !== this.run) return;
    this.set({ found: [] });
    void this.client.permitJoin(true, PAIRING_SECONDS);
    this.deadline = this.now() + PAIRING_SECONDS * 1000;
    this.set({ scanState: "scanning", secondsLeft: PAIRING_SECONDS });
    this.countdownTimer = setInterval(() => {
      const left = secondsUntil(this.deadline, this.now());
      if (left <= 0) {
        this.clearPairingTimers();
        this.set({ scanState: "idle", secondsLeft: 0 });
      } else this.set({ secondsLeft: left });
    }, COUNTDOWN_TICK_MS);
  }

  /** "Detener búsqueda". */
  stopPairing(): void {
    this.run += 1;
    this.clearPairingTimers();
    this.set({ scanState: "idle", secondsLeft: 0 });
    void this.client.permitJoin(false);
  }
}

/** The figures of the panel: devices on, the total, and the rounded mean brightness of those on. */
export function panelFigures(devices: Device[]): { on: number; total: number; brightness: number } {
  const real = devices.filter(isReal);
  const lit = real.filter((d) => d.state === "on");
  const brightness =
    lit.length === 0 ? 0 : Math.round(lit.reduce((sum, d) => sum + d.brightness, 0) / lit.length);
  return { on: lit.length, total: real.length, brightness };
}

/** The rooms in order of first appearance, each with its devices. */
export function roomsOf(devices: Device[]): { room: string; devices: Device[] }[] {
  const rooms = new Map<string, Device[]>();
  for (const device of devices.filter(isReal)) {
    const list = rooms.get(device.room);
    if (list) list.push(device);
    else rooms.set(device.room, [device]);
  }
  return [...rooms].map(([room, list]) => ({ room, devices: list }));
}
