// The main window's boot and sign-in state machine. It is a plain object with a subscribe/getState
// pair so tests drive it against the fake box without rendering; `useAuth` is its React face.
import { apiUrl, resolveBase } from "./addresses";
import { DEFAULT_VOICE_ID } from "./config";
import { deviceHeaders } from "./device";
import { apiFetch, detailText, refreshSession, setOnLoggedOut, type RefreshResult } from "./http";
import {
  clearSession,
  getAccessToken,
  getRefreshToken,
  restoreSession,
  setRefreshRotation,
  setSessionTokens,
  setWorkspaceId,
  tokenExpiry,
} from "./session";
import { fetchWithTimeout } from "./timeout";
import { clearTrustToken, getTrustToken, setTrustToken } from "./trust";

export type Json = Record<string, unknown>;

export interface Profile extends Json {
  id: string;
  name: string;
  role?: string;
  workspace_role?: string;
  gender?: string;
}

export interface Workspace extends Json {
  id: string;
  role?: string;
  persona_type?: string;
}

export type UseCase = "home" | "personal" | "business";

export interface AuthState {
  isLoading: boolean;
  systemInitialized: boolean;
  isAuthenticated: boolean;
  profile: Profile | null;
  agentName: string;
  iotSetupPending: boolean;
  businessSetupPending: boolean;
  voiceId: string;
  profiles: Profile[];
  connectionError: boolean;
  workspace: Workspace | null;
  useCase: UseCase | null;
  onboardingUseCaseMode: string;
}

export const initialAuthState: AuthState = {
  isLoading: true,
  systemInitialized: false,
  isAuthenticated: false,
  profile: null,
  agentName: "Asistente",
  iotSetupPending: false,
  businessSetupPending: false,
  voiceId: DEFAULT_VOICE_ID,
  profiles: [],
  connectionError: false,
  workspace: null,
  useCase: null,
  onboardingUseCaseMode: "all",
};

export interface SwitchTarget {
  profile_id: string;
  name: string;
  role?: string;
  workspace_role?: string;
  auth_required: "none" | "pin" | "password";
}

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const windowTimers: Timers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export const isAdminProfile = (profile: Profile | null) =>
  profile?.role === "admin" ||
  profile?.workspace_role === "owner" ||
  profile?.workspace_role === "admin";

/** When the refresh timer fires for a token with this `exp` (seconds): 2 min early, at least 5 s. */
export function refreshDelayMs(expSeconds: number, nowMs: number): number {
  return Math.max(expSeconds * 1000 - nowMs - 120_000, 5_000);
}

function asUseCase(value: unknown): UseCase | null {
  return value === "home" || value === "personal" || value === "business" ? value : null;
}

function asList(body: unknown, key: string): Json[] {
  if (Array.isArray(body)) return body as Json[];
  const inner = body && typeof body === "object" ? (body as Json)[key] : undefined;
  return Array.isArray(inner) ? (inner as Json[]) : [];
}

async function readJson(response: Response): Promise<Json> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === "object" ? (body as Json) : {};
  } catch {
    return {};
  }
}

const jsonHeaders = { "Content-Type": "application/json" };

export class AuthController {
  private state: AuthState = initialAuthState;
  private readonly listeners = new Set<() => void>();
  private readonly timers: Timers;
  private readonly now: () => number;
  private refreshTimer: unknown = null;
  private statusRetry: unknown = null;
  // What the box's status said of its set-ups at boot, so that an administrator who signs in
  // later still meets the set-up that is pending; unknown until a status was read.
  private setupsDone = { iot: true, business: true };
  private beforeLogout: (() => unknown) | null = null;
  private stopVisibility: (() => void) | null = null;

  constructor(options: { timers?: Timers; now?: () => number } = {}) {
    this.timers = options.timers ?? windowTimers;
    this.now = options.now ?? Date.now;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): AuthState => this.state;

  private set(patch: Partial<AuthState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  /** Registers the logged-out callback and the visibility check, then boots. */
  start(): void {
    setOnLoggedOut(() => this.set({ isAuthenticated: false, profile: null }));
    if (typeof document !== "undefined") {
      const onVisibility = () => {
        if (document.visibilityState === "visible") void this.checkOnVisible();
      };
      document.addEventListener("visibilitychange", onVisibility);
      this.stopVisibility = () => document.removeEventListener("visibilitychange", onVisibility);
    }
    void this.checkSystemStatus();
  }

  dispose(): void {
    setOnLoggedOut(null);
    this.stopVisibility?.();
    this.stopVisibility = null;
    this.stopRefreshTimer();
    if (this.statusRetry !== null) this.timers.clearTimeout(this.statusRetry);
    this.statusRetry = null;
  }

  // ---- refresh timer -------------------------------------------------------------------------

  armRefreshTimer(token: string | null): void {
    this.stopRefreshTimer();
    const exp = tokenExpiry(token);
    if (exp === null) return;
    this.refreshTimer = this.timers.setTimeout(
      () => void this.onRefreshTimer(),
      refreshDelayMs(exp, this.now()),
    );
  }

  stopRefreshTimer(): void {
    if (this.refreshTimer !== null) this.timers.clearTimeout(this.refreshTimer);
    this.refreshTimer = null;
  }

  private async onRefreshTimer(): Promise<void> {
    this.refreshTimer = null;
    if (!getRefreshToken()) return;
    const result = await refreshSession();
    if (result.ok) {
      const profile = result.data.profile as Profile | undefined;
      if (profile) this.set({ profile });
      this.armRefreshTimer(getAccessToken());
    } else if (result.status === 401 || result.status === 403) {
      await this.logout();
    } else {
      this.refreshTimer = this.timers.setTimeout(
        () => this.armRefreshTimer(getAccessToken()),
        30_000,
      );
    }
  }

  /** On becoming visible: renew when the access token has a minute or less left. */
  async checkOnVisible(): Promise<void> {
    if (!this.state.isAuthenticated || !getRefreshToken()) return;
    const exp = tokenExpiry(getAccessToken());
    if (exp === null || exp * 1000 - this.now() > 60_000) return;
    const result = await refreshSession();
    if (result.ok) this.armRefreshTimer(getAccessToken());
  }

  // ---- boot ----------------------------------------------------------------------------------

  private later(ms: number): Promise<void> {
    return new Promise((resolve) => this.timers.setTimeout(resolve, ms));
  }

  async checkSystemStatus(attempt = 0, silent = false): Promise<void> {
    if (attempt === 0 && !silent && (this.state.connectionError || this.state.isLoading)) {
      this.set({ isLoading: true, connectionError: false });
    }
    try {
      if (attempt === 0) await resolveBase().catch(() => false);
      const response = await fetchWithTimeout(apiUrl("auth/status"), { timeout: 6000 });
      if (!response.ok) throw new Error(`Status check failed: ${response.status}`);
      const status = (await response.json()) as Json;
      if (status.initialized === true) await this.bootInitialized(status);
      else {
        await clearSession();
        clearTrustToken();
        this.set({
          isLoading: false,
          systemInitialized: false,
          isAuthenticated: false,
          profile: null,
          workspace: null,
          connectionError: false,
          onboardingUseCaseMode:
            typeof status.onboarding_use_case_mode === "string"
              ? status.onboarding_use_case_mode
              : "all",
        });
      }
    } catch (error) {
      console.warn(`Auth: System status check attempt ${attempt + 1} failed:`, String(error));
      if (attempt < 2) {
        this.statusRetry = this.timers.setTimeout(() => {
          this.statusRetry = null;
          void this.checkSystemStatus(attempt + 1, silent);
        }, 2000);
      } else {
        this.set({ isLoading: false, connectionError: true });
      }
    }
  }

  private async bootInitialized(status: Json): Promise<void> {
    const useCase = asUseCase(status.use_case);
    this.setupsDone = {
      iot: status.iot_setup_complete === true,
      business: status.business_setup_complete === true,
    };
    const agentName =
      typeof status.agent_name === "string" ? status.agent_name : this.state.agentName;
    try {
      setRefreshRotation(status.refresh_rotation === true);
      await restoreSession();
      if (getRefreshToken()) {
        let result: RefreshResult = await refreshSession(8000);
        // A network blip right after the status answered should not sign the user out.
        if (!result.ok && result.status === 0) {
          await this.later(2000);
          result = await refreshSession(8000);
        }
        if (result.ok) {
          const reply = result.data;
          const profile = (reply.profile as Profile | undefined) ?? null;
          const workspace = (reply.workspace as Workspace | undefined) ?? null;
          this.armRefreshTimer(getAccessToken());
          await setWorkspaceId(workspace?.id ?? null);
          const admin = profile?.role === "admin";
          this.set({
            isLoading: false,
            systemInitialized: true,
            isAuthenticated: true,
            profile,
            agentName,
            voiceId:
              (reply.voice_id as string | undefined) ??
              (status.voice_id as string | undefined) ??
              this.state.voiceId,
            workspace,
            connectionError: false,
            iotSetupPending: useCase === "home" && status.iot_setup_complete !== true && admin,
            businessSetupPending:
              useCase === "business" && status.business_setup_complete !== true && admin,
            useCase,
          });
          await this.loadProfiles();
          return;
        }
      }
    } catch {
      // Falls through to the signed-out page of a set-up box.
    }
    await this.loadProfiles();
    this.set({
      isLoading: false,
      systemInitialized: true,
      agentName,
      connectionError: false,
      useCase,
    });
  }

  async loadProfiles(): Promise<void> {
    try {
      const response = await fetchWithTimeout(apiUrl("auth/profiles/public"), { timeout: 8000 });
      if (!response.ok) return;
      this.set({ profiles: asList(await response.json(), "profiles") as Profile[] });
    } catch {
      // The login page keeps the list it has.
    }
  }

  // ---- sign-in -------------------------------------------------------------------------------

  private async completeSignIn(reply: Json): Promise<void> {
    await setSessionTokens(String(reply.access_token), String(reply.refresh_token ?? ""));
    this.armRefreshTimer(getAccessToken());
    const workspace = (reply.workspace as Workspace | undefined) ?? null;
    await setWorkspaceId(workspace?.id ?? null);
    const given = (reply.profile as Profile | undefined) ?? null;
    const profile = given && workspace?.role ? { ...given, workspace_role: workspace.role } : given;
    const admin = profile?.role === "admin";
    this.set({
      isAuthenticated: true,
      profile,
      agentName: typeof reply.agent_name === "string" ? reply.agent_name : this.state.agentName,
      voiceId: typeof reply.voice_id === "string" ? reply.voice_id : this.state.voiceId,
      workspace,
      iotSetupPending: this.state.useCase === "home" && admin && !this.setupsDone.iot,
      businessSetupPending: this.state.useCase === "business" && admin && !this.setupsDone.business,
    });
  }

  private async loginHeaders(): Promise<Record<string, string>> {
    const headers: Record<string, string> = { ...jsonHeaders, ...(await deviceHeaders()) };
    const trust = await getTrustToken(this.now());
    if (trust) headers["X-Device-Trust"] = trust;
    return headers;
  }

  /** Posts a login; gives the reply (which may ask for a second factor) or throws its text. */
  private async login(path: string, body: Json, fallback: string): Promise<Json> {
    const response = await fetchWithTimeout(apiUrl(path), {
      method: "POST",
      headers: await this.loginHeaders(),
      body: JSON.stringify(body),
      timeout: 10_000,
    });
    const reply = await readJson(response);
    if (response.status === 404) {
      if (path === "auth/login/admin") {
        this.set({ systemInitialized: false });
        throw new Error("Sistema no inicializado");
      }
      void this.checkSystemStatus(0, true);
    }
    if (!response.ok) throw new Error(detailText(reply) ?? fallback);
    if (reply.requires_2fa !== true) await this.completeSignIn(reply);
    return reply;
  }

  loginAdmin(password: string): Promise<Json> {
    return this.login("auth/login/admin", { password }, "Contraseña incorrecta");
  }

  loginPin(profileId: string, pin: string): Promise<Json> {
    return this.login("auth/login/pin", { profile_id: profileId, pin }, "PIN incorrecto");
  }

  async verify2FA(totpToken: string, code: string, trust: boolean): Promise<Json> {
    const response = await fetchWithTimeout(apiUrl("auth/login/2fa-verify"), {
      method: "POST",
      headers: jsonHeaders,
      body: JSON.stringify({ totp_token: totpToken, code }),
      timeout: 10_000,
    });
    const reply = await readJson(response);
    if (!response.ok) throw new Error(detailText(reply) ?? "Código 2FA incorrecto");
    await this.completeSignIn(reply);
    if (trust) {
      try {
        const answer = await apiFetch(apiUrl("auth/2fa/trust-device"), {
          method: "POST",
          headers: { ...jsonHeaders, ...(await deviceHeaders()) },
          body: "{}",
        });
        const data = await readJson(answer);
        if (answer.ok && typeof data.trust_token === "string" && data.expires_at != null) {
          await setTrustToken(data.trust_token, data.expires_at as string | number);
        }
      } catch {
        // Without the trust the next sign-in simply asks for the code again.
      }
    }
    return reply;
  }

  async register(body: Json): Promise<Json> {
    const response = await fetchWithTimeout(apiUrl("auth/register"), {
      method: "POST",
      headers: jsonHeaders,
      body: JSON.stringify(body),
      timeout: 45_000,
    });
    const reply = await readJson(response);
    if (!response.ok) {
      throw new Error(
        detailText(reply) ?? `El servidor respondió ${response.status}. Inténtalo de nuevo.`,
      );
    }
    if (typeof reply.access_token !== "string") throw new Error("REGISTER_AMBIGUOUS");
    await this.completeSignIn(reply);
    const admin = (reply.profile as Profile | undefined)?.role === "admin";
    const useCase = asUseCase(body.use_case);
    this.set({
      systemInitialized: true,
      iotSetupPending: useCase === "home" && admin && reply.iot_setup_complete !== true,
      businessSetupPending: useCase === "business" && admin,
      useCase: useCase ?? this.state.useCase,
    });
    await this.loadProfiles();
    return reply;
  }

  // ---- profiles ------------------------------------------------------------------------------

  private bearer(): Record<string, string> {
    const token = getAccessToken();
    return token ? { Authorization: `Bearer ${token}` } : {};
  }

  async getSwitchRules(): Promise<SwitchTarget[]> {
    try {
      const response = await fetch(apiUrl("auth/switch-rules"), { headers: this.bearer() });
      if (!response.ok) throw new Error(String(response.status));
      return asList(await response.json(), "targets") as unknown as SwitchTarget[];
    } catch {
      throw new Error("No se pudieron obtener las reglas de cambio");
    }
  }

  async switchProfile(profileId: string, method: string, secret = ""): Promise<Json> {
    if (method === "pin") return this.loginPin(profileId, secret);
    if (method !== "none") return this.loginAdmin(secret);
    const response = await fetch(apiUrl(`auth/profiles/${encodeURIComponent(profileId)}/switch`), {
      method: "POST",
      headers: { ...jsonHeaders, ...this.bearer(), ...(await deviceHeaders()) },
    });
    const reply = await readJson(response);
    if (!response.ok) throw new Error(detailText(reply) ?? "Error al cambiar de perfil");
    if (typeof reply.access_token === "string") await this.completeSignIn(reply);
    return reply;
  }

  setBeforeLogout(callback: (() => unknown) | null): void {
    this.beforeLogout = callback;
  }

  async logout(): Promise<void> {
    try {
      await this.beforeLogout?.();
    } catch {
      // Leaving must not depend on what a screen wanted to save first.
    }
    const refresh = getRefreshToken();
    if (refresh && getAccessToken()) {
      try {
        await fetchWithTimeout(apiUrl("auth/logout"), {
          method: "POST",
          headers: { ...jsonHeaders, ...this.bearer() },
          body: JSON.stringify({ refresh_token: refresh }),
        });
      } catch {
        // The local session ends whatever the box says.
      }
    }
    await clearSession();
    this.stopRefreshTimer();
    this.set({ isAuthenticated: false, profile: null, workspace: null });
  }

  private async authed(method: string, path: string, body?: Json): Promise<Response> {
    return apiFetch(apiUrl(path), {
      method,
      headers: body ? jsonHeaders : undefined,
      body: body ? JSON.stringify(body) : undefined,
    });
  }

  async createProfile(
    name: string,
    pin: string,
    permissions: unknown,
    workspaceRole: string,
    gender = "n",
  ): Promise<Json> {
    const response = await this.authed("POST", "auth/profiles", {
      name,
      pin,
      permissions,
      workspace_role: workspaceRole,
      gender,
    });
    const reply = await readJson(response);
    if (!response.ok) throw new Error(detailText(reply) ?? "Error al crear perfil");
    await this.loadProfiles();
    return reply;
  }

  async updateMyGender(gender: string): Promise<void> {
    const response = await this.authed("PATCH", "auth/me/gender", { gender });
    if (!response.ok) throw new Error("No se pudo guardar");
    if (this.state.profile) this.set({ profile: { ...this.state.profile, gender } });
  }

  async deleteProfile(id: string): Promise<void> {
    const response = await this.authed("DELETE", `auth/profiles/${encodeURIComponent(id)}`);
    if (!response.ok) throw new Error("Error al eliminar perfil");
    await this.loadProfiles();
  }

  async updatePermissions(id: string, permissions: unknown): Promise<void> {
    const path = `auth/profiles/${encodeURIComponent(id)}/permissions`;
    const response = await this.authed("PATCH", path, { permissions });
    if (!response.ok) throw new Error("Error al actualizar permisos");
    await this.loadProfiles();
  }

  async getAllProfiles(): Promise<Profile[]> {
    try {
      const response = await this.authed("GET", "auth/profiles");
      if (!response.ok) return [];
      return asList(await response.json(), "profiles") as Profile[];
    } catch {
      return [];
    }
  }

  markIoTSetupComplete(): void {
    this.setupsDone.iot = true;
    this.set({ iotSetupPending: false });
  }

  markBusinessSetupComplete(): void {
    this.setupsDone.business = true;
    this.set({ businessSetupPending: false });
  }
}
