// A video or an audio of the user's cloud: played here when the web view can, handed to the
// system's player when it cannot; it steps aside while the assistant listens or speaks.
import { useEffect, useRef, useState } from "react";
import type { ChildReports } from "./StagePdfPager";
import type { StageView } from "./view";
import {
  clockText,
  DUCKED_VOLUME,
  duckFor,
  mayReportTime,
  readPeaks,
  seekText,
  VIEWER_TEXTS,
  WAVE_BARS,
  type DuckState,
  type StageSignal,
  type VoiceState,
} from "./viewer";

type OpenState = "idle" | "busy" | "done" | { error: string };

export function StageMediaPlayer({
  view,
  info,
  signal,
  voice,
  accent,
  reports,
  openWithSystem,
  fetchUrl,
  onAspect,
  now,
}: {
  view: StageView;
  info: { playable: boolean; reason: string };
  signal: StageSignal | null;
  voice: VoiceState;
  accent: string;
  reports: ChildReports;
  openWithSystem(url: string, name: string): Promise<void>;
  fetchUrl(url: string): Promise<Response>;
  onAspect(aspect: [number, number]): void;
  now(): number;
}) {
  const [refusal, setRefusal] = useState<string | null>(
    info.playable ? null : info.reason || VIEWER_TEXTS.notPlayable,
  );
  const [ready, setReady] = useState(false);
  const [tapToPlay, setTapToPlay] = useState(false);
  const [opening, setOpening] = useState<OpenState>("idle");
  const [peaks, setPeaks] = useState<number[]>(() => readPeaks(null));
  const [position, setPosition] = useState(0);
  const media = useRef<HTMLVideoElement & HTMLAudioElement>(null);
  const duck = useRef<DuckState>({ pausedByVoice: false, lowered: false });
  const volumeBefore = useRef(1);
  const lastReport = useRef<number | null>(null);
  const reportsRef = useRef(reports);
  reportsRef.current = reports;
  const voiceRef = useRef(voice);
  voiceRef.current = voice;
  const stream = view.mediaSrc ?? view.src;

  // A refusal from the box is a failure of this view, said once.
  useEffect(() => {
    if (!info.playable) reportsRef.current.failed(info.reason || VIEWER_TEXTS.notPlayable);
  }, [info]);

  useEffect(() => {
    if (view.kind !== "audio" || !view.waveSrc) return;
    let live = true;
    fetchUrl(view.waveSrc)
      .then((answer) => (answer.ok ? answer.json() : null))
      .catch(() => null)
      .then((data: unknown) => {
        if (live) setPeaks(readPeaks(data));
      });
    return () => {
      live = false;
    };
  }, [view, fetchUrl]);

  const report = (force: boolean) => {
    const element = media.current;
    if (!element) return;
    const at = now();
    if (!force && !mayReportTime(at, lastReport.current)) return;
    lastReport.current = at;
    reportsRef.current.state({
      rel_path: view.file.rel_path,
      time: element.currentTime,
      playing: !element.paused,
    });
  };
  const reportRef = useRef(report);
  reportRef.current = report;

  const tryPlay = () => {
    const element = media.current;
    if (!element) return;
    const played = element.play() as Promise<void> | undefined;
    played?.then(() => setTapToPlay(false)).catch(() => setTapToPlay(true));
  };

  // The voice's turns: quiet while it listens or thinks, softer while it speaks.
  useEffect(() => {
    const element = media.current;
    if (!ready || !element) return;
    const action = duckFor(voice, !element.paused, duck.current);
    if (action.volume === "lower") {
      volumeBefore.current = element.volume;
      element.volume = DUCKED_VOLUME;
    } else if (action.volume === "restore") element.volume = volumeBefore.current;
    if (action.pause) element.pause();
    if (action.resume) tryPlay();
    duck.current = { pausedByVoice: action.pausedByVoice, lowered: action.lowered };
  }, [voice, ready]);

  useEffect(() => {
    const element = media.current;
    if (!signal || !element || !ready) return;
    const { command } = signal;
    const hud = reportsRef.current.hud;
    switch (command.cmd) {
      case "pause":
        duck.current.pausedByVoice = false;
        element.pause();
        hud("Pausa");
        break;
      case "play":
        duck.current.pausedByVoice = false;
        tryPlay();
        hud("Reproduciendo");
        break;
      case "seek": {
        const end = Number.isFinite(element.duration) ? element.duration : Infinity;
        const time = Math.max(0, Math.min(end, element.currentTime + command.seconds));
        element.currentTime = time;
        hud(seekText(command.seconds, time));
        reportRef.current(true);
        break;
      }
      case "mute":
        element.muted = command.on;
        hud(command.on ? "Sin sonido" : "Con sonido");
        break;
      case "volume": {
        element.muted = false;
        element.volume = Math.max(0, Math.min(1, element.volume + command.delta));
        hud(`Volumen ${Math.round(element.volume * 100)} %`);
        break;
      }
      default:
        break;
    }
  }, [signal, ready]);

  if (refusal !== null) {
    const open = () => {
      setOpening("busy");
      openWithSystem(stream, view.file.name).then(
        () => setOpening("done"),
        (error: unknown) =>
          setOpening({ error: error instanceof Error ? error.message : String(error) }),
      );
    };
    return (
      <div className="stage-refusal">
        {view.posterSrc && <img className="stage-fit stage-dim" src={view.posterSrc} alt="" />}
        <p>{refusal}</p>
        <button type="button" disabled={opening === "busy"} onClick={open}>
          {opening === "busy"
            ? "Descargando…"
            : opening === "done"
              ? "Abierto en el reproductor"
              : "Abrir con el reproductor del sistema"}
        </button>
        {typeof opening === "object" && <p role="alert">No se pudo abrir: {opening.error}</p>}
      </div>
    );
  }

  const handlers = {
    ref: media,
    src: stream,
    controls: true,
    preload: "auto" as const,
    onCanPlay: () => {
      if (ready) return;
      setReady(true);
      reportsRef.current.shown();
      if (voiceRef.current === "idle") tryPlay();
      else duck.current.pausedByVoice = true;
    },
    onError: () => {
      if (ready) return;
      reportsRef.current.failed(VIEWER_TEXTS.playFailed);
      setRefusal(VIEWER_TEXTS.playFailed);
    },
    onTimeUpdate: () => {
      const element = media.current;
      if (element && Number.isFinite(element.duration) && element.duration > 0) {
        setPosition(element.currentTime / element.duration);
      }
      report(false);
    },
    onPlay: () => report(true),
    onPause: () => report(true),
  };

  const seekTo = (fraction: number) => {
    const element = media.current;
    if (!element || !Number.isFinite(element.duration)) return;
    element.currentTime = fraction * element.duration;
    report(true);
  };

  return (
    <div className={`stage-media stage-media-${view.kind}`}>
      {view.kind === "video" ? (
        <video
          {...handlers}
          className="stage-fit"
          poster={view.posterSrc}
          onLoadedMetadata={(event) => {
            const { videoWidth, videoHeight } = event.currentTarget;
            if (videoWidth > 0 && videoHeight > 0) onAspect([videoWidth, videoHeight]);
          }}
        />
      ) : (
        <>
          <div className="stage-wave" aria-label="Forma de onda">
            {peaks.map((peak, i) => (
              <button
                key={i}
                type="button"
                tabIndex={-1}
                aria-label={`Ir al ${Math.round((i / WAVE_BARS) * 100)} %`}
                className="stage-wave-bar"
                style={{
                  height: `${Math.max(4, peak * 100)}%`,
                  background: i / WAVE_BARS < position ? accent : "rgba(255,255,255,0.3)",
                }}
                onClick={() => seekTo(i / WAVE_BARS)}
              />
            ))}
          </div>
          <audio {...handlers} />
          <span className="stage-time">{clockText(media.current?.currentTime ?? 0)}</span>
        </>
      )}
      {tapToPlay && (
        <button type="button" className="stage-tap" onClick={tryPlay}>
          Reproducir
        </button>
      )}
    </div>
  );
}
