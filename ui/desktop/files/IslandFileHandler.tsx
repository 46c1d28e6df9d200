// Mounted in the v3 main window inside the voice provider: hears the island's "island:file" and
// answers it with the running voice engine, which the app hands in (the voice area itself reaches
// this one, so the engine comes as a prop). Outside the desktop host there is no island to hear.
import { useEffect, useRef } from "react";
import { isDesktopHost, listen } from "../../platform";
import { emitIslandAck, emitIslandFileOk } from "../island/bus";
import { ISLAND_EVENTS, readFileRequest } from "../island/protocol";
import { createIslandFileHandler, type IslandFileDeps } from "./islandFile";
import { HOST_FILE_READERS } from "./readDesktopFile";
import { uploadLocalFile } from "./upload";

export type IslandFileHandlerProps = Partial<Omit<IslandFileDeps, "voice">> & {
  /** The running voice engine's file operations. */
  voice: ReturnType<IslandFileDeps["voice"]>;
};

export function IslandFileHandler(props: IslandFileHandlerProps) {
  const latest = useRef(props.voice);
  latest.current = props.voice;
  const deps = useRef(props);
  deps.current = props;

  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    const handler = createIslandFileHandler({
      voice: () => latest.current,
      readers: deps.current.readers ?? HOST_FILE_READERS,
      upload: deps.current.upload ?? ((path, name) => uploadLocalFile(path, name)),
      answer: deps.current.answer ?? emitIslandFileOk,
      flash: deps.current.flash ?? emitIslandAck,
      now: deps.current.now ?? Date.now,
    });
    let stopped = false;
    let stop: (() => void) | null = null;
    listen(ISLAND_EVENTS.file, ({ payload }) => {
      const request = readFileRequest(payload);
      if (request) void handler.handle(request).catch(() => undefined);
    }).then(
      (unsubscribe) => (stopped ? unsubscribe() : (stop = unsubscribe)),
      () => undefined,
    );
    return () => {
      stopped = true;
      stop?.();
    };
  }, []);
  return null;
}
