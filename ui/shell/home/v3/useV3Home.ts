// What the v3 home does with the voice engine and the desktop: the orb's touch, sending, the
// conversation mode, files handed over or picked, a file dragged over the window, and the short
// notices each of them may leave.
import { useCallback, useEffect, useRef, useState } from "react";
import { onFileIntent, PAGE_EVENTS, type FileIntent } from "../../../desktop";
import { readSession, removeSession } from "../../../platform";
import { useVoice, useVoiceBusyState, type Voice } from "../../../voice";
import {
  attachDesktopFile,
  conversationEndTexts,
  HOST_FILE_READERS,
  readPickedFile,
  type FileReaders,
} from "../../front";
import { useFleeting } from "../../kit";
import { REM_BUSY_TEXT } from "./v3Home";

export const HOME_NOTICE_MS = 5000;
/** A drag that ends on another window never says so here; the invitation goes after this long. */
const DRAG_FORGET_MS = 10_000;
const AWAKENED_KEY = "onb_awakened";

export interface V3Home {
  voice: Voice;
  /** The first run just ended: the greeting asks what to help with first. */
  awakened: boolean;
  dragging: boolean;
  windowHeight: number;
  /** The busy sentence, a file failure or a download's result, each for a few seconds. */
  notice: string | null;
  showNotice(text: string): void;
  /** The text of the conversation that just ended, for a few seconds. */
  endText: string | null;
  touchOrb(): void;
  /** False when the text is refused. */
  send(text: string): boolean;
  togglePlatica(): void;
  toggleThink(): void;
  pick(file: File): void;
}

/** Read once per mount and removed, so the welcome shows one time only. */
function useAwakened(): boolean {
  const [awakened] = useState(() => readSession(AWAKENED_KEY) !== null);
  useEffect(() => {
    removeSession(AWAKENED_KEY);
  }, []);
  return awakened;
}

function useWindowHeight(): number {
  const [height, setHeight] = useState(() => window.innerHeight);
  useEffect(() => {
    const onResize = () => setHeight(window.innerHeight);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return height;
}

function useEndText(end: Voice["conversationEnd"]): string | null {
  const [shown, setShown] = useState<string | null>(null);
  const at = end?.at ?? null;
  const reason = end?.reason ?? null;
  useEffect(() => {
    if (at === null || reason === null) return undefined;
    setShown(conversationEndTexts[reason]?.text ?? null);
    const timer = window.setTimeout(() => setShown(null), HOME_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [at, reason]);
  return shown;
}

export function useV3Home(readers: FileReaders = HOST_FILE_READERS): V3Home {
  const voice = useVoice();
  const busy = useVoiceBusyState();
  const awakened = useAwakened();
  const windowHeight = useWindowHeight();
  const [dragging, setDragging] = useState(false);
  const [notice, showNotice] = useFleeting<string>(HOME_NOTICE_MS);
  const endText = useEndText(voice.conversationEnd);

  const latest = useRef(voice);
  latest.current = voice;

  useEffect(() => {
    const onDrag = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      setDragging(
        !!detail && typeof detail === "object" && (detail as { over?: unknown }).over === true,
      );
    };
    window.addEventListener(PAGE_EVENTS.orbDragOver, onDrag);
    const stopFiles = onFileIntent((intent: FileIntent) => {
      setDragging(false);
      attachDesktopFile(intent, latest.current, readers).catch(() =>
        showNotice(`No pude leer ${intent.name}`),
      );
    });
    return () => {
      window.removeEventListener(PAGE_EVENTS.orbDragOver, onDrag);
      stopFiles();
    };
  }, [readers, showNotice]);

  useEffect(() => {
    if (!dragging) return undefined;
    const timer = window.setTimeout(() => setDragging(false), DRAG_FORGET_MS);
    return () => window.clearTimeout(timer);
  }, [dragging]);

  // Another source holding the voice (the nightly run) wins over every touch and send here.
  const heldElsewhere = busy.externalBusy;

  const touchOrb = useCallback(() => {
    const engine = latest.current;
    if (heldElsewhere) showNotice(REM_BUSY_TEXT);
    else if (engine.state === "idle") void engine.startListening({ chime: true });
    else if (engine.state === "listening") engine.stopRecordingAndProcess();
    else engine.interrupt();
  }, [heldElsewhere, showNotice]);

  const send = useCallback(
    (text: string) => {
      const engine = latest.current;
      if (heldElsewhere) {
        showNotice(REM_BUSY_TEXT);
        return false;
      }
      if (engine.state === "processing" || engine.state === "speaking") return false;
      void engine.sendText(text);
      return true;
    },
    [heldElsewhere, showNotice],
  );

  const togglePlatica = useCallback(() => {
    const engine = latest.current;
    if (engine.conversationMode) engine.setConversationMode(false);
    else if (!busy.isBusy) engine.setConversationMode(true);
  }, [busy.isBusy]);

  const toggleThink = useCallback(() => latest.current.setThink(!latest.current.think), []);

  const pick = useCallback(
    (file: File) => {
      readPickedFile(file, readers.extractPdf).then(
        (attachment) => latest.current.attachFile(attachment),
        () => showNotice(`No pude leer ${file.name}`),
      );
    },
    [readers, showNotice],
  );

  return {
    voice,
    awakened,
    dragging,
    windowHeight,
    notice,
    showNotice,
    endText,
    touchOrb,
    send,
    togglePlatica,
    toggleThink,
    pick,
  };
}
