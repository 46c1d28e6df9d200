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
