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
