// Small view state of the kiosk page: the window's size for the orb, and the notice that follows a
// change of the voice mute.
import { useEffect, useRef, useState, type RefObject } from "react";
import { useFleeting } from "../kit";

export const MUTE_NOTICE_MS = 3000;

export function useWindowSize(): { width: number; height: number } {
  const [size, setSize] = useState(() => ({
    width: window.innerWidth,
    height: window.innerHeight,
  }));
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return size;
}

/** "Voz silenciada · solo texto" or "Voz activada" for 3 s after the mute changes, not at start. */
export function useMuteNotice(muted: boolean): string | null {
  const [notice, setNotice] = useFleeting<string>(MUTE_NOTICE_MS);
  const before = useRef(muted);
  useEffect(() => {
    if (before.current === muted) return;
    before.current = muted;
    setNotice(muted ? "Voz silenciada · solo texto" : "Voz activada");
  }, [muted, setNotice]);
  return notice;
}

/** The size of an element, kept up to date as it changes. */
export function useElementSize(element: RefObject<HTMLElement | null>): {
  width: number;
  height: number;
} {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    const node = element.current;
    if (!node) return undefined;
    const measure = () => setSize({ width: node.clientWidth, height: node.clientHeight });
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(node);
    window.addEventListener("resize", measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [element]);
  return size;
}
