// What the stage's page reaches outside itself: the other windows' events, the host's stage
// commands, this window's moves and resizes, the shared storage and the box's viewer URLs.
import {
  currentWindow,
  emit,
  isDesktopHost,
  listen,
  readStorage,
  removeStorage,
  writeStorage,
  type PhysicalPosition,
  type PhysicalSize,
} from "../../platform";
import {
  stageHide,
  stageOpenWithSystem,
  stageSetAnchored,
  stageShow,
  type StageShowArgs,
} from "../bridge/commands";

export interface StageDeps {
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** Sends to every window; failures are dropped. */
  send(event: string, payload: unknown): Promise<void>;
  stageShow(args: StageShowArgs): Promise<void>;
  stageHide(): Promise<void>;
  setAnchored(anchored: boolean): Promise<void>;
  openWithSystem(url: string, name: string): Promise<void>;
  startDragging(): Promise<void>;
  scaleFactor(): Promise<number>;
  onMoved(handler: (position: PhysicalPosition) => void): Promise<() => void>;
  onResized(handler: (size: PhysicalSize) => void): Promise<() => void>;
  readStorage(key: string): string | null;
  writeStorage(key: string, value: string): void;
  removeStorage(key: string): void;
  fetch(url: string): Promise<Response>;
  now(): number;
  reducedMotion(): boolean;
}

const none = () => Promise.resolve(() => undefined);

export function pageStageDeps(): StageDeps {
  const win = currentWindow();
  return {
    listen: (event, handler) =>
      isDesktopHost() ? listen(event, ({ payload }) => handler(payload)) : none(),
    send: (event, payload) => emit(event, payload).catch(() => undefined),
    stageShow: (args) => stageShow(args).catch(() => undefined),
    stageHide,
    setAnchored: stageSetAnchored,
    openWithSystem: stageOpenWithSystem,
    startDragging: () => win?.startDragging().catch(() => undefined) ?? Promise.resolve(),
    scaleFactor: () => win?.scaleFactor().catch(() => 1) ?? Promise.resolve(1),
    onMoved: (handler) => win?.onMoved(handler).catch(() => () => undefined) ?? none(),
    onResized: (handler) => win?.onResized(handler).catch(() => () => undefined) ?? none(),
    readStorage,
    writeStorage,
    removeStorage,
    fetch: (url) => fetch(url),
    now: () => Date.now(),
    reducedMotion: () =>
      typeof window.matchMedia === "function" &&
      window.matchMedia("(prefers-reduced-motion: reduce)").matches,
  };
}
