// "Mi Hogar" before any device: the bulb stage, the words of the pairing state, the devices found
// while pairing and the help of a bridge that is not running.
import { useState } from "react";
import { copyText } from "../../shell/kit";
import type { ScanState } from "./smartHome";
import { HELP, STATE_TEXTS, foundLine, isErrorState } from "./texts";
import { clock, devicePictureUrl, knownType, TYPE_ICONS, type Device } from "./zigbee";

export interface PairingScreenProps {
  scanState: ScanState;
  secondsLeft: number;
  found: Device[];
  onSearch(): void;
  onStop(): void;
}

function BulbStage({ scanState }: { scanState: ScanState }) {
  const scanning = scanState === "scanning";
  const failed = isErrorState(scanState);
  return (
    <div
      className="smarthome-stage relative flex items-center justify-center"
      style={{ height: 230 }}
      data-state={scanState}
      aria-hidden="true"
    >
      {scanning &&
        [0, 0.7, 1.4].map((delay) => (
          <span key={delay} className="smarthome-ring" style={{ animationDelay: `${delay}s` }} />
        ))}
      <svg width="96" height="120" viewBox="0 0 96 120">
        <path
          d="M48 8a34 34 0 0 0-20 61c5 4 8 9 8 15v6h24v-6c0-6 3-11 8-15A34 34 0 0 0 48 8z"
          fill={scanning ? "#fde68a" : "#e4e4e7"}
          stroke="#71717a"
          strokeWidth="3"
        />
        <rect x="36" y="94" width="24" height="8" rx="2" fill="#a1a1aa" />
        <rect x="39" y="104" width="18" height="6" rx="2" fill="#a1a1aa" />
        {scanning && (
          <path
            className="smarthome-filament"
            d="M40 70 l4-12 l4 10 l4-10 l4 12"
            fill="none"
            stroke="#f59e0b"
            strokeWidth="3"
          />
        )}
        {failed && (
          <g stroke="#dc2626" strokeWidth="6" strokeLinecap="round">
            <line x1="30" y1="28" x2="66" y2="64" />
            <line x1="66" y1="28" x2="30" y2="64" />
          </g>
        )}
      </svg>
    </div>
  );
}

/** A found device's picture from the bridge's front end; the type icon until it has loaded. */
export function DevicePicture({ device }: { device: Device }) {
  const [loaded, setLoaded] = useState(false);
  const url = device.zigbee_name ? devicePictureUrl(device.zigbee_name) : null;
  return (
    <span className="relative inline-flex h-12 w-12 items-center justify-center text-2xl">
      {!loaded && <span aria-hidden="true">{TYPE_ICONS[knownType(device.type)]}</span>}
      {url && (
        <img
          src={url}
          alt=""
          className="absolute inset-0 h-12 w-12 object-contain"
          style={{ visibility: loaded ? "visible" : "hidden" }}
          onLoad={() => setLoaded(true)}
        />
      )}
    </span>
  );
}

function HelpBox({ state }: { state: keyof typeof HELP }) {
  const help = HELP[state];
  return (
    <div
      role="note"
      className="max-w-md rounded-lg border border-amber-400 bg-amber-50 p-4 text-left text-sm text-zinc-900"
    >
      <p>
        <span aria-hidden="true">⚠️ </span>
        <strong>{help.title}</strong>
      </p>
      <p>{help.description}</p>
      <details className="mt-2">
        <summary className="cursor-pointer">Solución técnica</summary>
        <pre className="mt-2 overflow-x-auto rounded bg-zinc-900 p-2 text-zinc-100">
          {help.command}
        </pre>
        <button
          type="button"
          className="mt-1 text-xs underline"
          onClick={() => void copyText(help.command)}
        >
          Copiar
        </button>
        {help.note && <p className="mt-2">{help.note}</p>}
      </details>
    </div>
  );
}

export function PairingScreen({
  scanState,
  secondsLeft,
  found,
  onSearch,
  onStop,
}: PairingScreenProps) {
  const words = STATE_TEXTS[scanState];
  const scanning = scanState === "scanning";
  const busy = scanState === "checking" || scanState === "starting_z2m";
  return (
    <section
      aria-label="Emparejar dispositivos"
      className="flex flex-col items-center gap-4 p-8 text-center"
    >
      <BulbStage scanState={scanState} />
      <h2 className="text-xl font-semibold">{words.title}</h2>
      <p>{scanning ? clock(secondsLeft) : words.text}</p>
      {scanState === "idle" && (
        <ol aria-label="Cómo emparejar" className="flex flex-wrap items-center gap-2 text-sm">
          <li>
            <b>1</b> Conecta el adaptador Zigbee USB
          </li>
          <li aria-hidden="true">›</li>
          <li>
            <b>2</b> Pulsa Buscar dispositivos
          </li>
          <li aria-hidden="true">›</li>
          <li>
            <b>3</b> Activa emparejamiento en el device
          </li>
        </ol>
      )}
      {scanning && found.length > 0 && (
        <div className="flex flex-col items-center gap-2">
          <p>{foundLine(found.length)}</p>
          <ul className="flex flex-wrap justify-center gap-3">
            {found.map((device, i) => (
              <li
                key={device.device_id}
                className="smarthome-found flex items-center gap-2 rounded-lg border p-2"
                style={{ animationDelay: `${i * 60}ms` }}
              >
                <DevicePicture device={device} />
                <span className="flex flex-col text-left text-sm">
                  <span>{device.name || device.device_id}</span>
                  <span className="opacity-70">{device.room}</span>
                </span>
                <span className="rounded bg-emerald-600 px-1 text-xs text-white">Nuevo</span>
              </li>
            ))}
          </ul>
        </div>
      )}
      {isErrorState(scanState) && <HelpBox state={scanState} />}
      {scanState === "idle" && (
        <button type="button" className="smarthome-primary" onClick={onSearch}>
          Buscar dispositivos
        </button>
      )}
      {isErrorState(scanState) && (
        <button type="button" className="smarthome-primary" onClick={onSearch}>
          Reintentar
        </button>
      )}
      {busy && (
        <span role="status" aria-label="Cargando" className="smarthome-dots">
          <span />
          <span />
          <span />
        </span>
      )}
      {scanning && (
        <button type="button" className="smarthome-primary" onClick={onStop}>
          Detener búsqueda
        </button>
      )}
    </section>
  );
}
