import { useEffect, useState } from "react";

const QUERY = "(prefers-reduced-motion: reduce)";

const wished = () => typeof window.matchMedia === "function" && window.matchMedia(QUERY).matches;

/** The system's reduced-motion wish, kept current while the ritual lives. */
export function useReducedMotionWish(): boolean {
  const [reduced, setReduced] = useState(wished);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(QUERY);
    const sync = () => setReduced(query.matches);
    query.addEventListener?.("change", sync);
    return () => query.removeEventListener?.("change", sync);
  }, []);
  return reduced;
}
