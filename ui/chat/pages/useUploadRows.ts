// Files sent to the user's cloud from the v3 chat: one row each while it goes up, kept a moment
// after it ends so its outcome can be read. The upload itself is handed in, so the page works with
// whatever uploader the app gives it and tests script one.
import { useCallback, useEffect, useRef, useState } from "react";

/** Progress of one upload as a fraction from 0 to 1. */
export type UploadProgress = (fraction: number) => void;

/** The two ways a file reaches the cloud; each rejects with an Error whose message is shown. */
export interface CloudUploader {
  /** A file of this computer, by its path (inside the desktop host). */
  uploadLocalFile(path: string, name: string, progress: UploadProgress): Promise<unknown>;
  /** A file chosen in the page. */
  uploadBlob(blob: Blob, name: string, progress: UploadProgress): Promise<unknown>;
}

export const UPLOAD_DONE_MS = 2_500;
export const UPLOAD_FAILED_MS = 8_000;
export const UPLOAD_FAILED_TEXT = "No se pudo subir";

export type UploadRow =
  | { id: number; name: string; phase: "preparing" }
  | { id: number; name: string; phase: "sending"; pct: number }
  | { id: number; name: string; phase: "done" }
  | { id: number; name: string; phase: "failed"; error: string };

export function uploadRowText(row: UploadRow): string {
  switch (row.phase) {
    case "preparing":
      return "Preparando…";
    case "sending":
      return `Subiendo ${row.pct} %`;
    case "done":
      return "Guardado en Mi Nube";
    case "failed":
      return row.error;
    default: {
      const unknown: never = row;
      return unknown;
    }
  }
}

const errorText = (error: unknown) =>
  error instanceof Error && error.message.trim() !== "" ? error.message : UPLOAD_FAILED_TEXT;

export function useUploadRows(onSaved: (name: string) => void) {
  const [rows, setRows] = useState<UploadRow[]>([]);
  const nextId = useRef(1);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const saved = useRef(onSaved);
  saved.current = onSaved;

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);

  const update = (id: number, row: UploadRow) =>
    setRows((list) => list.map((r) => (r.id === id ? row : r)));
  const removeLater = (id: number, ms: number) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setRows((list) => list.filter((r) => r.id !== id));
    }, ms);
    timers.current.add(timer);
  };

  /** Shows a row for `name` while `run` uploads it. */
  const track = useCallback((name: string, run: (progress: UploadProgress) => Promise<unknown>) => {
    const id = nextId.current++;
    setRows((list) => [...list, { id, name, phase: "preparing" }]);
    const progress: UploadProgress = (fraction) => {
      const pct = Math.round(Math.min(1, Math.max(0, fraction)) * 100);
      // A late report never turns an ended row back into a running one.
      setRows((list) =>
        list.map((r) =>
          r.id === id && (r.phase === "preparing" || r.phase === "sending")
            ? { id, name, phase: "sending", pct }
            : r,
        ),
      );
    };
    void run(progress).then(
      () => {
        update(id, { id, name, phase: "done" });
        saved.current(name);
        removeLater(id, UPLOAD_DONE_MS);
      },
      (error: unknown) => {
        update(id, { id, name, phase: "failed", error: errorText(error) });
        removeLater(id, UPLOAD_FAILED_MS);
      },
    );
  }, []);

  return { rows, track };
}
