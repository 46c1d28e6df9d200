// The classic chat with its studio: side by side on a wide window (the studio left, its share set
// by dragging the divider), as two tabs on a narrow one.
import { useEffect, useRef, useState, type PointerEvent, type ReactNode } from "react";
import { StudioPanel } from "./StudioPanel";
import type { DocumentStudio } from "./useDocumentStudio";

export const WIDE_MIN_PX = 768;
export const STUDIO_MIN_PX = 280;
export const DEFAULT_SHARE = 55;

/** The studio's share of the width, in percent, kept between 25 and 75. */
export const clampShare = (percent: number) => Math.min(75, Math.max(25, percent));

function useWide(): boolean {
  const query = `(min-width: ${WIDE_MIN_PX}px)`;
  const [wide, setWide] = useState(() => window.matchMedia?.(query).matches ?? true);
  useEffect(() => {
    const list = window.matchMedia?.(query);
    if (!list) return;
    const change = () => setWide(list.matches);
    list.addEventListener("change", change);
    return () => list.removeEventListener("change", change);
  }, [query]);
  return wide;
}

export function StudioSplitView({ studio, chat }: { studio: DocumentStudio; chat: ReactNode }) {
  const wide = useWide();
  const [share, setShare] = useState(DEFAULT_SHARE);
  const [tab, setTab] = useState<"document" | "chat">("document");
  const row = useRef<HTMLDivElement>(null);
  const file = studio.activeDocument;

  useEffect(() => {
    if (file) setTab("document");
  }, [file]);

  if (!file) return <>{chat}</>;

  if (!wide) {
    return (
      <div className="flex h-full flex-col">
        <div role="tablist" className="flex border-b border-zinc-200 dark:border-zinc-800">
          {(
            [
              ["document", file.name],
              ["chat", "Chat"],
            ] as const
          ).map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={`flex-1 truncate px-3 py-2 text-sm ${tab === id ? "border-b-2 border-accent font-medium" : ""}`}
              onClick={() => setTab(id)}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="min-h-0 flex-1">
          {tab === "document" ? <StudioPanel studio={studio} /> : chat}
        </div>
      </div>
    );
  }

  const drag = (event: PointerEvent<HTMLDivElement>) => {
    const box = row.current?.getBoundingClientRect();
    if (!box || box.width === 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    const move = (moved: globalThis.PointerEvent) =>
      setShare(clampShare(((moved.clientX - box.left) / box.width) * 100));
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
  };

  return (
    <div ref={row} className="flex h-full min-w-0">
      <div style={{ width: `${share}%`, minWidth: STUDIO_MIN_PX }} className="h-full shrink-0">
        <StudioPanel studio={studio} />
      </div>
      <div
        role="separator"
        aria-orientation="vertical"
        aria-valuenow={Math.round(share)}
        aria-valuemin={25}
        aria-valuemax={75}
        title="Arrastrar para redimensionar"
        aria-label="Arrastrar para redimensionar"
        onPointerDown={drag}
        className="w-[5px] shrink-0 cursor-col-resize bg-zinc-200 hover:bg-accent dark:bg-zinc-800"
      />
      <div className="min-w-0 flex-1">{chat}</div>
    </div>
  );
}
