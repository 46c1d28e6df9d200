// The folder both designs browse: the box's roots, the cloud root (the first), the folder shown and
// its listing. An answer for a folder the user has already left is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { defaultCloudApi } from "./api";
import { failureText, type CloudApi } from "./cloudApi";
import { field, readEntries, readFileEntry, type FileEntry } from "./entries";
import type { Design } from "./kinds";
import { isRootPath, parentPath } from "./paths";

export const CLASSIC_ROOTS_FAILED = "No se pudo conectar con el servidor de archivos";
export const V3_ROOTS_FAILED = "No pude leer tu nube";

export interface UseFolder {
  roots: string[];
  /** The cloud root, or "" before the roots are known or without a cloud. */
  root: string;
  path: string;
  entries: FileEntry[];
  loading: boolean;
  error: string | null;
  /** True when the folder shown is a root, where "up one level" stops. */
  atRoot: boolean;
  open(path: string): void;
  up(): void;
  /** Chooses another root as the root and the folder shown (classic). */
  chooseRoot(root: string): void;
  reload(): Promise<void>;
  retry(): void;
}

export function useFolder(design: Design, api: CloudApi = defaultCloudApi()): UseFolder {
  const [roots, setRoots] = useState<string[]>([]);
  const [root, setRoot] = useState("");
  const [path, setPath] = useState("");
  const [entries, setEntries] = useState<FileEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const listRun = useRef(0);

  useEffect(() => {
    let live = true;
    setLoading(true);
    void api.roots().then((answer) => {
      if (!live) return;
      const list = answer.ok ? field(answer.value, "roots") : null;
      const read = Array.isArray(list)
        ? list.filter((r): r is string => typeof r === "string" && r !== "")
        : null;
      if (!read) {
        setLoading(false);
        setError(
          design === "classic"
            ? CLASSIC_ROOTS_FAILED
            : (!answer.ok && answer.failure.detail) || V3_ROOTS_FAILED,
        );
        return;
      }
      setRoots(read);
      setRoot(read[0] ?? "");
      setPath(read[0] ?? "");
      if (read.length === 0) setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [api, design, attempt]);

  const list = useCallback(
    async (folder: string) => {
      if (!folder) return;
      const run = ++listRun.current;
      setLoading(true);
      const answer = await api.browse(folder);
      if (run !== listRun.current) return;
      setLoading(false);
      if (!answer.ok) {
        setError(failureText(answer.failure, design));
        setEntries([]);
        return;
      }
      setError(null);
      const shown = field(answer.value, "path");
      if (typeof shown === "string" && shown !== "" && shown !== folder) setPath(shown);
      setEntries(readEntries(field(answer.value, "entries"), readFileEntry));
    },
    [api, design],
  );

  useEffect(() => {
    void list(path);
  }, [list, path]);

  const atRoot = path !== "" && isRootPath(path, roots);
  return {
    roots,
    root,
    path,
    entries,
    loading,
    error,
    atRoot,
    open: setPath,
    up: () => {
      if (!atRoot && path) setPath(parentPath(path));
    },
    chooseRoot: (next) => {
      setRoot(next);
      setPath(next);
    },
    reload: () => list(path),
    retry: () => {
      setError(null);
      if (roots.length > 0) void list(path);
      else setAttempt((n) => n + 1);
    },
  };
}
