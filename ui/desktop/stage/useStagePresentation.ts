// What the stage shows: the view main presented, its content loaded from the box, what main is
// told about it (once each), the grid's picks and the way back, the closing and the short notes.
import { useCallback, useRef, useState, type MutableRefObject } from "react";
import { STAGE_EVENTS } from "../island/protocol";
import type { StageDeps } from "./stageDeps";
import { gridSize, type StageView } from "./view";
import {
  CLOSE_ANIMATION_MS,
  defaultSizeOf,
  HUD_MS,
  loadFailureText,
  loadPlan,
  pickItem,
  readMediaInfo,
  VIEWER_TEXTS,
  type StageSignal,
} from "./viewer";
import type { StageWindow } from "./useStageWindow";

export type Status =
  | { type: "empty" }
  | { type: "loading" }
  | { type: "ready"; text?: string; info?: { playable: boolean; reason: string } }
  | { type: "failed"; message: string };

export function useStagePresentation(
  deps: StageDeps,
  shown: MutableRefObject<StageView | null>,
  stageWindow: Pick<StageWindow, "askSize" | "freshShow">,
) {
  const [view, setView] = useState<StageView | null>(null);
  const [status, setStatus] = useState<Status>({ type: "empty" });
  const [closing, setClosing] = useState(false);
  const [hud, setHud] = useState<string | null>(null);
  const [signal, setSignal] = useState<StageSignal | null>(null);
  const [playable, setPlayable] = useState(false);
  // Each presentation mounts its content afresh, the same view sent again included.
  const [showId, setShowId] = useState(0);

  const closingRef = useRef(false);
  const hudTimer = useRef<number | undefined>(undefined);
  const reported = useRef(new Set<string>());
  const seq = useRef(0);
  const generation = useRef(0);
  const { askSize, freshShow } = stageWindow;

  const showHud = useCallback((text: string) => {
    setHud(text);
    window.clearTimeout(hudTimer.current);
    hudTimer.current = window.setTimeout(() => setHud(null), HUD_MS);
  }, []);

  const reportOnce = useCallback(
    (target: StageView, outcome: "shown" | "failed", reason = "") => {
      const key = `${outcome}\n${target.file.rel_path}\n${target.token}`;
      if (reported.current.has(key)) return;
      reported.current.add(key);
      if (outcome === "shown")
        void deps.send(STAGE_EVENTS.shown, { rel_path: target.file.rel_path });
      else void deps.send(STAGE_EVENTS.failed, { rel_path: target.file.rel_path, reason });
    },
    [deps],
  );

  const present = useCallback(
    (next: StageView) => {
      generation.current += 1;
      const mine = generation.current;
      shown.current = next;
      setView(next);
      setShowId((id) => id + 1);
      freshShow();
      setPlayable(false);
      setClosing(false);
      closingRef.current = false;
      setSignal(null);
      setStatus({ type: "loading" });
      const plan = loadPlan(next);
      if (plan.type === "none") {
        setStatus({ type: "ready" });
        if (next.kind === "grid") reportOnce(next, "shown");
        return;
      }
      if (plan.type === "fail") {
        setStatus({ type: "failed", message: plan.message });
        reportOnce(next, "failed", plan.message);
        return;
      }
      const fail = (message: string) => {
        if (generation.current !== mine) return;
        setStatus({ type: "failed", message });
        reportOnce(next, "failed", message);
      };
      deps.fetch(plan.url).then(
        async (answer) => {
          if (generation.current !== mine) return;
          if (!answer.ok) return fail(loadFailureText(answer.status));
          if (plan.read === "info") {
            const data: unknown = await answer.json().catch(() => null);
            if (generation.current !== mine) return;
            const info = readMediaInfo(data);
            setPlayable(info.playable);
            setStatus({ type: "ready", info });
          } else if (plan.read === "text") {
            const text = await answer.text();
            if (generation.current !== mine) return;
            setStatus({ type: "ready", text });
            reportOnce(next, "shown");
          } else {
            setStatus({ type: "ready" });
            if (next.kind === "office") reportOnce(next, "shown");
          }
        },
        () => fail(VIEWER_TEXTS.offline),
      );
    },
    [deps, shown, freshShow, reportOnce],
  );

  const clear = useCallback(() => {
    generation.current += 1;
    shown.current = null;
    setView(null);
    setStatus({ type: "empty" });
    setClosing(false);
    closingRef.current = false;
  }, [shown]);

  const close = useCallback(() => {
    if (closingRef.current || !shown.current) return;
    closingRef.current = true;
    setClosing(true);
    const finish = () => {
      void deps.stageHide().then(() => deps.send(STAGE_EVENTS.closed, null));
      clear();
    };
    if (deps.reducedMotion()) finish();
    else window.setTimeout(finish, CLOSE_ANIMATION_MS);
  }, [deps, shown, clear]);

  const pick = useCallback(
    (index: number) => {
      const grid = shown.current;
      if (!grid || grid.kind !== "grid") return;
      const picked = pickItem(grid.items ?? [], index);
      if ("missing" in picked) return showHud(picked.missing);
      const item = { ...picked.item, back: grid };
      present(item);
      void deps.send(STAGE_EVENTS.current, item);
      const [width, height] = defaultSizeOf(item.kind);
      askSize(width, height);
      showHud(`Opción ${picked.n}`);
    },
    [deps, shown, present, askSize, showHud],
  );

  const back = useCallback(() => {
    const grid = shown.current?.back;
    if (!grid) return;
    present(grid);
    void deps.send(STAGE_EVENTS.current, grid);
    const [width, height] = gridSize(grid.items?.length ?? 0);
    askSize(width, height);
  }, [deps, shown, present, askSize]);

  /** A command the content itself answers (a page, a slide, play or pause). */
  const signalContent = useCallback((command: StageSignal["command"]) => {
    seq.current += 1;
    setSignal({ seq: seq.current, command });
  }, []);

  return {
    view,
    status,
    closing,
    hud,
    signal,
    playable,
    showId,
    showHud,
    reportOnce,
    present,
    clear,
    close,
    pick,
    back,
    signalContent,
  };
}
