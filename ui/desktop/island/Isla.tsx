// The v3 island: a dark pill at the top of the screen with the canvas orb, a level meter and a
// line or two of what goes on (the voice and its captions, a notice, what the stage shows), and a
// drop target for files the user hands the assistant from the file manager.
import {
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type CSSProperties,
  type ReactNode,
} from "react";
import { CanvasOrb } from "../../shell/orbs";
import { applyV3Color, getV3ColorId, V3_COLOR_KEY } from "../../shell/theme";
import { focusStage, showMainWindow } from "../bridge/commands";
import { emitIslandAction, emitIslandOpen } from "./bus";
import { islaColors } from "./islaColors";
import type { IslaStore } from "./islaStore";
import {
  FILE_CHOICE_MS,
  fileChoices,
  HIDE_HOLD_MS,
  ISLA_TEXTS,
  islaLabel,
  islandMode,
  meterBars,
  meterFollows,
  METER_TICK_MS,
  noticeLines,
  orbMood,
  pillSize,
  pillVisible,
  scanBars,
  secondLine,
  stepMeter,
  takesMouse,
  tappable,
  timerMs,
  type IslaMode,
  type IslaView,
  type MeterState,
} from "./islaView";
import { ACTION_LABELS } from "./islandView";
import { usePassThrough } from "./passThrough";
import { FILE_OK_WAIT_MS } from "./protocol";
import "./isla.css";

/** What the pill shows: the live view while visible, then its last look for a moment. */
function useHeld(view: IslaView): { view: IslaView; mode: IslaMode; hiding: boolean } | null {
  const visible = pillVisible(view);
  const last = useRef<{ view: IslaView; mode: IslaMode } | null>(null);
  const [held, setHeld] = useState(false);
  if (visible) last.current = { view, mode: islandMode(view) };
  useEffect(() => {
    if (visible) {
      setHeld(false);
      return undefined;
    }
    setHeld(true);
    const timer = window.setTimeout(() => setHeld(false), HIDE_HOLD_MS);
    return () => window.clearTimeout(timer);
  }, [visible]);
  if (visible) return { view, mode: islandMode(view), hiding: false };
  return held && last.current ? { ...last.current, hiding: true } : null;
}

/** The theme's colours, followed when another window picks another preset. */
function useIslaColors(): CSSProperties {
  const [id, setId] = useState(getV3ColorId);
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === V3_COLOR_KEY) setId(getV3ColorId());
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, []);
  useEffect(() => applyV3Color(id), [id]);
  const colors = islaColors(id);
  if (!colors) return {};
  return {
    "--isla-c1": colors.first,
    "--isla-c2": colors.second,
    "--isla-glow": colors.glow,
    "--isla-glow-opacity": String(colors.glowOpacity),
  } as CSSProperties;
}

/** The five bars, every 70 ms while they are on screen; the level also feeds the orb. */
function Meter({
  mode,
  amplitude,
  level,
}: {
  mode: IslaMode;
  amplitude: number;
  level: { current: number };
}) {
  const [bars, setBars] = useState<number[]>(() => meterBars({ t: 0, level: 0 }));
  const target = useRef(amplitude);
  target.current = amplitude;
  const following = meterFollows(mode);
  const scanning = mode === "think";
  useEffect(() => {
    if (!following && !scanning) return undefined;
    let meter: MeterState = { t: 0, level: level.current };
    const timer = window.setInterval(() => {
      meter = stepMeter(meter, target.current, following);
      level.current = meter.level;
      setBars(scanning ? scanBars(meter.t) : meterBars(meter));
    }, METER_TICK_MS);
    return () => window.clearInterval(timer);
  }, [following, scanning, level]);
  if (!following && !scanning) return null;
  return (
    <span className="isla-meter flex h-7 items-center gap-[3px]" aria-hidden="true">
      {bars.map((height, i) => (
        <span key={i} className="isla-bar block w-[3px] rounded-full" style={{ height }} />
      ))}
    </span>
  );
}

/** A bar that runs out over the item's lifetime. */
function Countdown({ ms, seq }: { ms: number; seq: number }) {
  return (
    <span className="isla-countdown" aria-hidden="true">
      <span key={seq} style={{ animationDuration: `${ms}ms` }} />
    </span>
  );
}

function Lines({ label, line }: { label: string; line: string }) {
  return (
    <span className="flex min-w-0 flex-col leading-tight">
      <span className="isla-label truncate text-sm font-semibold">{label}</span>
      {line && <span className="truncate text-xs text-white/70">{line}</span>}
    </span>
  );
}

export function Isla({ store }: { store: IslaStore }) {
  const live = useSyncExternalStore(store.subscribe, store.getState);
  usePassThrough(takesMouse(live));
  const colours = useIslaColors();
  const level = useRef(0);
  const shown = useHeld(live);
  if (!shown) return null;
  const { view, mode, hiding } = shown;
  const size = pillSize(view, mode);
  const mood = orbMood(mode);
  const label = islaLabel(view, mode);
  const line = secondLine(view, mode);

  const openMain = (deeplink: string | null) => {
    store.dispatch({ type: "opened" });
    void showMainWindow().then(() => {
      if (deeplink) emitIslandOpen(deeplink);
    });
  };
  const tap = () => {
    if (hiding || !tappable(mode)) return;
    if (mode === "show") void focusStage();
    else openMain(null);
  };

  let body: ReactNode;
  if (mode === "notify" && view.notice) {
    const notice = view.notice;
    const { first, rest } = noticeLines(notice.body);
    body = (
      <span className="flex min-w-0 flex-1 flex-col gap-1">
        <button
          type="button"
          className="flex min-w-0 flex-col text-left leading-tight"
          onClick={() => openMain(notice.deeplink)}
        >
          <span className="text-[11px] text-white/60">{`${notice.title} · ahora`}</span>
          {first && <span className="truncate text-sm font-semibold">{first}</span>}
          {rest && <span className="truncate text-xs text-white/70">{rest}</span>}
        </button>
        {notice.actions.length > 0 && (
          <span className="flex gap-2">
            {notice.actions.map((action) => (
              <button
                key={action}
                type="button"
                className={action === "schedule" ? "isla-button isla-primary" : "isla-button"}
                onClick={() => {
                  store.dispatch({ type: "acted" });
                  if (notice.signalId) emitIslandAction({ signalId: notice.signalId, action });
                }}
              >
                {ACTION_LABELS[action]}
              </button>
            ))}
          </span>
        )}
        <Countdown ms={timerMs(view, "notice", FILE_OK_WAIT_MS)} seq={view.seq.notice} />
      </span>
    );
  } else if (mode === "file" && view.taken) {
    const { question, choices } = fileChoices(view.taken.names);
    body = (
      <span className="flex min-w-0 flex-1 flex-col gap-1">
        <Lines label={label} line={question} />
        <span className="flex flex-wrap gap-2">
          {choices.map((choice, i) => (
            <button
              key={choice.action}
              type="button"
              className={i === 0 ? "isla-button isla-primary" : "isla-button"}
              onClick={() => store.choose(choice.action)}
            >
              {choice.label}
            </button>
          ))}
        </span>
        <span className="text-[11px] text-white/55">{ISLA_TEXTS.hint}</span>
        <Countdown ms={FILE_CHOICE_MS} seq={view.seq.taken} />
      </span>
    );
  } else {
    body = (
      <>
        <Lines label={label} line={line} />
        <Meter mode={mode} amplitude={view.amplitude} level={level} />
      </>
    );
  }

  const style = {
    ...colours,
    width: size.width,
    height: size.height,
    borderRadius: size.radius,
  } as CSSProperties;
  return (
    <div className="pointer-events-none fixed inset-x-0 top-0 flex justify-center pt-2">
      <div
        data-isla-pill=""
        data-mode={mode}
        data-glow={view.glow}
        data-hiding={hiding}
        onClick={tap}
        style={style}
        className="isla-pill pointer-events-auto flex select-none items-center gap-3 px-3 text-white"
      >
        {mood !== null && (
          <CanvasOrb
            mode={mood}
            nivel={meterFollows(mode) ? level : undefined}
            activo={!hiding}
            className="h-9 w-9 flex-none"
          />
        )}
        {body}
      </div>
    </div>
  );
}
