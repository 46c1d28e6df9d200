// Runs the v3 queue: one upload at a time through `startCloudUpload`, each finished one reloading
// the folder and the storage summary. A cancelled upload leaves the queue.
import { useCallback, useEffect, useRef, useState } from "react";
import { startCloudUpload, type CloudUpload } from "./cloudUpload";
import { nextUpload, savedPlace, type QueueItem } from "./uploadQueue";

export interface UploadQueueDeps {
  relOf(path: string): string | null;
  onUploaded(): void;
  say(text: string): void;
  start?: typeof startCloudUpload;
}

export interface UseUploadQueue {
  items: QueueItem[];
  add(files: File[], folder: string): void;
  cancel(id: number): void;
  remove(id: number): void;
  /** Adds a folder download row; gives the function that ends it. */
  addDownload(name: string): (outcome: { ok: true } | { ok: false; error: string }) => void;
  clear(): void;
}

let nextId = 1;

export function useUploadQueue({
  relOf,
  onUploaded,
  say,
  start = startCloudUpload,
}: UploadQueueDeps): UseUploadQueue {
  const [items, setItems] = useState<QueueItem[]>([]);
  const running = useRef<{ id: number; upload: CloudUpload } | null>(null);
  const deps = useRef({ relOf, onUploaded, say });
  deps.current = { relOf, onUploaded, say };

  useEffect(() => {
    const next = nextUpload(items);
    if (!next || next.kind !== "upload" || next.state !== "queued" || running.current) return;
    const { id, file, folder, name, size } = next;
    const upload = start(file, folder, (sent) =>
      setItems((list) =>
        list.map((i) =>
          i.id === id && i.kind === "upload" && (i.state === "sending" || i.state === "queued")
            ? { ...i, state: "sending", sent, file, folder }
            : i,
        ),
      ),
    );
    running.current = { id, upload };
    setItems((list) => list.map((i) => (i.id === id ? { ...next, state: "sending", sent: 0 } : i)));
    void upload.outcome.then((result) => {
      running.current = null;
      if (!result.ok && result.cancelled) {
        setItems((list) => list.filter((i) => i.id !== id));
        return;
      }
      setItems((list) =>
        list.map((i) =>
          i.id !== id
            ? i
            : result.ok
              ? {
                  id,
                  kind: "upload",
                  name,
                  size,
                  state: "done",
                  place: savedPlace(result.place, result.relPath, deps.current.relOf),
                }
              : { id, kind: "upload", name, size, state: "failed", error: result.error },
        ),
      );
      if (result.ok) deps.current.onUploaded();
    });
  }, [items, start]);

  const add = useCallback((files: File[], folder: string) => {
    setItems((list) => [
      ...list,
      ...files.map((file): QueueItem => ({
        id: nextId++,
        kind: "upload",
        name: file.name,
        size: file.size,
        folder,
        file,
        state: "queued",
      })),
    ]);
  }, []);

  const cancel = useCallback((id: number) => {
    const item = running.current;
    setItems((list) => {
      const found = list.find((i) => i.id === id);
      if (found) deps.current.say(`Cancelé la subida de «${found.name}»`);
      return item?.id === id ? list : list.filter((i) => i.id !== id);
    });
    if (item?.id === id) item.upload.cancel();
  }, []);

  const remove = useCallback(
    (id: number) =>
      setItems((list) =>
        list.filter((i) => i.id !== id || i.state === "sending" || i.state === "queued"),
      ),
    [],
  );

  const addDownload = useCallback((name: string) => {
    const id = nextId++;
    setItems((list) => [...list, { id, kind: "download", name, state: "sending" }]);
    return (outcome: { ok: true } | { ok: false; error: string }) =>
      setItems((list) =>
        list.map((i) =>
          i.id === id
            ? {
                id,
                kind: "download",
                name,
                state: outcome.ok ? "done" : "failed",
                error: outcome.ok ? undefined : outcome.error,
              }
            : i,
        ),
      );
  }, []);

  // Closing the panel clears what has ended; what is still waiting or running stays.
  const clear = useCallback(
    () =>
      setItems((list) =>
        list.filter((i) => i.state === "queued" || (i.state === "sending" && i.kind === "upload")),
      ),
    [],
  );

  return { items, add, cancel, remove, addDownload, clear };
}
