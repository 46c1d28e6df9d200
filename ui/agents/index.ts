// The agents' spec model and its editor. The editor itself loads on demand, so React Flow and
// js-yaml stay out of the code of every screen that does not open it.
import { createElement, lazy, Suspense } from "react";
import type { SpecGraphEditorProps } from "./SpecGraphEditor";

export {
  AgentsApiError,
  agentsRequest,
  createSpecApi,
  readAgentRecord,
  readNodeTypes,
} from "./api";
export type { AgentRecord, AgentRunResult, AgentsFetch, SpecApi } from "./api";
export { AGENTS_REQUEST_ERRORS, readIssues, replyError } from "./errors";
export type { ReplyErrorOptions, ReplyIssue } from "./errors";
export { useSpecCatalogues, CATALOGUE_FRESH_MS } from "./catalogues";
export type { SpecCatalogues } from "./catalogues";
export {
  ISSUE_CODE_TEXTS,
  issueCodeText,
  issueLine,
  KIND_DISPLAY,
  nodeKindOf,
  type NodeKind,
  type NodeType,
  type SourceType,
  type ToolInfo,
} from "./kinds";
export { parseStepRef, specEdges, type SpecEdge, type StepRef } from "./refs";
export { layoutSpecGraph, type SpecLayout } from "./layout";
export { applyStepField, stepFields, type StepField } from "./fields";
export {
  addSource,
  addStep,
  connectSteps,
  disconnectInput,
  removeSource,
  removeStep,
  renameSpec,
  setSourceConfig,
  slugStepId,
  stepInputs,
  stepOutputs,
} from "./edit";
export {
  emptySpec,
  readSpec,
  type AgentSpec,
  type SpecIssue,
  type SpecSource,
  type SpecStep,
} from "./spec";
export { SpecGraphPreview, type SpecGraphPreviewProps } from "./SpecGraphPreview";
export { StepEditor, type StepEditorProps } from "./StepEditor";
export { ConnectDialog, type ConnectDialogProps } from "./ConnectDialog";
export { NodePalette, type NodePaletteProps } from "./NodePalette";
export { SourceEditor, type SourceEditorProps } from "./SourceEditor";
export { PolicyEditor, type PolicyEditorProps } from "./PolicyEditor";
export type { SpecGraphEditorProps };

/** The YAML of a spec and back; js-yaml loads with them. */
export const loadSpecYaml = () => import("./yaml");

const LazyEditor = lazy(() => import("./SpecGraphEditor"));

/** The full editor of one agent, loaded on demand. */
export function SpecGraphEditor(props: SpecGraphEditorProps) {
  return createElement(Suspense, { fallback: null }, createElement(LazyEditor, props));
}

// Runs, approvals, tests, versions, usage and the pause switches, in both designs.
export { agentsFetch, AgentsFetchError } from "./api";
export { AGENTS_FETCH_ERRORS } from "./errors";
export {
  readRun,
  type AgentRun,
  type AgentUsage,
  type AllUsage,
  type NodeRun,
  type SpecVersion,
  type TestResult,
  type VersionMetrics,
} from "./runs/records";
export {
  groupNodeRuns,
  nodeRunOutcome,
  nodeRunOutcomes,
  runTotals,
  runTotalsParts,
  NO_TRACE_TEXT,
  type TraceEntry,
} from "./runs/trace";
export { canonicalJson, foldedLineDiff, lineDiff, type ClassicDiff } from "./runs/lineDiff";
export { authorLabel, budgetOf, checkLabel, proposeTestName, triggerLabel } from "./runs/rules";
export { classicRunsApi, createRunsApi, v3RunsApi, type RunsApi } from "./runs/runsApi";
export { RunTrace } from "./runs/classic/RunTrace";
export { RunList } from "./runs/classic/RunList";
export { RunDetail } from "./runs/classic/RunDetail";
export { TestsView } from "./runs/classic/TestsView";
export { VersionsView } from "./runs/classic/VersionsView";
export { PromptSuggestion } from "./runs/classic/PromptSuggestion";
export { MetricsTable, UsageToday } from "./runs/classic/Overview";
export { ApprovalsTab } from "./runs/classic/ApprovalsTab";
export { KillButton, PauseAllHeader } from "./runs/classic/Controls";
export { V3Approvals } from "./runs/v3/V3Approvals";
export { V3Tests } from "./runs/v3/V3Tests";
export { V3Versions } from "./runs/v3/V3Versions";
export { V3RunActions } from "./runs/v3/V3RunActions";
export { V3PromptSuggestion } from "./runs/v3/V3Suggestion";
export {
  PAUSED_REFUSAL,
  useV3Pause,
  V3Kill,
  V3PauseAllButton,
  V3PausedBanner,
  type V3Pause,
} from "./runs/v3/V3Controls";

// Publication for web sites, the API and the signed webhook, MCP connectors and the agents'
// secrets: the classic tabs "Publicar", "API", "Conectores" and the v3 "Publicar y API",
// "Conectores", "Llaves".
export {
  canPublish,
  ClassicApiTab,
  ClassicConnectorsTab,
  ClassicPublishTab,
  classicPublicationApi,
  createPublicationApi,
  refreshStepCatalogue,
  V3ConnectorsTab,
  V3KeysTab,
  V3PublishTab,
  v3PublicationApi,
  type AgentPublication,
  type AgentSecret,
  type AgentWebhook,
  type ClassicApiTabProps,
  type ClassicConnectorsTabProps,
  type ClassicPublishTabProps,
  type McpServer,
  type McpTool,
  type PublicationApi,
  type ToolPolicy,
  type V3ConnectorsTabProps,
  type V3KeysTabProps,
  type V3PublishTabProps,
} from "./publish";
// The classic design's agents tab: the list, the flat wizard, templates, descriptions and tables.
// The tab loads on demand; the publication tabs come in through its mounts.
import type { ClassicAgentsTabProps } from "./classic/ClassicAgentsTab";
export type { ClassicAgentsTabProps };
export type { AgentTabProps, ClassicAgentsMounts } from "./classic/AgentDetail";
export type { ClassicAgent } from "./classic/records";
/** Fetches the classic tab's code, so that opening the tab need not wait for it. */
export const loadClassicAgentsTab = () => import("./classic/ClassicAgentsTab");
const LazyClassicAgentsTab = lazy(() =>
  loadClassicAgentsTab().then((area) => ({ default: area.ClassicAgentsTab })),
);
/** The classic agents tab, loaded on demand. */
export function ClassicAgentsTab(props: ClassicAgentsTabProps) {
  return createElement(Suspense, { fallback: null }, createElement(LazyClassicAgentsTab, props));
}
// The v3 agents page: agents as recipes, their view, the new-agent wizard and the tables.
export { AgentsPage } from "./v3/AgentsPage";
export type {
  AgentsPageProps,
  V3AgentsMounts,
  V3AgentsSubPageProps,
  V3AgentTabProps,
} from "./v3/AgentsPage";
export { AgentView } from "./v3/AgentView";
export { NewAgentWizard } from "./v3/NewAgentWizard";
export { AgentTablesPage } from "./v3/AgentTablesPage";
export { RecipeView } from "./v3/RecipeView";
export {
  buildRecipe,
  cronInWords,
  describeStep,
  describeTrigger,
  recipeSentence,
  recipeTouches,
  stepEffect,
  type AgentCatalog,
  type RecipeEntry,
} from "./v3/recipe";
export { agentState, countText, durationText, whenText, type AgentState } from "./v3/texts";
export { createV3AgentsApi, type V3Agent, type V3AgentsApi } from "./v3/v3AgentsApi";
