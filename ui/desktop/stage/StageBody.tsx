// What the stage shows for each kind of view, once its content has loaded.
import { BoxHtmlFrame } from "../../shell/boxframes";
import { CompactMarkdown } from "./CompactMarkdown";
import type { StageDeps } from "./stageDeps";
import { StageGrid } from "./StageGrid";
import { StageMediaPlayer } from "./StageMediaPlayer";
import { StagePdfPager, type ChildReports } from "./StagePdfPager";
import { StageSlideshow } from "./StageSlideshow";
import type { Status } from "./useStagePresentation";
import type { StageView } from "./view";
import {
  isMarkdownName,
  VIEWER_TEXTS,
  type StageSignal,
  type VoiceState,
  type WindowSize,
} from "./viewer";

export function StageBody({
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
