// The set-up wizard's screens, shared by the full screen after sign-in and the ritual's step. Each
// screen's line is spoken once; `holdUntilSpoken` keeps a screen hidden until 150 ms after its
// line ended (the full screen), else it shows at once (the ritual).
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { knownType, pairingClock, TYPE_ICONS, type SmartDevice } from "../../integrations";
import { useBusyAction } from "../../shell/kit";
import { readableInk } from "../../shell/theme";
import { assignedDevices, type IotSetup, type IotSetupOptions } from "./iotSetup";
import { useIotSetup } from "./useIotSetup";
import { DEFAULT_WHISPER, DEVICE_TYPES, ROOMS, WHISPER_MODELS, type WizardScreen } from "./words";

export const REVEAL_AFTER_MS = 150;

export interface IotWizardProps {
  setupOptions: IotSetupOptions;
  lines: Record<WizardScreen, string>;
  speak(text: string): Promise<unknown>;
  holdUntilSpoken: boolean;
  accent: string;
  /** Called once the set-up has been completed or skipped. */
  onFinished(how: "done" | "skipped"): void;
}

const button = "rounded-full px-5 py-2 font-semibold disabled:opacity-50 transition-opacity";

export function IotWizard({
  setupOptions,
  lines,
  speak,
  holdUntilSpoken,
  accent,
  onFinished,
}: IotWizardProps) {
  const { setup, state } = useIotSetup(setupOptions);
  const [early, setEarly] = useState<"intro" | "whisper_select" | null>("intro");
  const screen: WizardScreen = early ?? state.phase;
  const [model, setModel] = useState<string>(DEFAULT_WHISPER);
  const applying = useBusyAction();

  // Each screen's line once; the screen shows when its line has been said (or could not be).
  const spoken = useRef(new Set<WizardScreen>());
  const [shown, setShown] = useState<WizardScreen | null>(holdUntilSpoken ? null : screen);
  const latest = useRef({ speak, holdUntilSpoken });
  latest.current = { speak, holdUntilSpoken };
  useEffect(() => {
    if (!latest.current.holdUntilSpoken) setShown(screen);
    if (spoken.current.has(screen)) {
      setShown(screen);
      return;
    }
    spoken.current.add(screen);
    let live = true;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const reveal = () => {
      if (!live || !latest.current.holdUntilSpoken) return;
      timer = setTimeout(() => setShown(screen), REVEAL_AFTER_MS);
    };
    Promise.resolve()
      .then(() => latest.current.speak(lines[screen]))
      .then(reveal, reveal);
    return () => {
      live = false;
      if (timer) clearTimeout(timer);
    };
  }, [screen, lines]);

  const finish = async (how: "done" | "skipped") => {
    if (how === "done") await setup.completeSetup();
    else await setup.skipSetup();
    onFinished(how);
  };

  const visible = shown === screen;
  return (
    <div
      className="flex w-full max-w-xl flex-col items-center gap-5 text-center transition-all duration-300"
      style={{
        opacity: visible ? 1 : 0,
        transform: visible ? "none" : "translateY(8px)",
        ["--accent" as string]: accent,
      }}
      data-screen={screen}
    >
      {screen === "intro" && (
        <>
          <h1 className="text-2xl font-semibold">Conecta tu hogar</h1>
          <p>
            Pon cada dispositivo Zigbee en modo de emparejamiento y lo detectaré por ti, aquí mismo.
          </p>
          <div className="flex gap-3">
            <button
              type="button"
              className={button}
              style={{ background: accent, color: readableInk(accent) }}
              onClick={() => setEarly("whisper_select")}
            >
              Buscar dispositivos
            </button>
            <button type="button" className={button} onClick={() => void finish("skipped")}>
              Ahora no
            </button>
          </div>
        </>
      )}
      {screen === "whisper_select" && (
        <>
          <h1 className="text-2xl font-semibold">Precisión de voz</h1>
          <p>¿Desde dónde darás órdenes? Para una casa entera, recomiendo alta precisión.</p>
          <div role="radiogroup" aria-label="Precisión de voz" className="grid w-full gap-2">
            {WHISPER_MODELS.map((choice) => (
              <button
                key={choice.id}
                type="button"
                role="radio"
                aria-checked={model === choice.id}
                className="flex items-center justify-between rounded-xl border px-4 py-3 text-left"
                style={{ borderColor: model === choice.id ? accent : "rgba(128,128,128,0.35)" }}
                onClick={() => setModel(choice.id)}
              >
                <span className="flex flex-col">
                  <span className="font-medium">{choice.label}</span>
                  <span className="text-sm opacity-70">{choice.description}</span>
                </span>
                {choice.id === DEFAULT_WHISPER && (
                  <span
                    className="rounded px-2 text-xs"
                    style={{ background: accent, color: readableInk(accent) }}
                  >
                    Sugerido
                  </span>
                )}
              </button>
            ))}
          </div>
          <button
            type="button"
            className={button}
            style={{ background: accent, color: readableInk(accent) }}
            disabled={applying.busy}
            onClick={() =>
              void applying.run(async () => {
                // The model is a preference: a refusal does not hold up the set-up.
                await setup.chooseWhisper(model).catch(() => undefined);
                setEarly(null);
                void setup.startScanning();
              })
            }
          >
            {applying.busy ? "Aplicando…" : "Continuar"}
          </button>
        </>
      )}
      {screen === "scanning" && (
        <Scanning setup={setup} accent={accent} onSkip={() => void finish("skipped")} />
      )}
      {screen === "assigning" && <Assigning setup={setup} accent={accent} />}
      {screen === "summary" && (
        <Summary
          devices={assignedDevices(state)}
          completing={state.isCompleting}
          accent={accent}
          onContinue={() => void finish("done")}
        />
      )}
    </div>
  );
}

function Scanning({ setup, accent, onSkip }: { setup: IotSetup; accent: string; onSkip(): void }) {
  const state = useSyncExternalStore(setup.subscribe, setup.getState);
  const primary = { background: accent, color: readableInk(accent) };
  const verdict = (title: string, text: string) => (
    <>
      <h1 className="text-2xl font-semibold">{title}</h1>
      <p>{text}</p>
      <button type="button" className={button} style={primary} onClick={onSkip}>
        Continuar
      </button>
    </>
  );
  if (!state.statusChecked) {
    return (
      <span
        role="status"
        aria-label="Cargando"
        className="h-8 w-8 animate-spin rounded-full border-4 border-current border-t-transparent"
      />
    );
  }
  if (!state.mqttConnected) {
    return verdict(
      "Central no disponible",
      "No pude conectar con el sistema de tu hogar. Puedes continuar y configurarlo más tarde.",
    );
  }
  if (!state.z2mRunning && state.startError === "usb") {
    return verdict(
      "No encuentro tu coordinador",
      "No detecté el adaptador Zigbee por USB. Conéctalo y vuelve a este paso, o continúa y configúralo más tarde.",
    );
  }
  if (!state.z2mRunning && state.startError !== null) {
    return verdict(
      "No pude activar tu central",
      "No pude activarla automáticamente. Puedes continuar y configurarlo más tarde.",
    );
  }
  if (state.z2mStarting || !state.z2mRunning) {
    return (
      <>
        <h1 className="text-2xl font-semibold">Activando tu central</h1>
        <p>Un momento, la estoy encendiendo por ti.</p>
        <p className="flex items-center gap-2 text-sm">
          <span className="inline-block h-4 w-4 animate-spin rounded-full border-2 border-current border-t-transparent" />
          {" Sin comandos — yo me encargo"}
        </p>
        <button type="button" className={button} onClick={onSkip}>
          Ahora no
        </button>
      </>
    );
  }
  const n = state.discoveredDevices.length;
  return (
    <>
      <h1 className="text-2xl font-semibold">
        {n === 0
          ? "Buscando dispositivos"
          : n === 1
            ? "1 dispositivo encontrado"
            : `${n} dispositivos encontrados`}
      </h1>
      {n === 0 && <p>Mantén presionado el botón de emparejamiento de cada dispositivo.</p>}
      <p className="flex items-center gap-3 font-mono text-lg">
        <span aria-label="Tiempo restante">{pairingClock(state.pairingSecondsLeft)}</span>
        {state.pairingSecondsLeft > 0 && (
          <button
            type="button"
            className="rounded border px-2 text-sm"
            onClick={() => setup.extendPairing()}
          >
            + 60 s
          </button>
        )}
      </p>
      {n > 0 && (
        <ul aria-label="Dispositivos encontrados" className="flex w-full flex-col gap-2">
          {state.discoveredDevices.map((device) => (
            <li
              key={device.device_id}
              className="flex items-center gap-3 rounded-lg border px-3 py-2 text-left transition-colors"
              style={{
                borderColor: state.newDeviceIds.includes(device.device_id)
                  ? accent
                  : "rgba(128,128,128,0.35)",
              }}
              data-new={state.newDeviceIds.includes(device.device_id) || undefined}
            >
              <span aria-hidden="true">{TYPE_ICONS[knownType(device.type)]}</span>
              <span className="flex flex-col">
                <span>{device.name || device.device_id}</span>
                <span className="font-mono text-xs opacity-60">{device.device_id}</span>
              </span>
            </li>
          ))}
        </ul>
      )}
      <div className="flex gap-3">
        {n > 0 && (
          <button
            type="button"
            className={button}
            style={primary}
            onClick={() => setup.moveToAssign()}
          >
            {n === 1 ? "Nombrar dispositivo" : "Nombrar dispositivos"}
          </button>
        )}
        <button type="button" className={button} onClick={onSkip}>
          Ahora no
        </button>
      </div>
    </>
  );
}

function Assigning({ setup, accent }: { setup: IotSetup; accent: string }) {
  const state = useSyncExternalStore(setup.subscribe, setup.getState);
  const device = state.discoveredDevices[state.currentIndex];
  if (!device) return null;
  return (
    <AssignForm
      key={device.device_id}
      setup={setup}
      device={device}
      index={state.currentIndex}
      total={state.discoveredDevices.length}
      flashing={state.flashingId}
      accent={accent}
    />
  );
}

function AssignForm({
  setup,
  device,
  index,
  total,
  flashing,
  accent,
}: {
  setup: IotSetup;
  device: SmartDevice;
  index: number;
  total: number;
  flashing: string | null;
  accent: string;
}) {
  const [name, setName] = useState(device.name || device.device_id);
  const initialRoom = device.room === "Sin asignar" ? "" : device.room;
  const [room, setRoom] = useState(initialRoom);
  const [other, setOther] = useState(initialRoom !== "" && !ROOMS.includes(initialRoom));
  const [type, setType] = useState(knownType(device.type));
  const saving = useBusyAction();
  const ready = name.trim() !== "" && room.trim() !== "" && !saving.busy;
  const last = index === total - 1;
  const chip = (active: boolean) => ({
    borderColor: active ? accent : "rgba(128,128,128,0.35)",
    background: active ? accent : "transparent",
    color: active ? readableInk(accent) : undefined,
  });
  return (
    <>
      <p className="text-sm opacity-70">{`Dispositivo ${index + 1} de ${total}`}</p>
      <div className="flex gap-1" aria-hidden="true">
        {Array.from({ length: total }, (_, i) => (
          <span
            key={i}
            className="h-2 w-2 rounded-full"
            style={{ background: i === index ? accent : "rgba(128,128,128,0.4)" }}
          />
        ))}
      </div>
      <button
        type="button"
        className="rounded border px-3 py-1 text-sm"
        disabled={flashing !== null}
        onClick={() => void setup.flashDevice(device.device_id)}
      >
        {flashing === device.device_id ? "Parpadeando…" : "Hacer parpadear para identificar"}
      </button>
      <label className="flex w-full flex-col items-start gap-1">
        <span>Nombre</span>
        <input
          className="w-full rounded border px-3 py-2 text-zinc-900"
          value={name}
          placeholder="Ej. Foco del cuarto"
          onChange={(e) => setName(e.target.value)}
        />
      </label>
      <fieldset className="flex w-full flex-col items-start gap-2">
        <legend>Habitación</legend>
        <div className="flex flex-wrap gap-2">
          {ROOMS.map((r) => (
            <button
              key={r}
              type="button"
              aria-pressed={!other && room === r}
              className="rounded-full border px-3 py-1 text-sm"
              style={chip(!other && room === r)}
              onClick={() => {
                setOther(false);
                setRoom(r);
              }}
            >
              {r}
            </button>
          ))}
          <button
            type="button"
            aria-pressed={other}
            className="rounded-full border px-3 py-1 text-sm"
            style={chip(other)}
            onClick={() => {
              setOther(true);
              if (ROOMS.includes(room)) setRoom("");
            }}
          >
            Otra
          </button>
        </div>
        {other && (
          <input
            aria-label="Nombre de la habitación"
            placeholder="Nombre de la habitación"
            className="w-full rounded border px-3 py-2 text-zinc-900"
            value={room}
            onChange={(e) => setRoom(e.target.value)}
          />
        )}
      </fieldset>
      <fieldset className="flex w-full flex-col items-start gap-2">
        <legend>Tipo</legend>
        <div className="flex flex-wrap gap-2">
          {DEVICE_TYPES.map((t) => (
            <button
              key={t.id}
              type="button"
              aria-pressed={type === t.id}
              className="rounded-full border px-3 py-1 text-sm"
              style={chip(type === t.id)}
              onClick={() => setType(t.id)}
            >
              {`${t.icon} ${t.label}`}
            </button>
          ))}
        </div>
      </fieldset>
      <div className="flex gap-3">
        <button type="button" className={button} onClick={() => setup.skipCurrent()}>
          Saltar
        </button>
        <button
          type="button"
          className={button}
          style={{ background: accent, color: readableInk(accent) }}
          disabled={!ready}
          onClick={() =>
            void saving.run(async () => {
              const icon = DEVICE_TYPES.find((t) => t.id === type)?.icon ?? TYPE_ICONS.light;
              await setup.assignCurrent({ name: name.trim(), room: room.trim(), icon, type });
            })
          }
        >
          {last ? "Finalizar" : "Siguiente"}
        </button>
      </div>
    </>
  );
}

function Summary({
  devices,
  completing,
  accent,
  onContinue,
}: {
  devices: SmartDevice[];
  completing: boolean;
  accent: string;
  onContinue(): void;
}) {
  const n = devices.length;
  const rooms = new Map<string, string[]>();
  for (const d of devices) rooms.set(d.room, [...(rooms.get(d.room) ?? []), d.name]);
  return (
    <>
      {n > 0 ? (
        <>
          <h1 className="text-2xl font-semibold">Tu hogar está listo</h1>
          <p>{`${n} dispositivo${n > 1 ? "s" : ""} listo${n > 1 ? "s" : ""} para controlar con tu voz.`}</p>
          <ul className="flex flex-col gap-2 text-left">
            {[...rooms].map(([room, names]) => (
              <li key={room}>
                <strong>{room}</strong>: {names.join(", ")}
              </li>
            ))}
          </ul>
        </>
      ) : (
        <>
          <h1 className="text-2xl font-semibold">Configuración completada</h1>
          <p>Puedes añadir dispositivos más tarde desde Ajustes.</p>
        </>
      )}
      <button
        type="button"
        className={button}
        style={{ background: accent, color: readableInk(accent) }}
        disabled={completing}
        onClick={onContinue}
      >
        {completing ? "Listo…" : "Continuar"}
      </button>
    </>
  );
}
