// The smart-home set-up's state and its rules over time, shared by the full-screen wizard and the
// ritual's step: finding devices (socket, a 3 s poll, the bridge started when it is down, the
// pairing countdown), naming them one by one, and ending. Plain code with subscribe/getState.
import {
  createZigbeeClient,
  mergeDevices,
  openIotSocket,
  PAIRING_SECONDS,
  secondsUntil,
  type IotMessage,
  type IotSocket,
  type SmartDevice,
  type SocketFactory,
  type ZigbeeClient,
} from "../../integrations";

export type IotPhase = "intro" | "scanning" | "assigning" | "summary";

export interface IotSetupState {
  phase: IotPhase;
  discoveredDevices: SmartDevice[];
  currentIndex: number;
  pairingSecondsLeft: number;
  /** False until the first status answer (or failure) came, so no verdict shows before it. */
  statusChecked: boolean;
  mqttConnected: boolean;
  z2mRunning: boolean;
  z2mStarting: boolean;
  /** null, "usb", "unavailable" or the box's reason. */
  startError: string | null;
  isCompleting: boolean;
  flashingId: string | null;
  newDeviceIds: string[];
  /** The ids whose assignment the box took. */
  assignedIds: string[];
}

export interface AssignValues {
  name: string;
  room: string;
  icon: string;
  type: string;
}

export const POLL_MS = 3_000;
export const START_LIMIT_MS = 45_000;
export const HIGHLIGHT_MS = 800;
export const FLASH_GAP_MS = 420;
export const EXTEND_SECONDS = 60;

const INITIAL: IotSetupState = {
  phase: "intro",
  discoveredDevices: [],
  currentIndex: 0,
  pairingSecondsLeft: 0,
  statusChecked: false,
  mqttConnected: false,
  z2mRunning: false,
  z2mStarting: false,
  startError: null,
  isCompleting: false,
  flashingId: null,
  newDeviceIds: [],
  assignedIds: [],
};

/** The wizard's reading of a socket message: only real devices, new ones appended once. */
export function applyWizardMessage(
  list: SmartDevice[],
  message: IotMessage,
): { list: SmartDevice[]; added: string[] } {
  switch (message.type) {
    case "initial_state":
      return { list: message.devices.filter((d) => !d.is_virtual), added: [] };
    case "device_added": {
      const { device } = message;
      if (device.is_virtual || list.some((d) => d.device_id === device.device_id)) {
        return { list, added: [] };
      }
      return { list: [...list, device], added: [device.device_id] };
    }
    case "device_update":
      return {
        list: list.map((d) =>
          d.device_id === message.device.device_id ? { ...d, ...message.device } : d,
        ),
        added: [],
      };
    default:
      return { list, added: [] };
  }
}

export interface IotSetupOptions {
  preauthId?: string | null;
  client?: ZigbeeClient;
  createSocket?: SocketFactory;
  now?: () => number;
}

export class IotSetup {
  private state: IotSetupState = INITIAL;
  private readonly listeners = new Set<() => void>();
  readonly client: ZigbeeClient;
  private readonly options: IotSetupOptions;
  private socket: IotSocket | null = null;
  private pollTimer: ReturnType<typeof setInterval> | null = null;
  private watchTimer: ReturnType<typeof setInterval> | null = null;
  private countdownTimer: ReturnType<typeof setInterval> | null = null;
  private readonly timeouts = new Set<ReturnType<typeof setTimeout>>();
  private deadline = 0;
  private run = 0;
  private disposed = false;

  constructor(options: IotSetupOptions = {}) {
    this.options = options;
    this.client = options.client ?? createZigbeeClient({ preauthId: options.preauthId ?? null });
  }

  readonly subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  readonly getState = () => this.state;

  private set(change: Partial<IotSetupState>): void {
    if (this.disposed) return;
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
  private now = () => (this.options.now ?? Date.now)();
  private later(ms: number, fn: () => void): void {
    const timer = setTimeout(() => {
      this.timeouts.delete(timer);
      fn();
    }, ms);
    this.timeouts.add(timer);
  }
  private wait = (ms: number) => new Promise<void>((resolve) => this.later(ms, resolve));

  private highlight(ids: string[]): void {
    if (ids.length === 0) return;
    this.set({ newDeviceIds: [...this.state.newDeviceIds, ...ids] });
    this.later(HIGHLIGHT_MS, () =>
      this.set({ newDeviceIds: this.state.newDeviceIds.filter((id) => !ids.includes(id)) }),
    );
  }

  private take(incoming: SmartDevice[]): void {
    const real = incoming.filter((d) => !d.is_virtual);
    if (real.length === 0) return;
    const known = new Set(this.state.discoveredDevices.map((d) => d.device_id));
    this.set({ discoveredDevices: mergeDevices(this.state.discoveredDevices, real) });
    this.highlight(real.filter((d) => !known.has(d.device_id)).map((d) => d.device_id));
  }

  private async poll(): Promise<void> {
    const devices = await this.client.devices();
    if (devices) this.take(devices);
  }

  private openSocket(): void {
    this.socket?.close();
    // A socket that cannot connect is not retried: the poll keeps the list current.
    this.socket = openIotSocket(
      () => this.client.socketUrl(),
      {
        onMessage: (message) => {
          const { list, added } = applyWizardMessage(this.state.discoveredDevices, message);
          this.set({ discoveredDevices: list });
          this.highlight(added);
        },
      },
      { create: this.options.createSocket },
    );
  }

  private closeSocket(): void {
    this.socket?.close();
    this.socket = null;
  }

  private clearPairingTimers(): void {
    for (const timer of [this.pollTimer, this.watchTimer, this.countdownTimer]) {
      if (timer) clearInterval(timer);
    }
    this.pollTimer = this.watchTimer = this.countdownTimer = null;
  }

  async startScanning(): Promise<void> {
    this.clearPairingTimers();
    const run = ++this.run;
    const current = () => run === this.run && !this.disposed;
    this.set({
      phase: "scanning",
      statusChecked: false,
      mqttConnected: false,
      z2mRunning: false,
      z2mStarting: false,
      startError: null,
      pairingSecondsLeft: 0,
    });
    this.openSocket();
    void this.poll();
    this.pollTimer = setInterval(() => void this.poll(), POLL_MS);
    const reading = await this.client.status();
    if (!current()) return;
    const status =
      reading.type === "read" ? reading.status : { mqtt_connected: false, z2m_running: false };
    this.set({
      statusChecked: true,
      mqttConnected: status.mqtt_connected,
      z2mRunning: status.z2m_running,
    });
    if (!status.mqtt_connected) return;
    if (status.z2m_running) return this.openPairing(run);
    this.set({ z2mStarting: true });
    const started = await this.client.start();
    if (!current()) return;
    if (started.type === "refused" || started.type === "failed") {
      const reason = started.type === "refused" ? started.reason : null;
      this.set({ z2mStarting: false, startError: reason ?? "unavailable" });
      return;
    }
    const since = this.now();
    this.watchTimer = setInterval(() => {
      if (this.now() - since >= START_LIMIT_MS) {
        if (this.watchTimer) clearInterval(this.watchTimer);
        this.watchTimer = null;
        this.set({ z2mStarting: false, startError: "usb" });
        return;
      }
      void this.client.status().then((check) => {
        if (!current() || !this.state.z2mStarting) return;
        if (check.type === "read" && check.status.z2m_running) {
          if (this.watchTimer) clearInterval(this.watchTimer);
          this.watchTimer = null;
          this.set({ z2mStarting: false, z2mRunning: true });
          void this.openPairing(run);
        }
      });
    }, POLL_MS);
  }

  private async openPairing(run: number): Promise<void> {
    await this.client.permitJoin(true, PAIRING_SECONDS);
    if (run !== this.run || this.disposed) return;
    this.deadline = this.now() + PAIRING_SECONDS * 1000;
    this.set({ pairingSecondsLeft: PAIRING_SECONDS });
    this.countdownTimer = setInterval(() => {
      const left = secondsUntil(this.deadline, this.now());
      this.set({ pairingSecondsLeft: left });
      if (left <= 0 && this.countdownTimer) {
        clearInterval(this.countdownTimer);
        this.countdownTimer = null;
      }
    }, 500);
  }

  /**
   * "+ 60 s": the box is asked for the whole time left after the extension, so its pairing
   * window closes when the countdown does.
   */
  extendPairing(seconds = EXTEND_SECONDS): void {
    if (!this.countdownTimer) return;
    this.deadline += seconds * 1000;
    const left = secondsUntil(this.deadline, this.now());
    this.set({ pairingSecondsLeft: left });
    void this.client.permitJoin(true, left);
  }

  stopPairing(): void {
    this.run += 1;
    this.clearPairingTimers();
    void this.client.permitJoin(false);
  }

  moveToAssign(): void {
    this.stopPairing();
    this.set({ phase: "assigning", currentIndex: 0 });
  }

  private next(): void {
    const index = this.state.currentIndex + 1;
    if (index >= this.state.discoveredDevices.length) this.set({ phase: "summary" });
    else this.set({ currentIndex: index });
  }

  /** Names the current device; only an assignment the box took changes the listed device. */
  async assignCurrent(values: AssignValues): Promise<void> {
    const device = this.state.discoveredDevices[this.state.currentIndex];
    if (!device) return;
    const id = encodeURIComponent(device.device_id);
    const path = this.client.preauthId
      ? `session/${encodeURIComponent(this.client.preauthId)}/devices/${id}/assign`
      : `devices/${id}/assign`;
    const reply = await this.client.call(path, { method: "PUT", body: values });
    if (reply.ok) {
      this.set({
        discoveredDevices: this.state.discoveredDevices.map((d) =>
          d.device_id === device.device_id ? { ...d, ...values } : d,
        ),
        assignedIds: [...this.state.assignedIds, device.device_id],
      });
    }
    this.next();
  }

  skipCurrent(): void {
    this.next();
  }

  /** Blinks a device twice so the user can tell which one it is. */
  async flashDevice(id: string): Promise<void> {
    if (this.state.flashingId !== null) return;
    this.set({ flashingId: id });
    const path = `devices/${encodeURIComponent(id)}/control`;
    for (let i = 0; i < 2; i += 1) {
      await this.client.call(path, { method: "POST", body: { action: "off" } });
      await this.wait(FLASH_GAP_MS);
      await this.client.call(path, { method: "POST", body: { action: "on", brightness: 100 } });
      await this.wait(FLASH_GAP_MS);
    }
    this.set({ flashingId: null });
  }

  async completeSetup(): Promise<void> {
    this.set({ isCompleting: true });
    if (!this.client.preauthId) await this.client.call("setup/complete", { method: "POST" });
    this.closeSocket();
  }

  async skipSetup(): Promise<void> {
    this.stopPairing();
    this.closeSocket();
    await this.completeSetup();
  }

  /** The speech model: the account's setting, or the onboarding session's before registration. */
  async chooseWhisper(model: string): Promise<void> {
    if (this.client.preauthId) {
      await this.client.call("whisper", {
        method: "POST",
        body: { preauth_id: this.client.preauthId, model },
      });
    } else await this.client.request("settings/whisper", { method: "PATCH", body: { model } });
  }

  dispose(): void {
    this.run += 1;
    this.clearPairingTimers();
    for (const timer of this.timeouts) clearTimeout(timer);
    this.timeouts.clear();
    this.closeSocket();
    this.disposed = true;
  }
}

/** The devices the summary counts as ready: those the box holds with a room. */
export const assignedDevices = (state: IotSetupState) =>
  state.discoveredDevices.filter((d) => d.room !== "" && d.room !== "Sin asignar");
