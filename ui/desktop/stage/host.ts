// The main window's side of the stage: it asks the box for view tokens, presents views on the
// stage window, keeps what the stage shows and where the user is in it, turns spoken phrases into
// stage commands and keeps the island told. The stage's page only displays and reports back.
import { emit, isDesktopHost, listen, readStorage, removeStorage } from "../../platform";
import { getApiBase } from "../../shell/client";
import { showMainWindow, stageHide, stageShow, type StageShowArgs } from "../bridge/commands";
import { emitIslandAck, emitIslandNotify, emitIslandOpen } from "../island/bus";
import { ISLAND_EVENTS, STAGE_EVENTS } from "../island/protocol";
import { isMainPresent } from "../island/visibility";
import { createStageApi, type StageApi } from "./api";
import {
  commandAppliesTo,
  isAboutShownFile,
  parseStageCommand,
  type StageCommand,
} from "./phrases";
import {
  MAX_SET_ITEMS,
  candidatesPayload,
  fileView,
  focusViewFor,
  readStageState,
  readStageView,
  showingFor,
  stageEligible,
  stageKindOf,
  stageMetricFor,
  stageSizeFor,
  type CloudFile,
  type PendingView,
  type StageFocusView,
  type StageMetric,
  type StageSetKind,
  type StageState,
  type StageView,
} from "./view";

export const STAGE_POS_KEY = "velmora.stage.pos";
export const STAGE_SIZE_KEY = "velmora.stage.size";

export const NOT_SHOWN_TITLE = "No pude mostrarlo";
export const NOT_HERE_TITLE = "No aplica aquí";
const MAX_TOKEN_REASON = 80;

export type StageRouting =
  | { handled: true; command: StageCommand }
  | { handled: false; focus: { rel_path: string; view: StageFocusView | null } | null };

export interface StageHostDeps {
  inHost(): boolean;
  mainPresent(): Promise<boolean>;
  api: StageApi;
  apiRoot(): string;
  /** A clock in ms for the timing samples. */
  now(): number;
  /** Sends an event and settles once it went out (the order of the sends matters). */
  send(event: string, payload: unknown): Promise<void>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  stageShow(args: StageShowArgs): Promise<void>;
  /** Both drop their failures. */
  stageHide(): Promise<void>;
  showMain(): Promise<void>;
  readStorage(key: string): string | null;
  removeStorage(key: string): void;
}

const pageDeps = (): StageHostDeps => ({
  inHost: isDesktopHost,
  mainPresent: isMainPresent,
  api: createStageApi(),
  apiRoot: getApiBase,
  now: () => performance.now(),
  send: (event, payload) => emit(event, payload),
  listen: (event, handler) => listen(event, ({ payload }) => handler(payload)),
  stageShow,
  stageHide,
  showMain: showMainWindow,
  readStorage,
  removeStorage,
});

const errorText = (error: unknown): string =>
  error instanceof Error ? error.message : String(error);

const parseJson = (raw: string | null): unknown => {
  if (raw === null) return null;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return undefined;
  }
};

const isI32 = (value: unknown): value is number =>
  Number.isInteger(value) && (value as number) >= -(2 ** 31) && (value as number) < 2 ** 31;

export interface StageHost {
  start(): void;
  showOnStage(file: unknown, options?: { force?: boolean }): Promise<boolean>;
  showCandidatesOnStage(
    files: unknown,
    kind: StageSetKind,
    options?: { force?: boolean },
  ): Promise<boolean>;
  presentOnStage(view: StageView, start: number): Promise<void>;
  hideStage(): Promise<void>;
  routeStageUtterance(phrase: string, assistantName: string): Promise<StageRouting>;
  /** What the stage shows now, or null. */
  current(): StageView | null;
}

export function createStageHost(deps: StageHostDeps): StageHost {
  let current: StageView | null = null;
  let lastState: StageState | null = null;
  let showing: ReturnType<typeof showingFor> | null = null;
  const pending = new Map<string, PendingView>();
  let started = false;

  const post = (metric: StageMetric | null) => {
    if (metric) void deps.api.stageEvent(metric).catch(() => undefined);
  };
  const sendShowing = () => deps.send(ISLAND_EVENTS.showing, showing).catch(() => undefined);

  /** The user's last place for the stage; one that is not two integers is dropped for good. */
  const storedPosition = (): { x: number; y: number } | null => {
    const raw = deps.readStorage(STAGE_POS_KEY);
    if (raw === null) return null;
    const pos = parseJson(raw) as { x?: unknown; y?: unknown } | null | undefined;
    if (pos && typeof pos === "object" && isI32(pos.x) && isI32(pos.y))
      return { x: pos.x, y: pos.y };
    deps.removeStorage(STAGE_POS_KEY);
    return null;
  };

  const makeCurrent = (view: StageView, start: number) => {
    pending.set(view.file.rel_path, { kind: view.kind, start });
    current = view;
    lastState = null;
    showing = showingFor(view);
  };

  const presentOnStage = async (view: StageView, start: number) => {
    makeCurrent(view, start);
    await deps.send(STAGE_EVENTS.show, view);
    await sendShowing();
    const [width, height] = stageSizeFor(
      view.kind,
      parseJson(deps.readStorage(STAGE_SIZE_KEY)),
      view.items?.length ?? 0,
    );
    const position = storedPosition();
    await deps.stageShow({
      width,
      height,
      x: position?.x ?? null,
      y: position?.y ?? null,
    });
  };

  const mayShow = async (force: boolean | undefined) =>
    deps.inHost() && (force === true || !(await deps.mainPresent().catch(() => true)));

  const fileName = (file: CloudFile) =>
    typeof file.name === "string" && file.name ? file.name : String(file.rel_path ?? "");

  const showOnStage: StageHost["showOnStage"] = async (file, options = {}) => {
    if (!stageEligible(file)) return false;
    const kind = stageKindOf(file);
    if (!kind || !(await mayShow(options.force))) return false;
    const start = deps.now();
    try {
      const { token, relPath } = await deps.api.viewToken(String(file.rel_path));
      await presentOnStage(fileView(file, kind, relPath, token, deps.apiRoot()), start);
      return true;
    } catch (error) {
      post({
        kind,
        outcome: "failed",
        ms: Math.round(Math.max(0, deps.now() - start)),
        reason: `sin permiso de vista: ${errorText(error).slice(0, MAX_TOKEN_REASON)}`,
      });
      emitIslandNotify({ title: NOT_SHOWN_TITLE, body: `${fileName(file)} — ábrelo en Velmora` });
      return false;
    }
  };

  const showCandidatesOnStage: StageHost["showCandidatesOnStage"] = async (
    files,
    kind,
    options = {},
  ) => {
    const eligible = Array.isArray(files) ? files.filter(stageEligible) : [];
    if (eligible.length < 2 || !(await mayShow(options.force))) return false;
    const start = deps.now();
    try {
      const first = eligible.slice(0, MAX_SET_ITEMS);
      const tokens = await deps.api.viewTokens(first.map((file) => String(file.rel_path)));
      const view = candidatesPayload(first, tokens, kind, deps.apiRoot());
      if (!view) return false;
      await presentOnStage(view, start);
      return true;
    } catch {
      return false;
    }
  };

  const hideStage = async () => {
    await deps.stageHide().catch(() => undefined);
  };

  const keepsState = (state: StageState) => {
    if (!current) return false;
    if (current.kind === "series") {
      return (
        state.rel_path !== undefined &&
        (current.items ?? []).some((item) => item.file.rel_path === state.rel_path)
      );
    }
    // The viewer shows one view at a time: a state without a path is about that view.
    return state.rel_path === undefined || state.rel_path === current.file.rel_path;
  };

  const relPathOf = (payload: unknown): string | null => {
    const relPath =
      typeof payload === "object" && payload !== null
        ? (payload as { rel_path?: unknown }).rel_path
        : null;
    return typeof relPath === "string" && relPath ? relPath : null;
  };

  const listeners: [string, (payload: unknown) => void][] = [
    [
      STAGE_EVENTS.ready,
      () => {
        if (current) void deps.send(STAGE_EVENTS.show, current).catch(() => undefined);
      },
    ],
    [
      STAGE_EVENTS.shown,
      (payload) => {
        const relPath = relPathOf(payload);
        if (relPath) post(stageMetricFor(pending, relPath, "shown", "", deps.now()));
      },
    ],
    [
      STAGE_EVENTS.failed,
      (payload) => {
        const relPath = relPathOf(payload);
        const reason = (payload as { reason?: unknown } | null)?.reason;
        const text = typeof reason === "string" ? reason : "";
        if (relPath) post(stageMetricFor(pending, relPath, "failed", text, deps.now()));
        emitIslandNotify({ title: NOT_SHOWN_TITLE, body: text || "Ábrelo en Velmora" });
      },
    ],
    [
      STAGE_EVENTS.state,
      (payload) => {
        const state = readStageState(payload);
        if (state && keepsState(state)) lastState = state;
      },
    ],
    [
      STAGE_EVENTS.current,
      (payload) => {
        const view = readStageView(payload);
        if (!view) return;
        makeCurrent(view, deps.now());
        void sendShowing();
      },
    ],
    [
      STAGE_EVENTS.closed,
      () => {
        current = null;
        lastState = null;
        showing = null;
        void sendShowing();
      },
    ],
    [
      ISLAND_EVENTS.hello,
      () => {
        if (showing) void sendShowing();
      },
    ],
    [
      STAGE_EVENTS.openMain,
      () => {
        void (async () => {
          await hideStage();
          await deps.showMain().catch(() => undefined);
          emitIslandOpen("/landing");
        })();
      },
    ],
  ];

  const routeStageUtterance: StageHost["routeStageUtterance"] = async (phrase, assistantName) => {
    const view = current;
    if (!deps.inHost() || !view) return { handled: false, focus: null };
    const command = parseStageCommand(phrase, assistantName);
    if (command) {
      if (commandAppliesTo(command, view.kind, view.back !== undefined && view.back !== null)) {
        await deps.send(STAGE_EVENTS.command, command).catch(() => undefined);
        emitIslandAck(
          command.cmd === "close"
            ? "Cerrado"
            : command.cmd === "open-main"
              ? "Abriendo Velmora"
              : null,
        );
      } else {
        emitIslandNotify({
          title: NOT_HERE_TITLE,
          body: `«${phrase.trim()}» no sirve con este archivo.`,
        });
      }
      return { handled: true, command };
    }
    if (view.kind === "audio" || view.kind === "grid" || !isAboutShownFile(phrase, assistantName)) {
      return { handled: false, focus: null };
    }
    if (view.kind === "series") {
      const photo = lastState?.rel_path;
      return { handled: false, focus: photo ? { rel_path: photo, view: null } : null };
    }
    return {
      handled: false,
      focus: { rel_path: view.file.rel_path, view: focusViewFor(lastState, view.kind) },
    };
  };

  return {
    start() {
      if (started || !deps.inHost()) return;
      started = true;
      for (const [event, handler] of listeners) {
        deps.listen(event, handler).catch(() => undefined);
      }
    },
    showOnStage,
    showCandidatesOnStage,
    presentOnStage,
    hideStage,
    routeStageUtterance,
    current: () => current,
  };
}

let pageHost: StageHost | null = null;

/** The stage host of this page, made on first use. */
function host(): StageHost {
  pageHost ??= createStageHost(pageDeps());
  return pageHost;
}

/** Starts the stage host's listeners; run once in the main window inside the host. */
export function initStageHost(): void {
  host().start();
}

/** Shows one cloud file on the stage: true when presented. Without force only while main is away. */
export function showOnStage(file: unknown, options?: { force?: boolean }): Promise<boolean> {
  return host().showOnStage(file, options);
}

/** Shows a set of cloud files as a grid to choose from or a series of photos. */
export function showCandidatesOnStage(
  files: unknown,
  kind: StageSetKind,
  options?: { force?: boolean },
): Promise<boolean> {
  return host().showCandidatesOnStage(files, kind, options);
}

export function presentOnStage(view: StageView, start: number): Promise<void> {
  return host().presentOnStage(view, start);
}

export function hideStage(): Promise<void> {
  return host().hideStage();
}

/** A phrase as a stage command (handled) or, when it asks about the shown file, its focus. */
export function routeStageUtterance(phrase: string, assistantName: string): Promise<StageRouting> {
  return host().routeStageUtterance(phrase, assistantName);
}
