// The box's smart home: its Zigbee devices, their changes pushed over the IoT sockets, and a
// Zigbee bridge whose state a test scripts (down, missing, stopped, starting late or never).
// The onboarding doors of the same services (onboarding/iot/...) are installed from here too, so
// the set-up wizard and "Mi Hogar" see one home.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { bodyOf } from "./shell";

export interface FakeDevice {
  device_id: string;
  name: string;
  room: string;
  type: string;
  icon: string;
  state: "on" | "off";
  brightness: number;
  color: string;
  color_temp?: number;
  is_virtual: boolean;
  zigbee_name?: string;
  [field: string]: unknown;
}

/** How the bridge answers: its status, and what a start leads to. */
export type ZigbeeScene =
  | "running"
  | "not_json"
  | "mqtt_down"
  | "not_found"
  | "unavailable"
  /** Stopped; a start is taken and the third status check after it finds it running. */
  | "late"
  /** Stopped; a start is taken but the bridge never comes up. */
  | "never";

export interface SmartHomeControls {
  devices: FakeDevice[];
  zigbee: ZigbeeScene;
  /** Replaces the start's answer (e.g. {ok: false, reason: "container_not_found"}). */
  startAnswer: Answer | null;
  /** Status checks since the last start. */
  checksSinceStart: number;
  started: boolean;
  /** Every permit-join asked: enabled and duration (null when none was given). */
  permitJoins: { enabled: boolean; duration: number | null; door: "iot" | "onboarding" }[];
  /** Devices that pair once pairing opens, one every `pairGapMs`. */
  toPair: FakeDevice[];
  pairGapMs: number;
  whisperModels: { door: "settings" | "onboarding"; model: string }[];
  iotDone: number;
  setupCompleted: number;
}

const controls = new WeakMap<FakeBox, SmartHomeControls>();

export const demoDevices = (): FakeDevice[] => [
  light("luz-sala", "Foco de la sala", "Sala", { state: "on", brightness: 80, color: "#ffd27f" }),
  light("luz-cuarto", "Lámpara del cuarto", "Dormitorio", { brightness: 40 }),
  {
    ...light("enchufe-cafe", "Cafetera", "Cocina"),
    type: "switch",
    icon: "🔌",
    brightness: 0,
  },
  {
    ...light("sensor-puerta", "Sensor de puerta", "Entrada", { state: "on", brightness: 0 }),
    type: "sensor",
    icon: "🌡️",
  },
  { ...light("virtual-1", "Luz virtual", "Sala"), is_virtual: true },
];

export function light(
  id: string,
  name: string,
  room: string,
  extra: Partial<FakeDevice> = {},
): FakeDevice {
  return {
    device_id: id,
    name,
    room,
    type: "light",
    icon: "💡",
    state: "off",
    brightness: 100,
    color: "",
    is_virtual: false,
    zigbee_name: "TRADFRI bulb E27",
    ...extra,
  };
}

export function smartHomeControls(box: FakeBox): SmartHomeControls {
  let state = controls.get(box);
  if (!state) {
    state = {
      devices: demoDevices(),
      zigbee: "running",
      startAnswer: null,
      checksSinceStart: 0,
      started: false,
      permitJoins: [],
      toPair: [],
      pairGapMs: 1500,
      whisperModels: [],
      iotDone: 0,
      setupCompleted: 0,
    };
    controls.set(box, state);
  }
  return state;
}

type Door = "iot" | "onboarding";

/** The onboarding doors take no token: a request that carries one is refused. */
function gate(ctx: RequestContext, door: Door): Answer | null {
  if (door === "onboarding") {
    return ctx.headers.authorization
      ? { status: 400, body: detail.text("Las llamadas de onboarding no llevan token") }
      : null;
  }
  const claims = requireUser(ctx);
  return isAnswer(claims) ? claims : null;
}

export function installSmartHomeRoutes(box: FakeBox): void {
  const home = smartHomeControls(box);
  box.iotGreeting = () => ({ type: "initial_state", devices: home.devices });
  const push = (message: unknown) => box.pushIot(message);
  let pairTimers: ReturnType<typeof setTimeout>[] = [];

  const running = () => {
    if (home.zigbee === "running") return true;
    if (home.zigbee === "late") return home.started && home.checksSinceStart >= 3;
    return false;
  };
  const find = (id: string) => home.devices.find((d) => d.device_id === id);
  const missing = (): Answer => ({ status: 404, body: detail.text("Dispositivo no encontrado") });

  function openPairing() {
    for (const timer of pairTimers) clearTimeout(timer);
    pairTimers = home.toPair.splice(0).map((device, i) =>
      setTimeout(
        () => {
          home.devices = [...home.devices.filter((d) => d.device_id !== device.device_id), device];
          push({ type: "device_added", device });
        },
        (i + 1) * home.pairGapMs,
      ),
    );
  }

  function control(device: FakeDevice, body: Record<string, unknown>): void {
    const given = typeof body.brightness === "number" ? body.brightness : undefined;
    switch (body.action) {
      case "on":
        device.state = "on";
        if (given !== undefined) device.brightness = given;
        else if (!device.brightness) device.brightness = 100;
        break;
      case "off":
        device.state = "off";
        break;
      case "toggle":
        device.state = device.state === "on" ? "off" : "on";
        if (device.state === "on" && !device.brightness) device.brightness = 100;
        break;
      case "set_brightness":
        if (given !== undefined) device.brightness = given;
        device.state = (given ?? 1) > 0 ? "on" : "off";
        break;
      case "set_color":
        if (typeof body.color === "string") device.color = body.color;
        device.state = "on";
        break;
      case "set_color_temp":
        if (typeof body.color_temp === "number") device.color_temp = body.color_temp;
        device.state = "on";
        break;
    }
  }

  // The kiosk's quick tools, with the kiosk's token: the switchable devices of the same home.
  const kiosk = (ctx: RequestContext): Answer | null =>
    ctx.auth ? null : { status: 401, body: detail.text("Kiosk token required") };
  box.route(
    "GET",
    "quick/devices",
    (ctx) =>
      kiosk(ctx) ?? {
        body: {
          devices: home.devices
            .filter((d) => d.type === "light" || d.type === "switch")
            .map(({ device_id, name, room, state }) => ({ device_id, name, room, state })),
        },
      },
  );
  box.route("POST", "quick/iot/control", (ctx) => {
    const refused = kiosk(ctx);
    if (refused) return refused;
    const body = bodyOf(ctx);
    const device = find(String(body.device_id));
    if (!device) return missing();
    control(device, body);
    push({ type: "device_update", device });
    return { body: { ok: true } };
  });

  for (const door of ["iot", "onboarding"] as const) {
    const at = (path: string) => (door === "iot" ? `iot/${path}` : `onboarding/iot/${path}`);
    const guarded =
      (handler: (ctx: RequestContext) => Answer) =>
      (ctx: RequestContext): Answer =>
        gate(ctx, door) ?? handler(ctx);

    box.route(
      "GET",
      at("devices"),
      guarded(() => ({ body: { devices: home.devices } })),
    );
    box.route(
      "POST",
      at("devices/:id/control"),
      guarded((ctx) => {
        const device = find(ctx.params.id);
        if (!device) return missing();
        control(device, bodyOf(ctx));
        push({ type: "device_update", device });
        return { body: { ok: true, device } };
      }),
    );
    const assign = (ctx: RequestContext): Answer => {
      const device = find(ctx.params.id);
      if (!device) return missing();
      const body = bodyOf(ctx);
      for (const key of ["name", "room", "icon", "type"] as const) {
        if (typeof body[key] === "string") device[key] = body[key] as string;
      }
      push({ type: "device_update", device });
      return { body: { ok: true, device } };
    };
    box.route(
      "PUT",
      door === "iot" ? at("devices/:id/assign") : at("session/:preauth/devices/:id/assign"),
      guarded(assign),
    );
    box.route(
      "GET",
      at("zigbee/status"),
      guarded(() => {
        if (home.started) home.checksSinceStart += 1;
        if (home.zigbee === "not_json") {
          return { headers: { "Content-Type": "text/html" }, chunks: ["<html>Bad gateway</html>"] };
        }
        const container =
          home.zigbee === "not_found"
            ? "not_found"
            : home.zigbee === "unavailable"
              ? "unavailable"
              : running()
                ? "running"
                : "exited";
        return {
          body: {
            mqtt_connected: home.zigbee !== "mqtt_down",
            z2m_running: running(),
            container_status: container,
          },
        };
      }),
    );
    box.route(
      "POST",
      at("zigbee/start"),
      guarded(() => {
        if (home.startAnswer) return home.startAnswer;
        home.started = true;
        home.checksSinceStart = 0;
        return { body: { ok: true } };
      }),
    );
    box.route(
      "POST",
      at("zigbee/permit-join"),
      guarded((ctx) => {
        const enabled = ctx.query.get("enabled") === "true";
        const duration = ctx.query.get("duration");
        home.permitJoins.push({
          enabled,
          duration: duration === null ? null : Number(duration),
          door,
        });
        if (enabled) openPairing();
        return { body: { ok: true, enabled } };
      }),
    );
  }

  box.route("DELETE", "iot/devices/:id", (ctx) => {
    const refused = gate(ctx, "iot");
    if (refused) return refused;
    if (!find(ctx.params.id)) return missing();
    home.devices = home.devices.filter((d) => d.device_id !== ctx.params.id);
    push({ type: "device_removed", device_id: ctx.params.id });
    return { status: 204 };
  });
  box.route("POST", "iot/setup/complete", (ctx) => {
    const refused = gate(ctx, "iot");
    if (refused) return refused;
    home.setupCompleted += 1;
    box.state.iotSetupComplete = true;
    return { body: { ok: true } };
  });
  box.route("PATCH", "settings/whisper", (ctx) => {
    const refused = gate(ctx, "iot");
    if (refused) return refused;
    const model = bodyOf(ctx).model;
    if (typeof model !== "string") return { status: 422, body: detail.list("Falta el modelo") };
    home.whisperModels.push({ door: "settings", model });
    return { body: { model } };
  });
}

/** The smart-home set-up still pending on a home box with only a virtual device; two pair later. */
export function seedHomeSetup(box: FakeBox): void {
  const home = smartHomeControls(box);
  box.state.useCase = "home";
  box.state.iotSetupComplete = false;
  box.state.workspace.persona_type = "home";
  home.devices = home.devices.filter((d) => d.is_virtual);
  home.zigbee = "late";
  home.toPair = [
    light("0x00158d0001a2b3c4", "", "Sin asignar", { zigbee_name: "TRADFRI bulb E27" }),
    {
      ...light("0x00158d0009f8e7d6", "", "Sin asignar", { zigbee_name: "Aqara plug" }),
      type: "switch",
      icon: "🔌",
    },
  ];
}

/** `make run`'s "Mi Hogar": a bridge that starts late and a bulb that pairs once it is open. */
export function seedSmartHomeDemo(box: FakeBox): void {
  const home = smartHomeControls(box);
  home.zigbee = "late";
  home.pairGapMs = 4000;
  home.toPair = [light("0x00124b0024c1d2e3", "Foco nuevo", "Sin asignar")];
}
