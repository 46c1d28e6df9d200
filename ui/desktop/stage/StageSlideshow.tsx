// A series of photos, one at a time: moved by hand, by voice, or on its own every few seconds
// while the assistant is not talking or listening.
import { useEffect, useMemo, useRef, useState } from "react";
import type { ChildReports } from "./StagePdfPager";
import type { StageView } from "./view";
import { pageAfter, SLIDE_MS, type StageSignal, type VoiceState } from "./viewer";

export function StageSlideshow({
  view,
  signal,
  voice,
  reports,
}: {
  view: StageView;
  signal: StageSignal | null;
  voice: VoiceState;
  reports: ChildReports;
}) {
  const items = useMemo(() => view.items ?? [], [view]);
  const n = items.length;
  const [index, setIndex] = useState(0);
  // Photos asked for are shown as a show: it starts at once and waits while the voice is busy.
  const [playing, setPlaying] = useState(true);
  const firstShown = useRef(false);
  const reportsRef = useRef(reports);
  reportsRef.current = reports;

  const indexRef = useRef(index);
  indexRef.current = index;

  useEffect(() => {
    const item = items[index];
    if (!item) return;
    reportsRef.current.state({
      rel_path: item.file.rel_path,
      kind: "image",
      page: index,
      pages: n,
    });
  }, [index, items, n]);

  const move = (to: number, announce: boolean) => {
    const target = Math.max(0, Math.min(n - 1, to));
    setIndex(target);
    if (announce) reportsRef.current.hud(`${target + 1} de ${n}`);
  };
  const play = () => {
    if (indexRef.current >= n - 1) setIndex(0);
    setPlaying(true);
    reportsRef.current.hud("Presentación");
  };
  const pause = () => {
    setPlaying(false);
    reportsRef.current.hud("Pausa");
  };
  const actions = useRef({ move, play, pause });
  actions.current = { move, play, pause };

  useEffect(() => {
    if (!signal) return;
    const { command } = signal;
    const { move: go, play: start, pause: stop } = actions.current;
    if (command.cmd === "page" || command.cmd === "goto") {
      go(pageAfter(indexRef.current, n, command), true);
    } else if ((command.cmd === "slideshow" && command.on) || command.cmd === "play") start();
    else if (command.cmd === "pause" || (command.cmd === "slideshow" && !command.on)) stop();
  }, [signal, n]);

  // The next photo only while playing and while the voice is quiet; the last one ends the show.
  useEffect(() => {
    if (!playing || voice !== "idle") return;
    const timer = window.setTimeout(() => {
      if (indexRef.current >= n - 1) {
        setPlaying(false);
        reportsRef.current.hud("Fin de las fotos");
      } else setIndex(indexRef.current + 1);
    }, SLIDE_MS);
    return () => window.clearTimeout(timer);
  }, [playing, voice, index, n]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { move: go, play: start, pause: stop } = actions.current;
      if (event.key === "ArrowRight") go(indexRef.current + 1, true);
      else if (event.key === "ArrowLeft") go(indexRef.current - 1, true);
      else if (event.key === " ") {
        event.preventDefault();
        if (playingRef.current) stop();
        else start();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  const playingRef = useRef(playing);
  playingRef.current = playing;

  const item = items[index];
  const next = items[index + 1];
  if (!item) return null;
  return (
    <div className="stage-slides">
      <img
        key={item.src}
        className="stage-fit"
        src={item.src}
        alt={item.file.name}
        onLoad={() => {
          if (!firstShown.current) {
            firstShown.current = true;
            reportsRef.current.shown();
          }
        }}
      />
      {next && <link rel="prefetch" href={next.src} as="image" />}
      <p className="stage-caption">{item.file.name}</p>
      <div className="stage-bar">
        <button type="button" aria-label="Foto anterior" onClick={() => move(index - 1, true)}>
          ‹
        </button>
        <button type="button" onClick={() => (playing ? pause() : play())}>
          {playing ? "Pausa" : "Presentación"}
        </button>
        <span>
          {index + 1} / {n}
        </span>
        <button type="button" aria-label="Foto siguiente" onClick={() => move(index + 1, true)}>
          ›
        </button>
      </div>
    </div>
  );
}
