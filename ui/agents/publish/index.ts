// An agent's ways out to the world: publication for web sites, the API and the signed webhook,
// MCP connectors and the agents' secrets, as tabs of either design.
export {
  ClassicPublishTab,
  canPublish,
  type ClassicPublishTabProps,
} from "./classic/ClassicPublishTab";
export { ClassicApiTab, type ClassicApiTabProps } from "./classic/ClassicApiTab";
export {
  ClassicConnectorsTab,
  type ClassicConnectorsTabProps,
} from "./classic/ClassicConnectorsTab";
export { V3PublishTab, type V3PublishTabProps } from "./v3/V3PublishTab";
export { V3ConnectorsTab, type V3ConnectorsTabProps } from "./v3/V3ConnectorsTab";
export { V3KeysTab, type V3KeysTabProps } from "./v3/V3KeysTab";
export {
  classicPublicationApi,
  createPublicationApi,
  refreshStepCatalogue,
  v3PublicationApi,
  type PublicationApi,
} from "./api";
export type {
  AgentPublication,
  AgentSecret,
  AgentWebhook,
  McpServer,
  McpTool,
  ToolPolicy,
} from "./records";
