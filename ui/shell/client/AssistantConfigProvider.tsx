import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import type { ReactNode } from "react";
import { boxExchange, plainFetch } from "./exchange";
import { detailText } from "./http";
import { getAccessToken, onAccessTokenChange, tokenSubject } from "./session";

export interface AssistantConfig {
  name: string;
  personality: string;
  language: string;
  tone: string;
  creativity: number;
  /** The voice the box speaks with; the box sets it, the personality screen never changes it. */
  voice_id?: string;
  /** The engine of that voice, likewise the box's. */
  tts_engine?: string;
  /** How strongly an edgy tone shows, 1 to 3. */
  intensity?: number;
  forbidden_topics?: string[];
  /** Until when the serious mode holds (read only; PUT {serious} switches it). */
  serious_until?: string | null;
}

export const defaultAssistantConfig: AssistantConfig = {
  name: "Velmora",
  personality: "",
  language: "es",
  tone: "professional",
  creativity: 0.7,
};

export interface AssistantConfigValue {
  config: AssistantConfig;
  loading: boolean;
  /** True after a load that failed: a whole-record save would overwrite the box's real settings. */
  loadFailed: boolean;
  updateConfig(changes: Partial<AssistantConfig>): Promise<void>;
  refresh(): Promise<void>;
}

const AssistantConfigContext = createContext<AssistantConfigValue | null>(null);

const PERSONALITY = "settings/personality";
const UNREACHABLE = "No se pudo conectar con tu servidor.";

export function AssistantConfigProvider({ children }: { children: ReactNode }) {
  const [config, setConfig] = useState(defaultAssistantConfig);
  const [loading, setLoading] = useState(true);
  const [loadFailed, setLoadFailed] = useState(false);
  const current = useRef(config);
  current.current = config;

  const apply = useCallback((next: AssistantConfig) => {
    current.current = next;
    setConfig(next);
  }, []);

  // Each read takes a number; only the latest one may write, so a profile switch during a slow read
  // keeps the settings of the profile signed in last.
  const reads = useRef(0);

  const refresh = useCallback(async () => {
    const read = ++reads.current;
    const latest = () => read === reads.current;
    setLoading(true);
    // Any other failure is kept as a failed load; the settings screen offers a retry.
    let failed = true;
    const reply = await boxExchange<Partial<AssistantConfig> | null>(PERSONALITY);
    if (reply.ok) {
      if (latest()) apply({ ...current.current, ...reply.value });
      failed = false;
    } else if (reply.kind === "refused" && reply.status === 401) {
      // Signed out: nothing to show as failed yet; the sign-in reads again.
      failed = false;
      const status = await boxExchange("auth/status", { request: plainFetch });
      const body = (status.ok ? status.value : status.kind === "refused" ? status.body : null) as {
        agent_name?: unknown;
      } | null;
      if (latest() && typeof body?.agent_name === "string")
        apply({ ...current.current, name: body.agent_name });
    }
    if (!latest()) return;
    setLoadFailed(failed);
    setLoading(false);
  }, [apply]);

  // Read on mount and again whenever someone else signs in: a sign-in, a profile switch or a
  // sign-out, but not a renewal of the same profile's token.
  useEffect(() => {
    let subject = tokenSubject(getAccessToken());
    void refresh();
    return onAccessTokenChange((token) => {
      const next = tokenSubject(token);
      if (next === subject) return;
      subject = next;
      void refresh();
    });
  }, [refresh]);

  const updateConfig = useCallback(
    async (changes: Partial<AssistantConfig>) => {
      const previous = current.current;
      const merged = { ...previous, ...changes };
      apply(merged);
      const reply = await boxExchange(PERSONALITY, { method: "PUT", body: merged });
      if (!reply.ok) {
        apply(previous);
        throw new Error(
          reply.kind === "refused"
            ? (detailText(reply.body) ?? `Error ${reply.status}`)
            : reply.kind === "unreadable"
              ? `Error ${reply.status}`
              : UNREACHABLE,
        );
      }
      const body = reply.value;
      if (body && typeof body === "object")
        apply({ ...merged, ...(body as Partial<AssistantConfig>) });
    },
    [apply],
  );

  const value = useMemo(
    () => ({ config, loading, loadFailed, updateConfig, refresh }),
    [config, loading, loadFailed, updateConfig, refresh],
  );
  return (
    <AssistantConfigContext.Provider value={value}>{children}</AssistantConfigContext.Provider>
  );
}

export function useAssistantConfig(): AssistantConfigValue {
  const value = useContext(AssistantConfigContext);
  if (!value) throw new Error("useAssistantConfig must be used inside AssistantConfigProvider");
  return value;
}
