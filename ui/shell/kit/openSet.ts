// Which rows of a list are open, kept by the list rather than by each row: a list that draws only
// the rows near the screen unmounts a row scrolled away, and the row would forget it was open.
import { useCallback, useState } from "react";

/** The open keys and a toggle that opens a closed key and closes an open one. */
export function useOpenSet<K>(): [ReadonlySet<K>, (key: K) => void] {
  const [open, setOpen] = useState<ReadonlySet<K>>(() => new Set());
  const toggle = useCallback(
    (key: K) =>
      setOpen((now) => {
        const next = new Set(now);
        if (!next.delete(key)) next.add(key);
        return next;
      }),
    [],
  );
  return [open, toggle];
}
