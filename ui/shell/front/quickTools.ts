// The kiosk's scenes and devices as the box lists them, read from whatever the reply holds: an
// entry that is not a record is left out, one without an id is shown but cannot be used.
import { failureText } from "./desktopFiles";

export interface QuickScene {
  id: string | null;
  name: string;
}

export interface QuickDevice {
  id: string | null;
  name: string;
  /** Empty when the device has no room ("Sin asignar" counts as none). */
  room: string;
  on: boolean;
}

function records(list: unknown): Record<string, unknown>[] {
  if (!Array.isArray(list)) return [];
  return list.filter(
    (item): item is Record<string, unknown> =>
      typeof item === "object" && item !== null && !Array.isArray(item),
  );
}

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const idOf = (value: unknown) => text(value) || null;

export function readScenes(list: unknown): QuickScene[] {
  return records(list).map((scene) => {
    const id = idOf(scene.id);
    return { id, name: text(scene.name) || id || "Escena" };
  });
}

export function readDevices(list: unknown): QuickDevice[] {
  return records(list).map((device) => {
    const id = idOf(device.device_id);
    const room = text(device.room);
    return {
      id,
      name: text(device.name) || id || "Dispositivo",
      room: room === "Sin asignar" ? "" : room,
      on: device.state === "on",
    };
  });
}

/** What a scene run shows for 3 s: the box's summary, else the scene's name. */
export function sceneRunText(reply: unknown, scene: QuickScene): string {
  if (reply && typeof reply === "object") {
    const summary = text((reply as Record<string, unknown>).summary);
    if (summary) return summary;
  }
  return scene.name;
}

export const sceneFailureText = (error: unknown) => failureText(error) || "No se pudo ejecutar";
export const deviceFailureText = (error: unknown) =>
  failureText(error) || "No se pudo cambiar el estado";

export const TOOL_NOTICE_MS = 3000;
