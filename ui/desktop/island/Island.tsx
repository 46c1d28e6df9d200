// The classic island: a black capsule at the top of the screen that says what the assistant does
// while the main window is away (the voice with its level, a notice with its quick actions, what
// the stage shows) and brings main back when clicked. While it shows nothing, every click passes
// through its window to the desktop below.
import {
  File,
  FileText,
  Film,
  Image,
  Layers,
  LayoutGrid,
  Music,
  Presentation,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useRef, useState, useSyncExternalStore, type CSSProperties } from "react";
import { focusStage, showMainWindow } from "../bridge/commands";
import { emitIslandAction, emitIslandOpen } from "./bus";
import type { IslandStore } from "./islandStore";
import { usePassThrough } from "./passThrough";
import {
  ACTION_LABELS,
  barStyles,
  capsuleVisible,
  followsLevel,
  islandMode,
  STATE_LABELS,
  stepLevel,
  type IslandView,
} from "./islandView";
import type { IslandShowing } from "./protocol";
import "./island.css";

const KIND_ICONS: Record<string, LucideIcon> = {
  image: Image,
  pdf: FileText,
  text: FileText,
  office: Presentation,
  video: Film,
  audio: Music,
  grid: LayoutGrid,
  series: Layers,
};

/** The five bars, moved per frame toward the voice's level while the capsule shows it. */
function LevelBars({ view, running }: { view: IslandView; running: boolean }) {
  const bars = useRef<Array<HTMLSpanElement | null>>([]);
  const level = useRef(0);
  const latest = useRef(view);
  latest.current = view;
  const following = followsLevel(view.voice);

  useEffect(() => {
    if (view.voice === "idle") level.current = 0;
  }, [view.voice]);

  useEffect(() => {
    const paint = (frame: number) => {
      barStyles(level.current, frame).forEach((style, i) => {
        const bar = bars.current[i];
        if (!bar) return;
        bar.style.height = `${style.height}px`;
        bar.style.opacity = String(style.opacity);
      });
    };
    if (!following) {
      // The shimmer while thinking is the style sheet's; the bars keep no height of their own.
      level.current = 0;
      for (const bar of bars.current) bar?.style.removeProperty("height");
      for (const bar of bars.current) bar?.style.removeProperty("opacity");
      return undefined;
    }
    if (!running) {
      paint(0);
      return undefined;
    }
    let frame = 0;
    let handle = 0;
    const tick = () => {
      frame += 1;
      level.current = stepLevel(level.current, latest.current.amplitude);
      paint(frame);
      handle = requestAnimationFrame(tick);
    };
    handle = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(handle);
  }, [following, running]);

  return (
    <span className="flex h-6 items-center gap-[3px]" aria-hidden="true">
      {[0, 1, 2, 3, 4].map((i) => (
        <span
          key={i}
          ref={(el) => {
            bars.current[i] = el;
          }}
          className="vel-island-bar block w-[3px] rounded-full"
          style={{ height: 4, opacity: 0.55 }}
        />
      ))}
    </span>
  );
}

function ShowingLabel({ showing }: { showing: IslandShowing }) {
  const [failed, setFailed] = useState<string | null>(null);
  const Icon = KIND_ICONS[showing.kind] ?? File;
  const thumb = showing.thumb && failed !== showing.thumb ? showing.thumb : null;
  return (
    <>
      {thumb ? (
        <img
          src={thumb}
          alt=""
          className="h-7 w-7 flex-none rounded-md object-cover"
          onError={() => setFailed(thumb)}
        />
      ) : (
        <Icon className="h-5 w-5 flex-none text-white/80" aria-hidden="true" />
      )}
      <span className="truncate text-sm font-medium">{showing.name}</span>
    </>
  );
}

export function Island({ store }: { store: IslandStore }) {
  const view = useSyncExternalStore(store.subscribe, store.getState);
  const mode = islandMode(view);
  const visible = capsuleVisible(view);
  usePassThrough(visible);

  const open = () => {
    if (mode === "showing") {
      void focusStage();
      return;
    }
    const deeplink = view.notice?.deeplink ?? null;
    store.dispatch({ type: "opened" });
    void showMainWindow().then(() => {
      if (deeplink) emitIslandOpen(deeplink);
    });
  };
  const act = (action: string) => {
    const signalId = view.notice?.signalId;
    store.dispatch({ type: "acted" });
    if (signalId) emitIslandAction({ signalId, action });
  };

  if (!visible) return null;
  const notice = view.notice;
  const style = { "--island-accent": view.accent } as CSSProperties;
  const content = notice ? (
    <span className="flex min-w-0 flex-col">
      <span className="truncate text-sm font-semibold">{notice.title}</span>
      {notice.body && <span className="truncate text-xs text-white/70">{notice.body}</span>}
    </span>
  ) : mode === "showing" && view.showing ? (
    <ShowingLabel showing={view.showing} />
  ) : view.voice !== "idle" ? (
    <>
      <LevelBars view={view} running={visible} />
      <span className="whitespace-nowrap text-sm font-medium">{STATE_LABELS[view.voice]}</span>
    </>
  ) : null;
  // The whole capsule answers a click; its main button carries it for the keyboard, and the quick
  // actions stop it from reaching the capsule.
  return (
    <div
      className="pointer-events-none fixed inset-x-0 top-0 flex justify-center pt-2"
      style={style}
    >
      <div
        data-island-capsule=""
        data-mode={mode}
        data-flash={view.flash}
        onClick={open}
        className={`vel-island-capsule pointer-events-auto flex max-w-[520px] cursor-pointer select-none items-center gap-3 rounded-full bg-black px-4 text-white shadow-lg ${
          notice ? "h-[60px]" : "h-10"
        }`}
      >
        <button type="button" className="flex min-w-0 items-center gap-3 text-left">
          <span className="vel-island-dot block h-2 w-2 flex-none rounded-full" aria-hidden />
          {content}
        </button>
        {notice?.actions.map((action) => (
          <button
            key={action}
            type="button"
            onClick={(event) => {
              event.stopPropagation();
              act(action);
            }}
            className={`flex-none rounded-full px-3 py-1 text-xs font-medium ${
              action === "schedule" ? "bg-white text-black" : "bg-white/15 text-white"
            }`}
          >
            {ACTION_LABELS[action]}
          </button>
        ))}
      </div>
    </div>
  );
}
