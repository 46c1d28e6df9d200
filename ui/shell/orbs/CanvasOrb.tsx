import { useEffect, useRef } from "react";
import type { RefObject } from "react";
import { getOrbColors, V3_COLOR_EVENT } from "../theme";
import {
  canvasPixelSize,
  cleanLevel,
  drawCanvasOrb,
  drawnBrightness,
  greyedColors,
  initialCanvasOrbState,
  moodTargets,
  orbRgb,
  stepCanvasOrb,
  type Rgb,
} from "./canvasOrbFrame";
import { createFrameLoop } from "./frameLoop";

export interface CanvasOrbProps {
  /** The mood: "seed", "wait", "speak", "busy", "hurt", "bloom", or "" for the default. */
  mode?: string;
  /** The speaking level 0..1, read every frame in mood "speak". */
  nivel?: RefObject<number | null>;
  className?: string;
  activo?: boolean;
}

/** Whether the nearest v3 root around the canvas is in its light theme. */
function underLightTheme(element: Element): boolean {
  return element.closest("[data-tema]")?.getAttribute("data-tema") === "claro";
}

/** The v3 design's orb: ribbons of light on a canvas, easing between moods. */
export function CanvasOrb({ mode = "", nivel, className, activo = true }: CanvasOrbProps) {
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const latest = useRef({ mode, nivel });
  useEffect(() => {
    latest.current = { mode, nivel };
  });
  // The eased values outlive a pause, so stopping and starting again never jumps.
  const orb = useRef(initialCanvasOrbState());

  useEffect(() => {
    const element = canvas.current;
    const frame = box.current;
    if (!element || !frame || !activo) return;
    const doc = element.ownerDocument;
    const view = doc.defaultView ?? window;
    let colors: Rgb[] = orbRgb(getOrbColors());
    const onColors = () => {
      colors = orbRgb(getOrbColors());
    };
    view.addEventListener(V3_COLOR_EVENT, onColors);

    let width = frame.clientWidth;
    let onScreen = true;
    let last: number | null = null;
    let context: CanvasRenderingContext2D | null | undefined;

    const loop = createFrameLoop((now) => {
      const dt = last === null ? 0 : (now - last) / 1000;
      last = now;
      const { mode: mood, nivel: level } = latest.current;
      orb.current = stepCanvasOrb(orb.current, moodTargets(mood), dt);
      const pixels = canvasPixelSize(width, view.devicePixelRatio || 1);
      if (element.width !== pixels) element.width = pixels;
      if (element.height !== pixels) element.height = pixels;
      if (context === undefined) context = element.getContext("2d");
      if (!context) return;
      const t = view.performance.now();
      const given = level?.current;
      const z = drawnBrightness(
        mood,
        orb.current.brightness,
        t,
        given === undefined || given === null ? undefined : cleanLevel(given),
      );
      context.setTransform(pixels / width, 0, 0, pixels / width, 0, 0);
      drawCanvasOrb(context, {
        size: width,
        phase: orb.current.phase,
        z,
        colors: greyedColors(colors, orb.current.greyness),
        lightTheme: underLightTheme(element),
      });
    }, doc);

    // Off screen, or with nothing to draw on, the loop sleeps; the first frame back takes no step.
    const sync = () => {
      if (onScreen && width > 0) loop.start();
      else {
        loop.stop();
        last = null;
      }
    };
    const resize =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => {
            width = frame.clientWidth;
            sync();
          });
    resize?.observe(frame);
    const intersection =
      typeof IntersectionObserver === "undefined"
        ? null
        : new IntersectionObserver((entries) => {
            onScreen = entries[entries.length - 1]?.isIntersecting ?? onScreen;
            sync();
          });
    intersection?.observe(element);
    const onVisibility = () => {
      if (doc.hidden) last = null;
    };
    doc.addEventListener("visibilitychange", onVisibility);
    sync();

    return () => {
      loop.dispose();
      resize?.disconnect();
      intersection?.disconnect();
      view.removeEventListener(V3_COLOR_EVENT, onColors);
      doc.removeEventListener("visibilitychange", onVisibility);
    };
  }, [activo]);

  // The box sets the size; the canvas only fills it, so its own pixel size never feeds back.
  return (
    <div ref={box} className={className} style={{ aspectRatio: "1 / 1" }} aria-hidden="true">
      <canvas ref={canvas} style={{ display: "block", width: "100%", height: "100%" }} />
    </div>
  );
}
