// The folder both designs browse: the box's roots, the cloud root (the first), the folder shown and
// its listing. An answer for a folder the user has already left is dropped.
import { useEffect, useState } from "react";
import { ReadFailure, useBoxQuery } from "../shell/kit";
import { defaultCloudApi } from "./api";
import { failureText, type CloudApi } from "./cloudApi";
import { field, readEntries, readFileEntry, type FileEntry } from "./entries";
import type { Design } from "./kinds";
import { isRootPath, parentPath } from "./paths";

export const CLASSIC_ROOTS_FAILED = "No se pudo conectar con el servidor de archivos";
export const V3_ROOTS_FAILED = "No pude leer tu nube";

const NO_ROOTS: string[] = [];
const NO_ENTRIES: FileEntry[] = [];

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
  const [root, setRoot] = useState("");
  const [path, setPath] = useState("");

  const rootsRead = useBoxQuery({
    key: ["files", "roots", design],
    source: api,
    read: async () => {
      const answer = await api.roots();
      const list = answer.ok ? field(answer.value, "roots") : null;
      if (Array.isArray(list))
        return list.filter((r): r is string => typeof r === "string" && r !== "");
      throw new ReadFailure(
        design === "classic"
          ? CLASSIC_ROOTS_FAILED
          : (!answer.ok && answer.failure.detail) || V3_ROOTS_FAILED,
      );
    },
  });
  const roots = rootsRead.data ?? NO_ROOTS;
  const read = rootsRead.data;
  useEffect(() => {
    if (!read) return;
    setRoot(read[0] ?? "");
    setPath(read[0] ?? "");
  }, [read]);

  const listing = useBoxQuery({
    key: ["files", "folder", design, path],
    source: api,
    enabled: path !== "",
    // The listing shown stays while the next folder is read; a failed one shows none.
    keepPrevious: true,
    read: async () => {
      const answer = await api.browse(path);
      if (!answer.ok) throw new ReadFailure(failureText(answer.failure, design));
      const shown = field(answer.value, "path");
      return {
        shown: typeof shown === "string" ? shown : "",
        entries: readEntries(field(answer.value, "entries"), readFileEntry),
      };
    },
  });
  // The box may name the folder otherwise than asked (a trailing slash, a link): it is shown so.
  const answered = listing.isPlaceholderData ? undefined : listing.data?.shown;
  useEffect(() => {
    if (answered && answered !== path) setPath(answered);
  }, [answered, path]);
  const { refetch } = listing;

  const entries = listing.isError ? NO_ENTRIES : (listing.data?.entries ?? NO_ENTRIES);
  const loading =
    roots.length === 0
      ? rootsRead.isPending || rootsRead.isFetching
      : path === "" || listing.isPending || listing.isFetching;
  // A read under way, as a retry starts, no longer shows the failure before it.
  const failure = rootsRead.error ?? listing.error;
  const reading = rootsRead.isFetching || listing.isFetching;
  const error = failure && !reading ? failure.message : null;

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
    reload: async () => {
      if (path) await refetch();
    },
    retry: () => {
      if (roots.length > 0) void refetch();
      else void rootsRead.refetch();
    },
  };
}
