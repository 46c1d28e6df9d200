// A numbered set of files to choose from: said ("la tercera") or touched.
import { File, FileText, Film, Image, Music, Presentation, type LucideIcon } from "lucide-react";
import { showingFor, gridCols, normalExtension, type StageView } from "./view";

const KIND_ICONS: Record<string, LucideIcon> = {
  image: Image,
  pdf: FileText,
  text: FileText,
  office: Presentation,
  video: Film,
  audio: Music,
};

export function StageGrid({ view, onPick }: { view: StageView; onPick(index: number): void }) {
  const items = view.items ?? [];
  return (
    <div className="stage-grid-wrap">
      <p className="stage-hint">Di «el primero», «el segundo»… o toca uno.</p>
      <div
        className="stage-grid"
        style={{ gridTemplateColumns: `repeat(${gridCols(items.length)}, minmax(0, 1fr))` }}
      >
        {items.map((item, i) => {
          const thumb = showingFor(item).thumb;
          const ext = normalExtension(item.file.ext).toUpperCase();
          const Icon = KIND_ICONS[item.kind] ?? File;
          return (
            <button
              key={item.file.rel_path}
              type="button"
              className="stage-tile"
              aria-label={`${i + 1}. ${item.file.name}`}
              onClick={() => onPick(i + 1)}
            >
              <span className="stage-tile-thumb">
                {thumb ? (
                  <img src={thumb} alt="" draggable={false} />
                ) : (
                  <span className="stage-tile-icon" aria-hidden>
                    <Icon size={30} strokeWidth={1.5} />
                    <small>{ext}</small>
                  </span>
                )}
                {item.kind === "video" && (
                  <span className="stage-tile-play" aria-hidden>
                    ▶
                  </span>
                )}
                <span className="stage-tile-number">{i + 1}</span>
              </span>
              <span className="stage-tile-name">{item.file.name}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}
