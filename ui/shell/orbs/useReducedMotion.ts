import { useEffect, useState } from "react";
import { systemPrefersReducedMotion } from "./frameLoop";

const QUERY = "(prefers-reduced-motion: reduce)";

/** The system's reduced-motion wish, kept current while the component lives. */
export function useSystemReducedMotion(): boolean {
  const [reduced, setReduced] = useState(() => systemPrefersReducedMotion());
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(QUERY);
    const sync = () => setReduced(query.matches);
    query.addEventListener?.("change", sync);
    return () => query.removeEventListener?.("change", sync);
  }, []);
  return reduced;
}
