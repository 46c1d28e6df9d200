// "Mi Hogar": the pairing screen while the box knows no real device, else the panel with the
// figures, the scenes and the rooms; a badge tells whether the socket is live.
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { VIRTUAL_FROM, cx as clsx } from "../../shell/kit";
import { PairingScreen } from "./PairingScreen";
import { SmartHomeRoom } from "./SmartHomeRoom";
import { panelFigures, PRESETS, roomsOf, SmartHome, type SmartHomeOptions } from "./smartHome";
import { isReal, type ControlAction, type ControlParameters } from "./zigbee";
import "./smarthome.css";

export interface SmartHomePageProps {
  dark?: boolean;
  /** For tests: the controller's client, socket and clock. */
  options?: SmartHomeOptions;
}

export function SmartHomePage({ dark = false, options }: SmartHomePageProps) {
  const [home] = useState(() => new SmartHome(options));
  useEffect(() => {
    home.start();
    return () => home.stop();
  }, [home]);
  const state = useSyncExternalStore(home.subscribe, home.getState);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const onControl = useCallback(
    (id: string, action: ControlAction, parameters?: ControlParameters, delay?: number) =>
      home.controlDevice(id, action, parameters, delay),
    [home],
  );
  const onAssign = useCallback(
    (id: string, name: string, room: string) => home.assignDevice(id, name, room),
    [home],
  );
  const onDelete = useCallback((id: string) => home.deleteDevice(id), [home]);
  const search = () => void home.startPairing();

  const badge = (
    <span
      className={clsx("smarthome-badge", state.socketLive ? "bg-emerald-700" : "bg-zinc-500")}
      role="status"
      aria-label="Conexión en vivo"
    >
      {state.socketLive ? "Live" : "Offline"}
    </span>
  );
  const shell = clsx(
    "relative flex h-full flex-col overflow-y-auto",
    dark ? "bg-zinc-950 text-zinc-100" : "bg-zinc-50 text-zinc-900",
  );

  if (state.loading) {
    return (
      <section className={shell} aria-label="Mi Hogar">
        <div className="flex flex-1 flex-col items-center justify-center gap-3">
          <span className="h-8 w-8 animate-spin rounded-full border-4 border-zinc-300 border-t-transparent" />
          <p>Conectando con el hub…</p>
        </div>
        {badge}
      </section>
    );
  }

  const real = state.devices.filter(isReal);
  if (real.length === 0) {
    return (
      <section className={shell} aria-label="Mi Hogar">
        <PairingScreen
          scanState={state.scanState}
          secondsLeft={state.secondsLeft}
          found={state.found}
          onSearch={search}
          onStop={() => home.stopPairing()}
        />
        {badge}
      </section>
    );
  }

  const { on, total, brightness } = panelFigures(real);
  // A long house is drawn near the screen only, however its devices fall into rooms: twenty rooms
  // of fifty are as many cards as one room of a thousand.
  const roomsVirtualFrom = real.length > VIRTUAL_FROM ? 0 : undefined;
  const addLabel =
    state.scanState === "checking"
      ? "Comprobando…"
      : state.scanState === "starting_z2m"
        ? "Iniciando…"
        : "Añadir";
  const adding = state.scanState === "checking" || state.scanState === "starting_z2m";
  return (
    <section ref={setScroller} className={clsx(shell, "gap-8 p-6")} aria-label="Mi Hogar">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div>
          <p className="text-xs uppercase tracking-wide opacity-70">Panel · Hogar</p>
          <h1 className="text-2xl font-semibold">Mi Hogar</h1>
          <p>
            {`${on} ${on === 1 ? "dispositivo encendido" : "dispositivos encendidos"} de ${total} totales.`}
            {on > 0 && ` Brillo promedio ${brightness}%.`}
          </p>
        </div>
        <div className="flex items-center gap-6">
          <dl className="flex gap-6 text-center">
            <div>
              <dt className="text-xs opacity-70">Activas</dt>
              <dd className="text-lg font-semibold">{`${on}/${total}`}</dd>
            </div>
            <div>
              <dt className="text-xs opacity-70">Brillo</dt>
              <dd className="text-lg font-semibold">{`${brightness}%`}</dd>
            </div>
          </dl>
          <button
            type="button"
            className="smarthome-primary"
            title="Añadir dispositivo Zigbee"
            disabled={adding}
            onClick={search}
          >
            {addLabel}
          </button>
        </div>
      </header>
      <section aria-label="Escenas" className="flex flex-col gap-3">
        <h2 className="font-semibold">Escenas</h2>
        <div className="smarthome-presets">
          {PRESETS.map((preset) => (
            <button
              key={preset.id}
              type="button"
              className={clsx(
                "flex flex-col items-start rounded-xl border p-3",
                dark ? "border-zinc-700" : "border-zinc-200 bg-white",
              )}
              onClick={() => home.applyPreset(preset)}
            >
              <span className="font-medium">{preset.label}</span>
              <span className="text-xs opacity-70">{preset.caption}</span>
            </button>
          ))}
        </div>
      </section>
      <div className="smarthome-rooms">
        {roomsOf(real).map(({ room, devices }) => (
          <SmartHomeRoom
            key={room}
            room={room}
            devices={devices}
            dark={dark}
            virtualFrom={roomsVirtualFrom}
            scroller={scroller}
            onControl={onControl}
            onAssign={onAssign}
            onDelete={onDelete}
          />
        ))}
      </div>
      {badge}
    </section>
  );
}
