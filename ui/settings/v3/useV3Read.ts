import { useCallback, useEffect, useRef, useState } from "react";

export type V3ReadState<T> =
  { type: "loading" } | { type: "failed"; message: string } | { type: "ready"; value: T };

/** One read of a v3 section: loading, failed (with retry) or its value; stale answers are dropped. */
export function useV3Read<T>(read: () => Promise<T>): [V3ReadState<T>, () => void] {
  const [state, setState] = useState<V3ReadState<T>>({ type: "loading" });
  const generation = useRef(0);
  const latest = useRef(read);
  latest.current = read;

  const run = useCallback(() => {
    generation.current += 1;
    const mine = generation.current;
    setState({ type: "loading" });
    latest.current().then(
      (value) => {
        if (generation.current === mine) setState({ type: "ready", value });
      },
      (error: unknown) => {
        if (generation.current !== mine) return;
        setState({ type: "failed", message: error instanceof Error ? error.message : "" });
      },
    );
  }, []);

  useEffect(() => {
    run();
    return () => {
      generation.current += 1;
    };
  }, [run]);
  return [state, run];
}
