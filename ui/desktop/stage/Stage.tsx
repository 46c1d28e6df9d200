// The stage window's page: it shows what main presents, obeys the spoken commands main passes on,
// and remembers where the user put the window and how big they made it per kind. It lives as
// long as the program; the window is only hidden.
import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { BoxHtmlFrame } from "../../shell/boxframes";
import { readAccent, readIslandState, STAGE_EVENTS, ISLAND_EVENTS } from "../island/protocol";
import { STAGE_POS_KEY, STAGE_SIZE_KEY } from "./host";
import { CompactMarkdown } from "./CompactMarkdown";
import { pageStageDeps, type StageDeps } from "./stageDeps";
import { StageGrid } from "./StageGrid";
import { StageMediaPlayer } from "./StageMediaPlayer";
import { StagePdfPager, type ChildReports } from "./StagePdfPager";
import { StageSlideshow } from "./StageSlideshow";
import { gridSize, readStageView, type StageView } from "./view";
import {
  CLOSE_ANIMATION_MS,
  defaultSizeOf,
  HUD_MS,
  imageWindowSize,
  isMarkdownName,
  loadFailureText,
  loadPlan,
  ownResizeUntil,
  pickItem,
  readMediaInfo,
  readStageCommand,
  readStoredPosition,
  sizeCommandSize,
  STAGE_ACCENT,
  UNANCHOR_AFTER_MS,
  USER_MOVE_MS,
  videoWindowSize,
  VIEWER_TEXTS,
  withStoredSize,
  type StageSignal,
  type VoiceState,
  type WindowSize,
} from "./viewer";
import "./stage.css";

type Status =
  | { type: "empty" }
  | { type: "loading" }
  | { type: "ready"; text?: string; info?: { playable: boolean; reason: string } }
  | { type: "failed"; message: string };

const screenArea = () => ({
  width: window.screen?.availWidth || window.innerWidth,
  height: window.screen?.availHeight || window.innerHeight,
});

export function Stage({ deps: given }: { deps?: StageDeps }) {
  const [deps] = useState(() => given ?? pageStageDeps());
  const [view, setView] = useState<StageView | null>(null);
  const [status, setStatus] = useState<Status>({ type: "empty" });
  const [accent, setAccent] = useState(STAGE_ACCENT);
  const [voice, setVoice] = useState<VoiceState>("idle");
  const [atIsland, setAtIsland] = useState(true);
  const [big, setBig] = useState(false);
  const [closing, setClosing] = useState(false);
  const [hud, setHud] = useState<string | null>(null);
  const [signal, setSignal] = useState<StageSignal | null>(null);
  const [playable, setPlayable] = useState(false);
  // Each presentation mounts its content afresh, the same view sent again included.
  const [showId, setShowId] = useState(0);

  const viewRef = useRef<StageView | null>(null);
  const atIslandRef = useRef(true);
  const closingRef = useRef(false);
  const userMovesUntil = useRef(0);
  const ownResizesUntil = useRef(0);
  const unanchorTimer = useRef<number | undefined>(undefined);
  const hudTimer = useRef<number | undefined>(undefined);
  const reported = useRef(new Set<string>());
  const aspect = useRef<WindowSize | null>(null);
  const bigRef = useRef(false);
  const seq = useRef(0);
  const generation = useRef(0);

  const showHud = useCallback((text: string) => {
    setHud(text);
    window.clearTimeout(hudTimer.current);
    hudTimer.current = window.setTimeout(() => setHud(null), HUD_MS);
  }, []);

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
      ownResizesUntil.current = ownResizeUntil(deps.now());
      viewRef.current = next;
      setView(next);
      setShowId((id) => id + 1);
      const home = storedPosition() === null;
      atIslandRef.current = home;
      setAtIsland(home);
      setBig(false);
      bigRef.current = false;
      aspect.current = null;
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
    [deps, reportOnce, storedPosition],
  );

  const clear = useCallback(() => {
    generation.current += 1;
    viewRef.current = null;
    setView(null);
    setStatus({ type: "empty" });
    setClosing(false);
    closingRef.current = false;
  }, []);

  const close = useCallback(() => {
    if (closingRef.current || !viewRef.current) return;
    closingRef.current = true;
    setClosing(true);
    const finish = () => {
      void deps.stageHide().then(() => deps.send(STAGE_EVENTS.closed, null));
      clear();
    };
    if (deps.reducedMotion()) finish();
    else window.setTimeout(finish, CLOSE_ANIMATION_MS);
  }, [deps, clear]);

  const backToIsland = useCallback(() => {
    deps.removeStorage(STAGE_POS_KEY);
    atIslandRef.current = true;
    setAtIsland(true);
    // CSS px, as every other size the page asks for: never the window grown by its scale.
    askSize(window.innerWidth, window.innerHeight);
  }, [deps, askSize]);

  const openMain = useCallback(() => void deps.send(STAGE_EVENTS.openMain, null), [deps]);

  const pick = useCallback(
    (index: number) => {
      const grid = viewRef.current;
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
    [deps, present, askSize, showHud],
  );

  const back = useCallback(() => {
    const grid = viewRef.current?.back;
    if (!grid) return;
    present(grid);
    void deps.send(STAGE_EVENTS.current, grid);
    const [width, height] = gridSize(grid.items?.length ?? 0);
    askSize(width, height);
  }, [deps, present, askSize]);

  const videoSize = useCallback(() => {
    const [width, height] = videoWindowSize(aspect.current, bigRef.current, screenArea());
    askSize(width, height);
  }, [askSize]);

  const setSize = useCallback(
    (wantBig: boolean) => {
      const current = viewRef.current;
      if (!current || current.kind === "audio") return;
      bigRef.current = wantBig;
      setBig(wantBig);
      if (current.kind === "video") return videoSize();
      const [width, height] = sizeCommandSize(wantBig, screenArea());
      askSize(width, height);
    },
    [askSize, videoSize],
  );

  // The events from the other windows and this window's own moves and resizes.
  const handlers = useRef({ present, clear, close, backToIsland, openMain, pick, back, setSize });
  handlers.current = { present, clear, close, backToIsland, openMain, pick, back, setSize };
  useEffect(() => {
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
    const stops: Promise<() => void>[] = [
      deps.listen(STAGE_EVENTS.show, (payload) => {
        const next = readStageView(payload);
        if (next) handlers.current.present(next);
      }),
      deps.listen(ISLAND_EVENTS.accent, (payload) =>
        setAccent(readAccent(payload) ?? STAGE_ACCENT),
      ),
      deps.listen(STAGE_EVENTS.closed, () => handlers.current.clear()),
      deps.listen(ISLAND_EVENTS.state, (payload) => setVoice(readIslandState(payload))),
      deps.listen(STAGE_EVENTS.command, (payload) => {
        const command = readStageCommand(payload);
        if (!command || !viewRef.current) return;
        const h = handlers.current;
        switch (command.cmd) {
          case "close":
            showHud("Cerrando");
            return h.close();
          case "open-main":
            return h.openMain();
          case "anchor":
            showHud("En la Isla");
            return h.backToIsland();
          case "size":
            return h.setSize(command.big);
          case "pick":
            return h.pick(command.index);
          case "back":
            return h.back();
          default:
            seq.current += 1;
            setSignal({ seq: seq.current, command });
        }
      }),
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
        const current = viewRef.current;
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
    ];
    void Promise.all(stops).then(() => deps.send(STAGE_EVENTS.ready, true));
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") handlers.current.close();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      stops.forEach((stop) => void stop.then((fn) => fn()).catch(() => undefined));
    };
  }, [deps, showHud]);

  const reports: ChildReports = {
    shown: () => viewRef.current && reportOnce(viewRef.current, "shown"),
    failed: (reason) => viewRef.current && reportOnce(viewRef.current, "failed", reason),
    state: (payload) => void deps.send(STAGE_EVENTS.state, payload),
    hud: showHud,
  };

  if (!view) return <div className="stage-page-root" />;

  const pressHeader = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    userMovesUntil.current = deps.now() + USER_MOVE_MS;
    void deps.startDragging();
  };

  return (
    <div className="stage-page-root" style={{ ["--stage-accent" as string]: accent }}>
      <section
        className={closing ? "stage-card stage-closing" : "stage-card"}
        aria-label="Escenario"
      >
        <header
          className="stage-header"
          title="Arrastra para soltarlo · doble clic para volver a la Isla"
          onMouseDown={pressHeader}
          onDoubleClick={(event) => {
            if (!(event.target as HTMLElement).closest("button")) backToIsland();
          }}
        >
          {view.back ? (
            <button type="button" title="Volver a las opciones" onClick={back}>
              Lista
            </button>
          ) : (
            <span className="stage-dot" aria-hidden />
          )}
          <span className="stage-name">{view.file.name}</span>
          {!atIsland && (
            <button type="button" onClick={backToIsland}>
              Volver a la Isla
            </button>
          )}
          {view.kind === "video" && playable && (
            <button type="button" onClick={() => setSize(!big)}>
              {big ? "Hacer chico" : "Hacer grande"}
            </button>
          )}
          <button type="button" title="Abrir en Velmora" onClick={openMain}>
            Velmora
          </button>
          <button type="button" title="Cerrar (Esc)" aria-label="Cerrar (Esc)" onClick={close}>
            ✕
          </button>
        </header>
        <div className="stage-body">
          <StageBody
            key={showId}
            view={view}
            status={status}
            signal={signal}
            voice={voice}
            accent={accent}
            reports={reports}
            deps={deps}
            onOpenMain={openMain}
            onPick={pick}
            onImageSize={(natural) => {
              const [width, height] = imageWindowSize(natural, screenArea());
              askSize(width, height);
            }}
            onAspect={(next) => {
              aspect.current = next;
              videoSize();
            }}
          />
        </div>
        {hud && (
          <p className="stage-hud" role="status">
            {hud}
          </p>
        )}
      </section>
    </div>
  );
}

function StageBody({
  view,
  status,
  signal,
  voice,
  accent,
  reports,
  deps,
  onOpenMain,
  onPick,
  onImageSize,
  onAspect,
}: {
  view: StageView;
  status: Status;
  signal: StageSignal | null;
  voice: VoiceState;
  accent: string;
  reports: ChildReports;
  deps: StageDeps;
  onOpenMain(): void;
  onPick(index: number): void;
  onImageSize(natural: WindowSize): void;
  onAspect(aspect: WindowSize): void;
}) {
  if (status.type === "failed") {
    return (
      <div className="stage-failed">
        <p role="alert">{status.message}</p>
        <button type="button" onClick={onOpenMain}>
          Abrir en Velmora
        </button>
      </div>
    );
  }
  if (status.type !== "ready") return <div className="stage-spinner" aria-label="Cargando" />;
  switch (view.kind) {
    case "grid":
      return <StageGrid view={view} onPick={onPick} />;
    case "series":
      return <StageSlideshow view={view} signal={signal} voice={voice} reports={reports} />;
    case "image":
      return (
        <img
          className="stage-fit"
          src={view.src}
          alt={view.file.name}
          onLoad={(event) => {
            const { naturalWidth, naturalHeight } = event.currentTarget;
            if (naturalWidth > 0 && naturalHeight > 0) onImageSize([naturalWidth, naturalHeight]);
            reports.shown();
          }}
          onError={() => reports.failed(VIEWER_TEXTS.failed)}
        />
      );
    case "pdf":
      return <StagePdfPager view={view} signal={signal} reports={reports} fetchUrl={deps.fetch} />;
    case "video":
    case "audio":
      return (
        <StageMediaPlayer
          view={view}
          info={status.info ?? { playable: false, reason: "" }}
          signal={signal}
          voice={voice}
          accent={accent}
          reports={reports}
          openWithSystem={deps.openWithSystem}
          fetchUrl={deps.fetch}
          onAspect={onAspect}
          now={deps.now}
        />
      );
    case "office":
      if (view.htmlSrc) {
        return <BoxHtmlFrame className="stage-frame" title={view.file.name} src={view.htmlSrc} />;
      }
      return <pre className="stage-text">{status.text ?? ""}</pre>;
    case "text":
      return isMarkdownName(view.file.name) ? (
        <div className="stage-text">
          <CompactMarkdown text={status.text ?? ""} />
        </div>
      ) : (
        <pre className="stage-text">{status.text ?? ""}</pre>
      );
  }
}
