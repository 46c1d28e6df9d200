// Reads the classic agents' forms share, through the query cache.
import { useBoxQuery } from "../../shell/kit";
import type { ToolInfo } from "../kinds";
import type { ClassicAgentsApi } from "./classicApi";

const NO_TOOLS: Record<string, ToolInfo> = {};

/** The tools the box offers; none while they are read or when the box cannot say. */
export function useAgentTools(api: ClassicAgentsApi): Record<string, ToolInfo> {
  return (
    useBoxQuery({ key: ["agents", "tools"], source: api, read: () => api.tools() }).data ?? NO_TOOLS
  );
}
