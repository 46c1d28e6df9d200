export { startFakeBox, detail, API_ROOT, requireUser, isAnswer } from "./server";
export type {
  Answer,
  FakeBox,
  FakeBoxOptions,
  LoggedRequest,
  RequestContext,
  RouteHandler,
  ScriptStep,
  SocketRecord,
} from "./server";
export { DEMO_PROFILES, type FakeProfile } from "./state";
export * from "./faults";
export {
  startPairingService,
  demoClaimAnswer,
  DEMO_CODE,
  type ClaimStep,
  type FakeClaimAnswer,
  type FakePairingService,
  type LoggedClaim,
} from "./pairing";
export { DEMO_RUN_MS, DEMO_RUN_STEPS, startNightlyRun, stopNightlyRun } from "./nightlyRun";
export type { NightlyRunOptions, RunTimers } from "./nightlyRun";
export {
  DEMO_UPDATE,
  startFakeUpdater,
  updateControls,
  type FakeUpdater,
  type UpdateControls,
} from "./routes/boxUpdates";
export { metricsControls, type MetricsControls } from "./routes/boxMetrics";
export {
  BOX_PRESETS,
  preferenceControls,
  type PreferenceControls,
  type SampleRecord,
} from "./routes/preferences";
export { nightlyReportControls, type NightlyReportControls } from "./routes/nightlyReports";
