// The stage window's memory: where the user put it (and whether it still sits at the island), how
// big they made it per kind, and the sizes it asks main for. Moves and resizes the page asked for
// itself are told apart from the user's by a short window of time after each ask.
import { useCallback, useRef, useState, type MouseEvent, type RefObject } from "react";
import { STAGE_POS_KEY, STAGE_SIZE_KEY } from "./host";
import type { StageDeps } from "./stageDeps";
import type { StageView } from "./view";
import {
  imageWindowSize,
  ownResizeUntil,
  readStoredPosition,
  sizeCommandSize,
  UNANCHOR_AFTER_MS,
  USER_MOVE_MS,
  videoWindowSize,
  withStoredSize,
  type WindowSize,
} from "./viewer";

const screenArea = () => ({
  width: window.screen?.availWidth || window.innerWidth,
  height: window.screen?.availHeight || window.innerHeight,
});

export type StageWindow = ReturnType<typeof useStageWindow>;

export function useStageWindow(deps: StageDeps, shown: RefObject<StageView | null>) {
  const [atIsland, setAtIsland] = useState(true);
  const [big, setBig] = useState(false);
  const atIslandRef = useRef(true);
  const userMovesUntil = useRef(0);
  const ownResizesUntil = useRef(0);
  const unanchorTimer = useRef<number | undefined>(undefined);
  const aspect = useRef<WindowSize | null>(null);
  const bigRef = useRef(false);

  /** The user's place, when it is two integers; a broken one is removed, not sent. */
  const storedPosition = useCallback(() => {
    const raw = deps.readStorage(STAGE_POS_KEY);
    const pos = readStoredPosition(raw);
    if (raw !== null && !pos) deps.removeStorage(STAGE_POS_KEY);
    return pos;
  }, [deps]);

  const askSize = useCallback(
    (width: number, height: number) => {
      ownResizesUntil.current = ownResizeUntil(deps.now());
      const pos = storedPosition();
      void deps.stageShow({ width, height, x: pos?.x ?? null, y: pos?.y ?? null });
    },
    [deps, storedPosition],
  );

  /** A new presentation starts small, at the user's place or at the island when none is kept. */
  const freshShow = useCallback(() => {
    ownResizesUntil.current = ownResizeUntil(deps.now());
    const home = storedPosition() === null;
    atIslandRef.current = home;
    setAtIsland(home);
    setBig(false);
    bigRef.current = false;
    aspect.current = null;
  }, [deps, storedPosition]);

  const backToIsland = useCallback(() => {
    deps.removeStorage(STAGE_POS_KEY);
    atIslandRef.current = true;
    setAtIsland(true);
    // CSS px, as every other size the page asks for: never the window grown by its scale.
    askSize(window.innerWidth, window.innerHeight);
  }, [deps, askSize]);

  const videoSize = useCallback(() => {
    const [width, height] = videoWindowSize(aspect.current, bigRef.current, screenArea());
    askSize(width, height);
  }, [askSize]);

  const setSize = useCallback(
    (wantBig: boolean) => {
      const current = shown.current;
      if (!current || current.kind === "audio") return;
      bigRef.current = wantBig;
      setBig(wantBig);
      if (current.kind === "video") return videoSize();
      const [width, height] = sizeCommandSize(wantBig, screenArea());
      askSize(width, height);
    },
    [shown, askSize, videoSize],
  );

  const fitImage = useCallback(
    (natural: WindowSize) => {
      const [width, height] = imageWindowSize(natural, screenArea());
      askSize(width, height);
    },
    [askSize],
  );

  const fitVideo = useCallback(
    (next: WindowSize) => {
      aspect.current = next;
      videoSize();
    },
    [videoSize],
  );

  /** A press on the header drags the window; what it moves to is the user's place. */
  const pressHeader = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    userMovesUntil.current = deps.now() + USER_MOVE_MS;
    void deps.startDragging();
  };

  /** Keeps the user's moves and resizes; gives what stops listening. */
  const listen = useCallback(
    (): Promise<() => void>[] => [
      deps.onMoved((position) => {
        const now = deps.now();
        if (now >= userMovesUntil.current) return;
        userMovesUntil.current = now + USER_MOVE_MS;
        deps.writeStorage(STAGE_POS_KEY, JSON.stringify({ x: position.x, y: position.y }));
        if (!atIslandRef.current) return;
        window.clearTimeout(unanchorTimer.current);
        unanchorTimer.current = window.setTimeout(() => {
          if (!atIslandRef.current) return;
          atIslandRef.current = false;
          setAtIsland(false);
          void deps.setAnchored(false);
        }, UNANCHOR_AFTER_MS);
      }),
      deps.onResized((size) => {
        const current = shown.current;
        if (!current || deps.now() < ownResizesUntil.current) return;
        if (current.kind === "image" || current.kind === "video") return;
        void deps.scaleFactor().then((scale) => {
          const stored = withStoredSize(
            deps.readStorage(STAGE_SIZE_KEY),
            current.kind,
            size,
            scale,
          );
          if (stored) deps.writeStorage(STAGE_SIZE_KEY, stored);
        });
      }),
    ],
    [deps, shown],
  );

  return {
    atIsland,
    big,
    askSize,
    freshShow,
    backToIsland,
    setSize,
    fitImage,
    fitVideo,
    pressHeader,
    listen,
  };
}
