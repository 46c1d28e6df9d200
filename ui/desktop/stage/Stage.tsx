// The stage window's page: it shows what main presents, obeys the spoken commands main passes on,
// and remembers where the user put the window and how big they made it per kind. It lives as
// long as the program; the window is only hidden.
import { useCallback, useEffect, useRef, useState } from "react";
import { readAccent, readIslandState, STAGE_EVENTS, ISLAND_EVENTS } from "../island/protocol";
import { pageStageDeps, type StageDeps } from "./stageDeps";
import type { ChildReports } from "./StagePdfPager";
import { StageBody } from "./StageBody";
import { useStagePresentation } from "./useStagePresentation";
import { useStageWindow } from "./useStageWindow";
import { readStageView, type StageView } from "./view";
import { readStageCommand, STAGE_ACCENT, type VoiceState } from "./viewer";
import "./stage.css";

export function Stage({ deps: given }: { deps?: StageDeps }) {
  const [deps] = useState(() => given ?? pageStageDeps());
  const [accent, setAccent] = useState(STAGE_ACCENT);
  const [voice, setVoice] = useState<VoiceState>("idle");
  const shown = useRef<StageView | null>(null);
  const stageWindow = useStageWindow(deps, shown);
  const stage = useStagePresentation(deps, shown, stageWindow);
  const { view, status, showHud, reportOnce, present, clear, close, pick, back } = stage;
  const { signalContent } = stage;
  const { backToIsland, setSize, listen: listenWindow } = stageWindow;
  const openMain = useCallback(() => void deps.send(STAGE_EVENTS.openMain, null), [deps]);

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
        if (!command || !shown.current) return;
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
            signalContent(command);
        }
      }),
      ...listenWindow(),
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
  }, [deps, showHud, listenWindow, signalContent]);

  const reports: ChildReports = {
    shown: () => shown.current && reportOnce(shown.current, "shown"),
    failed: (reason) => shown.current && reportOnce(shown.current, "failed", reason),
    state: (payload) => void deps.send(STAGE_EVENTS.state, payload),
    hud: showHud,
  };

  if (!view) return <div className="stage-page-root" />;

  return (
    <div className="stage-page-root" style={{ ["--stage-accent" as string]: accent }}>
      <section
        className={stage.closing ? "stage-card stage-closing" : "stage-card"}
        aria-label="Escenario"
      >
        <header
          className="stage-header"
          title="Arrastra para soltarlo · doble clic para volver a la Isla"
          onMouseDown={stageWindow.pressHeader}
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
          {!stageWindow.atIsland && (
            <button type="button" onClick={backToIsland}>
              Volver a la Isla
            </button>
          )}
          {view.kind === "video" && stage.playable && (
            <button type="button" onClick={() => setSize(!stageWindow.big)}>
              {stageWindow.big ? "Hacer chico" : "Hacer grande"}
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
            key={stage.showId}
            view={view}
            status={status}
            signal={stage.signal}
            voice={voice}
            accent={accent}
            reports={reports}
            deps={deps}
            onOpenMain={openMain}
            onPick={pick}
            onImageSize={stageWindow.fitImage}
            onAspect={stageWindow.fitVideo}
          />
        </div>
        {stage.hud && (
          <p className="stage-hud" role="status">
            {stage.hud}
          </p>
        )}
      </section>
    </div>
  );
}
