import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { OrbAnchorProps } from "./anchors";
import { createFrameLoop, systemPrefersReducedMotion } from "./frameLoop";
import { Orb } from "./Orb";
import type { OrbState } from "./orbMotion";
import {
  FADE_MS,
  FLOATING_ORB_SIZE,
  GLIDE_EASING,
  GLIDE_MS,
  handoffStart,
  placementFor,
  placementTransform,
  type OrbPlacement,
} from "./placement";

const FADE = `opacity ${FADE_MS}ms ease`;
const GLIDE = `transform ${GLIDE_MS}ms ${GLIDE_EASING}, ${FADE}`;
const PULSE_MS = 520;

export interface FloatingOrbProps {
  activeId: string | null;
  anchor: HTMLElement | null;
  state: OrbState | undefined;
  /** Changes whenever the active anchor's size or look changed. */
  look: number;
  /** Changes once per pulse asked of the active anchor. */
  pulses: number;
  /** The active anchor's props as they are now. */
  current: () => OrbAnchorProps | undefined;
}

/** The one particle orb of a provider, laid over whichever anchor holds it. */
export function FloatingOrb({ activeId, anchor, state, look, pulses, current }: FloatingOrbProps) {
  const layer = useRef<HTMLDivElement>(null);
  const shown = useRef<string | null>(null);
  const everPlaced = useRef(false);
  const glideTimer = useRef<number | undefined>(undefined);
  const currentRef = useRef(current);
  useLayoutEffect(() => {
    currentRef.current = current;
  });

  // Moves between anchors and appearances; the placement itself is kept up by the effect below.
  useLayoutEffect(() => {
    const element = layer.current;
    if (!element) return;
    const previous = shown.current;
    shown.current = anchor ? activeId : null;
    if (!anchor) {
      // Fades where it stands; nothing is under the pointer any more.
      element.style.transition = FADE;
      element.style.opacity = "0";
      element.style.pointerEvents = "none";
      return;
    }
    const target = placementTransform(placementFor(anchor.getBoundingClientRect()));
    const write = (transition: string, transform: string) => {
      element.style.transition = transition;
      element.style.transform = transform;
    };
    // With reduced motion the orb fades in at its new place instead of travelling there.
    const calm = systemPrefersReducedMotion(element.ownerDocument.defaultView ?? window);
    let start: OrbPlacement | null = null;
    if (!everPlaced.current && !calm) start = handoffStart(Date.now());
    everPlaced.current = true;

    let glides = !calm;
    if (start) {
      write("none", placementTransform(start));
      element.style.opacity = "1";
      // The starting point has to be in the computed style before the glide's end is set.
      void element.getBoundingClientRect();
      write(GLIDE, target);
    } else if (!calm && previous !== null && previous !== activeId) {
      write(GLIDE, target);
    } else {
      glides = false;
      write("none", target);
      void element.getBoundingClientRect();
      element.style.transition = FADE;
    }
    element.style.opacity = "1";
    element.style.pointerEvents = "auto";
    window.clearTimeout(glideTimer.current);
    if (glides) {
      glideTimer.current = window.setTimeout(() => {
        // Following scroll and resize is immediate; only moves between anchors glide.
        if (layer.current) layer.current.style.transition = FADE;
      }, GLIDE_MS);
    }
  }, [activeId, anchor]);

  useEffect(() => () => window.clearTimeout(glideTimer.current), []);

  // Keeps the orb over its anchor through scrolling, resizes of the window and of the anchor.
  useEffect(() => {
    const element = layer.current;
    if (!anchor || !element) return;
    let placed = "";
    const follow = () => {
      const transform = placementTransform(placementFor(anchor.getBoundingClientRect()));
      if (transform === placed) return;
      placed = transform;
      element.style.transform = transform;
    };
    const view = anchor.ownerDocument.defaultView ?? window;
    view.addEventListener("scroll", follow, { capture: true, passive: true });
    view.addEventListener("resize", follow);
    const observer =
      typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => follow());
    observer?.observe(anchor);
    // Layout can move an anchor without any scroll or resize (a panel opening beside it), so
    // each frame also checks where it is. The look waits for the task after the frame: there the
    // frame's layout is done and the read costs nothing, where inside the frame it would lay out
    // the page once more before a streaming answer's change of that same frame.
    let after: number | undefined;
    const loop = createFrameLoop(() => {
      if (after !== undefined) return;
      after = view.setTimeout(() => {
        after = undefined;
        follow();
      });
    }, anchor.ownerDocument);
    loop.start();
    return () => {
      loop.dispose();
      view.clearTimeout(after);
      view.removeEventListener("scroll", follow, { capture: true });
      view.removeEventListener("resize", follow);
      observer?.disconnect();
    };
  }, [anchor, look]);

  const pulseTarget = useRef<HTMLDivElement>(null);
  const [pulsing, setPulsing] = useState(false);
  useEffect(() => {
    if (pulses === 0) return;
    setPulsing(false);
    const frame = window.requestAnimationFrame(() => setPulsing(true));
    const timer = window.setTimeout(() => setPulsing(false), PULSE_MS + 20);
    return () => {
      window.cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [pulses]);

  const hasClick = Boolean(anchor && current()?.onClick);
  return createPortal(
    <div
      ref={layer}
      data-orb-float=""
      data-anchor={activeId ?? undefined}
      aria-hidden="true"
      style={{
        position: "fixed",
        left: 0,
        top: 0,
        width: FLOATING_ORB_SIZE,
        height: FLOATING_ORB_SIZE,
        opacity: 0,
        pointerEvents: "none",
        zIndex: 40,
        willChange: "transform, opacity",
      }}
    >
      <div ref={pulseTarget} className={pulsing ? "vel-orb-pulse" : undefined}>
        <Orb
          size={FLOATING_ORB_SIZE}
          state={state}
          getAmplitude={() => currentRef.current()?.getAmplitude?.() ?? 0}
          onClick={hasClick ? () => currentRef.current()?.onClick?.() : undefined}
        />
      </div>
    </div>,
    document.body,
  );
}
