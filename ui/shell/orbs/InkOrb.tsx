import { useEffect, useRef } from "react";
import { createFrameLoop } from "./frameLoop";
import { drawInkOrb, inkFrame, inkPointerMove, INK_TIME_STEP, STILL_DRIFT } from "./inkBlobs";

export interface InkOrbProps {
  size?: number;
  bg?: string;
  className?: string;
}

/** The dashboard's grey orb: soft ink blobs that lean after the pointer. */
export function InkOrb({ size = 120, bg = "transparent", className }: InkOrbProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const latestBg = useRef(bg);
  useEffect(() => {
    latestBg.current = bg;
  });

  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const doc = element.ownerDocument;
    const view = doc.defaultView ?? window;
    const ratio = view.devicePixelRatio || 1;
    element.width = Math.max(1, Math.round(size * ratio));
    element.height = element.width;
    const context = element.getContext("2d");
    if (!context) return;
    context.setTransform(element.width / size, 0, 0, element.width / size, 0, 0);

    let drift = STILL_DRIFT;
    let t = 0;
    let lastPointer: { x: number; y: number } | null = null;
    const onMove = (event: MouseEvent) => {
      if (lastPointer)
        drift = inkPointerMove(drift, event.clientX - lastPointer.x, event.clientY - lastPointer.y);
      lastPointer = { x: event.clientX, y: event.clientY };
    };
    view.addEventListener("mousemove", onMove, { passive: true });

    const loop = createFrameLoop(() => {
      t += INK_TIME_STEP;
      drift = inkFrame(drift);
      drawInkOrb(context, size, latestBg.current, drift, t);
    }, doc);
    loop.start();
    return () => {
      loop.dispose();
      view.removeEventListener("mousemove", onMove);
    };
  }, [size]);

  return (
    <canvas
      ref={canvas}
      className={className}
      aria-hidden="true"
      style={{ width: size, height: size, display: "block" }}
    />
  );
}
