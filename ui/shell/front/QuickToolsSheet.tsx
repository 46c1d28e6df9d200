// The kiosk's bottom sheet of smart-home tools: the scenes to run and the devices to switch. A
// switch shows its new state at once and goes back when the box refuses it.
import { Lightbulb, Sparkles, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { BodyPortal } from "../dialogs";
import { useModalFocus } from "../focus";
import { quickControlDevice, quickRunScene } from "../kiosk";
import { useFleeting } from "../kit";
import {
  deviceFailureText,
  sceneFailureText,
  sceneRunText,
  TOOL_NOTICE_MS,
  type QuickDevice,
  type QuickScene,
} from "./quickTools";

/** The box calls the sheet makes; the kiosk's own by default. */
export interface QuickToolCalls {
  runScene(id: string): Promise<unknown>;
  controlDevice(id: string, action: "on" | "off"): Promise<unknown>;
}

export const KIOSK_TOOL_CALLS: QuickToolCalls = {
  runScene: quickRunScene,
  controlDevice: (id, action) => quickControlDevice(id, action),
};

export interface QuickToolsSheetProps {
  scenes: readonly QuickScene[];
  devices: readonly QuickDevice[];
  onClose(): void;
  calls?: QuickToolCalls;
}

interface Notice {
  text: string;
  failed: boolean;
}

export function QuickToolsSheet({
  scenes,
  devices,
  onClose,
  calls = KIOSK_TOOL_CALLS,
}: QuickToolsSheetProps) {
  const [notice, setNotice] = useFleeting<Notice>(TOOL_NOTICE_MS);
  // The shown state of each device the user switched, until the list itself changes.
  const [switched, setSwitched] = useState<ReadonlyMap<QuickDevice, boolean>>(new Map());
  useEffect(() => setSwitched(new Map()), [devices]);
  const sheet = useRef<HTMLElement>(null);
  useModalFocus(sheet, { onClose, initial: "first" });

  const isOn = (device: QuickDevice) => switched.get(device) ?? device.on;
  const show = (device: QuickDevice, on: boolean) =>
    setSwitched((current) => new Map(current).set(device, on));

  const runScene = (scene: QuickScene) => {
    if (!scene.id) return;
    calls.runScene(scene.id).then(
      (reply) => setNotice({ text: sceneRunText(reply, scene), failed: false }),
      (error: unknown) => setNotice({ text: sceneFailureText(error), failed: true }),
    );
  };

  const flip = (device: QuickDevice) => {
    if (!device.id) return;
    const before = isOn(device);
    show(device, !before);
    calls.controlDevice(device.id, before ? "off" : "on").catch((error: unknown) => {
      show(device, before);
      setNotice({ text: deviceFailureText(error), failed: true });
    });
  };

  const empty = scenes.length === 0 && devices.length === 0;
  return (
    <BodyPortal>
      <div
        className="fixed inset-0 z-40 flex items-end justify-center bg-black/40"
        onClick={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <section
          ref={sheet}
          role="dialog"
          aria-modal="true"
          aria-label="Herramientas rápidas"
          tabIndex={-1}
          className="max-h-[80vh] w-full max-w-xl overflow-y-auto rounded-t-3xl bg-white p-5 text-zinc-900 shadow-2xl dark:bg-zinc-900 dark:text-zinc-100"
        >
          <header className="mb-4 flex items-center justify-between">
            <h2 className="text-base font-semibold">Herramientas rápidas</h2>
            <button
              type="button"
              aria-label="Cerrar"
              onClick={onClose}
              className="rounded-full p-1.5 hover:bg-black/5 dark:hover:bg-white/10"
            >
              <X aria-hidden className="h-4 w-4" />
            </button>
          </header>

          {notice && (
            <p
              role="status"
              className={`mb-3 rounded-xl px-3 py-2 text-sm ${
                notice.failed
                  ? "bg-red-500/10 text-red-700 dark:text-red-300"
                  : "bg-emerald-500/10 text-emerald-800 dark:text-emerald-300"
              }`}
            >
              {notice.text}
            </p>
          )}

          {empty && (
            <p className="py-6 text-center text-sm text-zinc-600 dark:text-zinc-300">
              Aún no hay escenas o dispositivos configurados
            </p>
          )}

          {scenes.length > 0 && (
            <section aria-label="Escenas" className="mb-4">
              <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-zinc-600 dark:text-zinc-300">
                Escenas
              </h3>
              <div className="flex flex-wrap gap-2">
                {scenes.map((scene, i) => (
                  <button
                    key={scene.id ?? `sin-id-${i}`}
                    type="button"
                    disabled={!scene.id}
                    onClick={() => runScene(scene)}
                    className="inline-flex items-center gap-1.5 rounded-full bg-accent-light px-3 py-1.5 text-sm text-accent-light-fg disabled:opacity-50"
                  >
                    <Sparkles aria-hidden className="h-4 w-4" />
                    {scene.name}
                  </button>
                ))}
              </div>
            </section>
          )}

          {devices.length > 0 && (
            <section aria-label="Dispositivos" className="mb-4">
              <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-zinc-600 dark:text-zinc-300">
                Dispositivos
              </h3>
              <ul className="flex flex-col gap-2">
                {devices.map((device, i) => {
                  const on = isOn(device);
                  return (
                    <li key={device.id ?? `sin-id-${i}`}>
                      <button
                        type="button"
                        aria-pressed={on}
                        disabled={!device.id}
                        onClick={() => flip(device)}
                        className="flex w-full items-center gap-3 rounded-2xl border border-zinc-200 px-3 py-2 text-left disabled:opacity-60 dark:border-zinc-700"
                      >
                        <Lightbulb
                          aria-hidden
                          className={`h-5 w-5 ${on ? "text-amber-500" : "text-zinc-500"}`}
                        />
                        <span className="flex-1">
                          <span className="block text-sm font-medium">{device.name}</span>
                          {device.room && (
                            <span className="block text-xs text-zinc-600 dark:text-zinc-300">
                              {device.room}
                            </span>
                          )}
                        </span>
                        <span className="text-xs font-semibold">{on ? "ON" : "OFF"}</span>
                      </button>
                    </li>
                  );
                })}
              </ul>
            </section>
          )}

          <p className="text-center text-xs text-zinc-600 dark:text-zinc-300">
            Acciones sensibles requieren iniciar sesión
          </p>
        </section>
      </div>
    </BodyPortal>
  );
}
