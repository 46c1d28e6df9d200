// Things shown for a moment: "Copiado", "Guardado", a notice that goes by itself.
import { useCallback, useEffect, useState } from "react";

/** A value shown for `ms` after it is set ("Copiado", a notice), then gone again. */
export function useFleeting<T>(ms: number): [T | null, (value: T | null) => void] {
  const [value, setValue] = useState<T | null>(null);
  useEffect(() => {
    if (value === null) return;
    const timer = window.setTimeout(() => setValue(null), ms);
    return () => window.clearTimeout(timer);
  }, [value, ms]);
  return [value, useCallback((next: T | null) => setValue(next), [])];
}

/**
 * A flag that stays on for `ms` after it is set, then goes off by itself; setting it again while
 * it is on does not make the moment longer.
 */
export function useMomentFlag(ms: number): [boolean, (on: boolean) => void] {
  const [value, setValue] = useFleeting<true>(ms);
  return [value !== null, useCallback((on: boolean) => setValue(on ? true : null), [setValue])];
}
