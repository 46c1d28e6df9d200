// What the box says it can do ("mcp_approval", "secrets", …), from the agents' usage. A page that
// already holds the list passes it; otherwise the tab reads it once. A failed read counts as none.
import { useBoxQuery } from "../../../shell/kit";
import { v3RunsApi } from "../../runs/runsApi";

const runsApi = v3RunsApi();
const NONE: readonly string[] = [];

/** The features, or null while they are being read. */
export function useBoxFeatures(given?: readonly string[]): readonly string[] | null {
  const read = useBoxQuery({
    key: ["agents", "features"],
    source: runsApi,
    enabled: !given,
    read: async () => (await runsApi.allUsage()).features,
  });
  return given ?? read.data ?? (read.isError ? NONE : null);
}
