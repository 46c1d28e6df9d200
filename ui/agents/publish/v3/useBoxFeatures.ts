// What the box says it can do ("mcp_approval", "secrets", …), from the agents' usage. A page that
// already holds the list passes it; otherwise the tab reads it once. A failed read counts as none.
import { useEffect, useState } from "react";
import { v3RunsApi } from "../../runs/runsApi";

const runsApi = v3RunsApi();

/** The features, or null while they are being read. */
export function useBoxFeatures(given?: readonly string[]): readonly string[] | null {
  const [read, setRead] = useState<readonly string[] | null>(null);
  useEffect(() => {
    if (given) return undefined;
    let live = true;
    runsApi.allUsage().then(
      (usage) => live && setRead(usage.features),
      () => live && setRead([]),
    );
    return () => {
      live = false;
    };
  }, [given]);
  return given ?? read;
}
