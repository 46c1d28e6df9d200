// The three catalogues through the main window's query cache, fresh for ten minutes. A catalogue
// that fails gives an empty list: steps then show as unknown and take free inputs and outputs.
import { useQuery } from "@tanstack/react-query";
import { queryClient } from "../shell/kit";
import { createSpecApi, type SpecApi } from "./api";
import type { NodeType, SourceType, ToolInfo } from "./kinds";

export const CATALOGUE_FRESH_MS = 10 * 60_000;

export interface SpecCatalogues {
  nodeTypes: NodeType[];
  sourceTypes: SourceType[];
  tools: Record<string, ToolInfo>;
  /** True while the step catalogue has not answered yet. */
  loading: boolean;
}

const NO_NODES: NodeType[] = [];
const NO_SOURCES: SourceType[] = [];
const NO_TOOLS: Record<string, ToolInfo> = {};

export function useSpecCatalogues(api: SpecApi = defaultApi): SpecCatalogues {
  const options = { staleTime: CATALOGUE_FRESH_MS } as const;
  const nodes = useQuery(
    { queryKey: ["agents", "node-types"], queryFn: api.nodeTypes, ...options },
    queryClient,
  );
  const sources = useQuery(
    { queryKey: ["agents", "source-types"], queryFn: api.sourceTypes, ...options },
    queryClient,
  );
  const tools = useQuery(
    { queryKey: ["agents", "tools"], queryFn: api.tools, ...options },
    queryClient,
  );
  return {
    nodeTypes: nodes.data ?? NO_NODES,
    sourceTypes: sources.data ?? NO_SOURCES,
    tools: tools.data ?? NO_TOOLS,
    loading: nodes.isPending,
  };
}

const defaultApi = createSpecApi();
