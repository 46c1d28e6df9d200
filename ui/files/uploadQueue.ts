// The v3 page's transfer queue: uploads (queued, sending, done, failed) run one at a time in the
// order they arrived; folder downloads sit beside them. The rules are plain functions over the
// list, so the page only dispatches.
import { miNubePath } from "./paths";
import { v3Size } from "./sizes";

export type QueueItem =
  | {
      id: number;
      kind: "upload";
      name: string;
      size: number;
      folder: string;
      file: File;
      state: "queued";
    }
  | {
      id: number;
      kind: "upload";
      name: string;
      size: number;
      folder: string;
      file: File;
      state: "sending";
      sent: number;
    }
  | { id: number; kind: "upload"; name: string; size: number; state: "done"; place: string }
  | { id: number; kind: "upload"; name: string; size: number; state: "failed"; error: string }
  | {
      id: number;
      kind: "download";
      name: string;
      state: "sending" | "done" | "failed";
      error?: string;
    };

export const WAITING_TEXT = "Espera su turno: subo un archivo a la vez";

/** The next upload to start: none while one is sending. */
export function nextUpload(items: readonly QueueItem[]): QueueItem | null {
  if (items.some((i) => i.kind === "upload" && i.state === "sending")) return null;
  return items.find((i) => i.kind === "upload" && i.state === "queued") ?? null;
}

/** A queue row's line. */
export function itemLine(item: QueueItem): string {
  if (item.kind === "download") {
    if (item.state === "sending") return "Armando el ZIP en tu caja…";
    if (item.state === "done") return `En Descargas · ${item.name}`;
    return item.error ?? "No se pudo descargar";
  }
  switch (item.state) {
    case "queued":
      return WAITING_TEXT;
    case "sending":
      return `${v3Size(item.sent)} de ${v3Size(item.size)}`;
    case "done":
      return `Guardado en ${item.place}`;
    case "failed":
      return item.error;
    default:
      return "";
  }
}

/** The header line over the queue. */
export function queueSummary(items: readonly QueueItem[]): string {
  const uploading = items.filter(
    (i) => i.kind === "upload" && (i.state === "queued" || i.state === "sending"),
  ).length;
  const downloading = items.filter((i) => i.kind === "download" && i.state === "sending").length;
  if (uploading > 0) return `Subiendo ${uploading} archivo(s)`;
  if (downloading > 0) return `Bajando ${downloading} carpeta(s)`;
  if (items.some((i) => i.state === "failed")) return "No se pudo terminar todo";
  return "Listo";
}

/**
 * Where a finished upload is shown as saved: the cloud's relative path of a chunked upload (its
 * folder chosen by the box) or the multipart target, both in the "Mi Nube" form of the folder.
 */
export function savedPlace(
  place: string,
  isRelPath: boolean,
  relOf: (path: string) => string | null,
): string {
  const rel = isRelPath ? place : relOf(place);
  if (rel === null) return place;
  const folder = rel.split("/").slice(0, -1).join("/");
  return miNubePath(folder);
}
