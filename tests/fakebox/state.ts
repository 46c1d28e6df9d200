// The fake box's in-memory data: profiles with their secrets, one workspace, the refresh tokens it
// issued (each usable until it is rotated or revoked), trusted devices and the assistant's settings.
import { makeJwt, randomToken } from "./tokens";
import { demoUserFiles, type StoredUserFile } from "./userFiles";

export interface FakeProfile {
  id: string;
  name: string;
  role: "admin" | "user";
  workspace_role: "owner" | "admin" | "operator" | "viewer";
  gender: string;
  pin?: string;
  password?: string;
  /** Asks for a second factor at password or PIN login: its own TOTP once set up, else "123456". */
  twoFactor?: boolean;
  permissions?: string[];
}

export interface BoxStateOptions {
  port?: number;
  initialized?: boolean;
  /** What `auth/status` reports as `refresh_rotation`; rotation needs the client's header too. */
  refreshRotation?: boolean;
  accessTtlSeconds?: number;
  kioskTtlSeconds?: number;
  profiles?: FakeProfile[];
  useCase?: "home" | "personal" | "business";
}

export interface FakeMessage {
  id: number;
  role: "user" | "assistant";
  content: string;
  created_at: string;
}

export interface FakeConversation {
  id: string;
  profileId: string;
  title: string;
  kind: "briefing" | "normal";
  created_at: string;
  updated_at: string;
  incognito: boolean;
  messages: FakeMessage[];
}

export interface RefreshRecord {
  profileId: string;
  deviceId: string | null;
  valid: boolean;
}

export interface BoxState {
  initialized: boolean;
  refreshRotation: boolean;
  accessTtlSeconds: number;
  kioskTtlSeconds: number;
  useCase: "home" | "personal" | "business";
  /** What `auth/status` reports as `onboarding_use_case_mode` while the box is not set up. */
  onboardingUseCaseMode: string;
  agentName: string;
  voiceId: string;
  iotSetupComplete: boolean;
  businessSetupComplete: boolean;
  profiles: FakeProfile[];
  workspace: { id: string; name: string; role: string; persona_type: string };
  refreshTokens: Map<string, RefreshRecord>;
  trustTokens: Map<string, string>;
  blockedDevices: Set<string>;
  totpTokens: Map<string, string>;
  personality: Record<string, unknown>;
  nce: Record<string, unknown>;
  /** Every profile's conversations; each profile starts with its briefing. */
  conversations: FakeConversation[];
  /** The id the next stored message gets (ids run across all conversations, as in a table). */
  nextMessageId: number;
  /** The `jti` of every access token issued, oldest first, so a test can tell which one a client holds. */
  accessIssued: string[];
  /** The user's cloud files the studio and the file cards reach, by relative path. */
  userFiles: Map<string, StoredUserFile>;
  /** What quick/link-preview answers for a URL; an unknown URL gets a title made from its host. */
  linkPreviews: Map<string, { title?: string; description?: string; image?: string | null }>;
  issueAccess(profileId: string, deviceId: string | null): string;
  issueKiosk(): { token: string; kioskId: string };
  issueRefresh(profileId: string, deviceId: string | null): string;
  /** The session reply of a sign-in, a refresh or a switch. */
  sessionReply(profileId: string, deviceId: string | null): Record<string, unknown>;
  publicProfile(profile: FakeProfile): Record<string, unknown>;
}

export const DEMO_PROFILES: FakeProfile[] = [
  {
    id: "p-ana",
    name: "Ana",
    role: "admin",
    workspace_role: "owner",
    gender: "f",
    password: "admin123",
    pin: "1111",
  },
  {
    id: "p-luis",
    name: "Luis",
    role: "user",
    workspace_role: "operator",
    gender: "m",
    pin: "1234",
  },
  {
    id: "p-sofia",
    name: "Sofía",
    role: "user",
    workspace_role: "viewer",
    gender: "f",
    pin: "2222",
    twoFactor: true,
  },
];

export function createBoxState(options: BoxStateOptions, now: () => number): BoxState {
  const state: BoxState = {
    initialized: options.initialized ?? true,
    refreshRotation: options.refreshRotation ?? true,
    accessTtlSeconds: options.accessTtlSeconds ?? 900,
    kioskTtlSeconds: options.kioskTtlSeconds ?? 600,
    useCase: options.useCase ?? "home",
    onboardingUseCaseMode: "all",
    agentName: "Velmora",
    voiceId: "em_santa",
    iotSetupComplete: true,
    businessSetupComplete: true,
    profiles: (options.profiles ?? DEMO_PROFILES).map((p) => ({ ...p })),
    workspace: { id: "ws-casa", name: "Casa", role: "owner", persona_type: "home" },
    refreshTokens: new Map(),
    trustTokens: new Map(),
    blockedDevices: new Set(),
    totpTokens: new Map(),
    personality: {
      name: "Velmora",
      personality: "Cercana y clara",
      language: "es",
      tone: "friendly",
      creativity: 0.6,
    },
    nce: { is_running: false, current_step: 0, total_steps: 5 },
    conversations: [],
    nextMessageId: 1,
    accessIssued: [],
    userFiles: demoUserFiles(now),
    linkPreviews: new Map(),
    issueAccess(profileId, deviceId) {
      const iat = Math.floor(now() / 1000);
      const jti = randomToken("a");
      state.accessIssued.push(jti);
      return makeJwt({
        sub: profileId,
        ws: state.workspace.id,
        dev: deviceId,
        kind: "user",
        iat,
        exp: iat + state.accessTtlSeconds,
        jti,
      });
    },
    issueKiosk() {
      const iat = Math.floor(now() / 1000);
      const kioskId = randomToken("k");
      const token = makeJwt({
        sub: kioskId,
        ws: state.workspace.id,
        dev: null,
        kind: "kiosk",
        iat,
        exp: iat + state.kioskTtlSeconds,
        jti: randomToken("a"),
      });
      return { token, kioskId };
    },
    issueRefresh(profileId, deviceId) {
      const token = randomToken("rt");
      state.refreshTokens.set(token, { profileId, deviceId, valid: true });
      return token;
    },
    sessionReply(profileId, deviceId) {
      const profile = state.profiles.find((p) => p.id === profileId);
      return {
        access_token: state.issueAccess(profileId, deviceId),
        refresh_token: state.issueRefresh(profileId, deviceId),
        token_type: "bearer",
        profile: profile ? state.publicProfile(profile) : null,
        workspace: {
          id: state.workspace.id,
          role: profile?.workspace_role ?? "viewer",
          persona_type: state.workspace.persona_type,
        },
        agent_name: state.agentName,
        voice_id: state.voiceId,
      };
    },
    publicProfile(profile) {
      return {
        id: profile.id,
        name: profile.name,
        role: profile.role,
        workspace_role: profile.workspace_role,
        gender: profile.gender,
        has_pin: Boolean(profile.pin),
      };
    },
  };
  const start = new Date(now()).toISOString();
  state.conversations = state.profiles.map((profile, i) => ({
    id: `00000000-0000-4000-8000-${String(i + 1).padStart(12, "0")}`,
    profileId: profile.id,
    title: "Tu día",
    kind: "briefing",
    created_at: start,
    updated_at: start,
    incognito: false,
    messages: [
      {
        id: state.nextMessageId++,
        role: "assistant",
        content: "Buenos días. Hoy no tienes pendientes urgentes.",
        created_at: start,
      },
    ],
  }));
  return state;
}
