// The service client: the box's addresses, the session and its tokens, and authenticated requests.
export {
  apiBase,
  getApiBase,
  apiUrl,
  joinApiPath,
  absoluteUrl,
  effectiveBase,
  getLanBase,
  getMeshBase,
  hasMeshBase,
  isBoxUrl,
  probeStatus,
  resolveBase,
  setLanBase,
  setMeshBase,
  wsBase,
} from "./addresses";
export { DEFAULT_BASE, DEFAULT_VOICE_ID, runSetting } from "./config";
export { deviceHeaders, getDeviceId, setDesktopIdentityProvider } from "./device";
export type { DesktopIdentityInfo } from "./device";
export {
  apiFetch,
  detailCode,
  detailText,
  refreshAccessToken,
  refreshSession,
  setOnLoggedOut,
  withoutCredentials,
} from "./http";
export type { RefreshResult } from "./http";
export {
  clearSession,
  getAccessToken,
  getRefreshToken,
  getWorkspaceId,
  invokeDesktop,
  onAccessTokenChange,
  onSessionChange,
  persistSession,
  refreshTokenHash,
  restoreSession,
  sessionText,
  setRefreshRotation,
  setSessionStore,
  setSessionTokens,
  setWorkspaceId,
  tokenExpiry,
  tokenSubject,
} from "./session";
export type { SessionStore } from "./session";
export { sendFormUpload, type FormUpload, type FormUploadReply } from "./formUpload";
export { fetchWithTimeout, TIMEOUT_TEXT } from "./timeout";
export { clearTrustToken, getTrustToken, setTrustToken } from "./trust";
export { AuthController, initialAuthState, isAdminProfile, refreshDelayMs } from "./authController";
export type { AuthState, Profile, SwitchTarget, Workspace } from "./authController";
export { useAuth } from "./useAuth";
export type { UseAuth } from "./useAuth";
export {
  AssistantConfigProvider,
  defaultAssistantConfig,
  useAssistantConfig,
} from "./AssistantConfigProvider";
export type { AssistantConfig, AssistantConfigValue } from "./AssistantConfigProvider";
export { boxExchange, plainFetch, readReply } from "./exchange";
export type {
  Aborted,
  Answered,
  BoxCall,
  BoxFailure,
  BoxReply,
  Fetcher,
  Refused,
  Unreachable,
  Unreadable,
} from "./exchange";
