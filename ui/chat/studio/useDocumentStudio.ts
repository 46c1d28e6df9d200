// The document studio's state: one document of the user's cloud open beside the chat, edited by
// the user (saved 3 s after the last keystroke, or at once by hand) and by the assistant (its
// updates arrive from the chat stream), with the box's stored versions to go back to.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { readStorage, removeStorage, writeStorage } from "../../platform";
import { copyText } from "../../shell/kit";
import type { ChatFileRef, DocumentUpdate } from "../types";
import { saveBlob } from "../common/saveBlob";
import {
  downloadAddress,
  fetchBytes,
  fetchFileText,
  fetchVersions,
  restoreFileVersion,
  saveFileContent,
  type DocumentVersion,
} from "../common/userFiles";
import { countWords, readingMinutes } from "./studioText";

export const LAST_DOCUMENT_KEY = "studio_last_doc";
export const AUTOSAVE_DELAY_MS = 3000;
export const UPDATE_FLASH_MS = 1600;
export const AUTOSAVE_SUMMARY = "Auto-guardado";
export const MANUAL_SUMMARY = "Edición manual";

export type StudioViewMode = "preview" | "edit" | "both";

/** A document the assistant rewrote, as the chat stream hands it over. */
export interface StudioTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface DocumentStudioOptions {
  /** The clock of the autosave and the flash; the window's by default. */
  timers?: StudioTimers;
  /** Whether the page shows the light theme, asked when an update starts. */
  isLightTheme?: () => boolean;
}

export interface DocumentStudio {
  activeDocument: ChatFileRef | null;
  lastDocument: ChatFileRef | null;
  content: string;
  versions: DocumentVersion[];
  isDirty: boolean;
  isSaving: boolean;
  isUpdating: boolean;
  /** True for a moment after an update started, so the preview can flash (light theme only). */
  isFlashing: boolean;
  viewMode: StudioViewMode;
  wordCount: number;
  readingTimeMin: number;
  openDocument(file: ChatFileRef): void;
  closeDocument(): void;
  clearLastDocument(): void;
  handleDocumentUpdated(update: DocumentUpdate): Promise<void>;
  handleContentChange(text: string): void;
  /** Saves by hand; true when the box took it. */
  saveEdits(path: string, text: string): Promise<boolean>;
  restoreVersion(path: string, version: number): Promise<boolean>;
  downloadDocument(path: string, name: string): Promise<boolean>;
  copyToClipboard(): Promise<boolean>;
  setViewMode(mode: StudioViewMode): void;
}

function readLastDocument(): ChatFileRef | null {
  const stored = readStorage(LAST_DOCUMENT_KEY);
  if (!stored) return null;
  try {
    const file = JSON.parse(stored) as ChatFileRef | null;
    return file && typeof file.rel_path === "string" && typeof file.name === "string" ? file : null;
  } catch {
    return null;
  }
}

const windowTimers: StudioTimers = {
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

const holds = (ref: { current: ChatFileRef | null }, path: string) =>
  ref.current?.rel_path === path;

const lightThemeShown = () => !document.documentElement.classList.contains("dark");

export function useDocumentStudio(options: DocumentStudioOptions = {}): DocumentStudio {
  const timers = options.timers ?? windowTimers;
  const isLightTheme = options.isLightTheme ?? lightThemeShown;
  const [activeDocument, setActiveDocument] = useState<ChatFileRef | null>(null);
  const [lastDocument, setLastDocument] = useState<ChatFileRef | null>(readLastDocument);
  const [content, setContent] = useState("");
  const [versions, setVersions] = useState<DocumentVersion[]>([]);
  const [isDirty, setIsDirty] = useState(false);
  const [savesRunning, setSavesRunning] = useState(0);
  const [isUpdating, setIsUpdating] = useState(false);
  const [isFlashing, setIsFlashing] = useState(false);
  const [viewMode, setViewMode] = useState<StudioViewMode>("preview");

  // What async answers compare against when they land: the document open now and its text now.
  const activeRef = useRef<ChatFileRef | null>(null);
  const contentRef = useRef("");
  const autosaveRef = useRef<unknown>(null);
  const flashRef = useRef<unknown>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (autosaveRef.current !== null) timers.clearTimeout(autosaveRef.current);
      if (flashRef.current !== null) timers.clearTimeout(flashRef.current);
    };
  }, [timers]);

  const stopAutosave = useCallback(() => {
    if (autosaveRef.current === null) return;
    timers.clearTimeout(autosaveRef.current);
    autosaveRef.current = null;
  }, [timers]);

  const setText = useCallback((text: string) => {
    contentRef.current = text;
    setContent(text);
  }, []);

  const loadVersions = useCallback(async (path: string) => {
    try {
      const listed = await fetchVersions(path);
      if (mounted.current && holds(activeRef, path)) setVersions(listed);
    } catch {
      // The list stays as it was.
    }
  }, []);

  const openDocument = useCallback(
    (file: ChatFileRef) => {
      stopAutosave();
      activeRef.current = file;
      setActiveDocument(file);
      setLastDocument(file);
      writeStorage(LAST_DOCUMENT_KEY, JSON.stringify(file));
      setText("");
      setVersions([]);
      setIsDirty(false);
      setIsUpdating(false);
      setViewMode("preview");
      void (async () => {
        try {
          const text = await fetchFileText(file.rel_path);
          if (!mounted.current || activeRef.current !== file) return;
          setText(text);
        } catch {
          return;
        }
        await loadVersions(file.rel_path);
      })();
    },
    [stopAutosave, setText, loadVersions],
  );

  const closeDocument = useCallback(() => {
    stopAutosave();
    activeRef.current = null;
    setActiveDocument(null);
    setText("");
    setVersions([]);
    setIsDirty(false);
    setIsUpdating(false);
  }, [stopAutosave, setText]);

  const clearLastDocument = useCallback(() => {
    setLastDocument(null);
    removeStorage(LAST_DOCUMENT_KEY);
  }, []);

  // A save marks the text clean only if it is still the text that was saved: keystrokes typed
  // while the request ran stay unsaved, so closing still asks and the next autosave sends them.
  const save = useCallback(
    async (path: string, text: string, summary: string, reload: boolean): Promise<boolean> => {
      setSavesRunning((n) => n + 1);
      try {
        await saveFileContent(path, text, summary);
      } catch {
        return false;
      } finally {
        if (mounted.current) setSavesRunning((n) => n - 1);
      }
      if (!mounted.current || !holds(activeRef, path)) return true;
      if (contentRef.current === text) setIsDirty(false);
      if (reload) await loadVersions(path);
      return true;
    },
    [loadVersions],
  );

  const handleContentChange = useCallback(
    (text: string) => {
      setText(text);
      setIsDirty(true);
      stopAutosave();
      autosaveRef.current = timers.setTimeout(() => {
        autosaveRef.current = null;
        const open = activeRef.current;
        if (!open) return;
        void save(open.rel_path, contentRef.current, AUTOSAVE_SUMMARY, false);
      }, AUTOSAVE_DELAY_MS);
    },
    [timers, setText, stopAutosave, save],
  );

  const saveEdits = useCallback(
    (path: string, text: string) => {
      stopAutosave();
      return save(path, text, MANUAL_SUMMARY, true);
    },
    [stopAutosave, save],
  );

  const restoreVersion = useCallback(
    async (path: string, version: number) => {
      stopAutosave();
      try {
        await restoreFileVersion(path, version);
      } catch {
        return false;
      }
      try {
        const text = await fetchFileText(path);
        if (mounted.current && holds(activeRef, path)) {
          setText(text);
          setIsDirty(false);
        }
      } catch {
        // The restore happened; the editor keeps what it shows until the next load.
      }
      await loadVersions(path);
      return true;
    },
    [stopAutosave, setText, loadVersions],
  );

  // The assistant's rewrite of the open document replaces the editor's text, unsaved edits
  // included. An update for another file leaves the open one alone: its text must never be saved
  // under this document's path.
  const handleDocumentUpdated = useCallback(
    async (update: DocumentUpdate) => {
      if (!holds(activeRef, update.rel_path)) return;
      stopAutosave();
      setIsUpdating(true);
      if (isLightTheme()) {
        if (flashRef.current !== null) timers.clearTimeout(flashRef.current);
        setIsFlashing(true);
        flashRef.current = timers.setTimeout(() => {
          flashRef.current = null;
          if (mounted.current) setIsFlashing(false);
        }, UPDATE_FLASH_MS);
      }
      setText(update.content);
      setIsDirty(false);
      try {
        await loadVersions(update.rel_path);
      } finally {
        if (mounted.current) setIsUpdating(false);
      }
    },
    [stopAutosave, isLightTheme, timers, setText, loadVersions],
  );

  const downloadDocument = useCallback(
    async (path: string, name: string) => {
      try {
        saveBlob(await fetchBytes(downloadAddress(path)), name, timers);
        return true;
      } catch {
        return false;
      }
    },
    [timers],
  );

  const copyToClipboard = useCallback(() => copyText(contentRef.current), []);

  const wordCount = useMemo(() => countWords(content), [content]);

  return {
    activeDocument,
    lastDocument,
    content,
    versions,
    isDirty,
    isSaving: savesRunning > 0,
    isUpdating,
    isFlashing,
    viewMode,
    wordCount,
    readingTimeMin: readingMinutes(wordCount),
    openDocument,
    closeDocument,
    clearLastDocument,
    handleDocumentUpdated,
    handleContentChange,
    saveEdits,
    restoreVersion,
    downloadDocument,
    copyToClipboard,
    setViewMode,
  };
}
