import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import {
  IDLE_ENGINE,
  VoiceBusyRegistry,
  voiceBusyState,
  type VoiceBusyEngine,
  type VoiceBusyState,
} from "./voiceBusy";
import type { VoiceState } from "./voiceEngine";

interface VoiceBusyContextValue {
  registry: VoiceBusyRegistry;
  engine: VoiceBusyEngine;
  /** Where the voice provider below reports the running engine. */
  report(engine: VoiceBusyEngine | null): void;
}

const VoiceBusyContext = createContext<VoiceBusyContextValue | null>(null);

export interface VoiceBusyProviderProps {
  /** The voice engine's state and interrupt; without it, the one the voice provider reports, else idle. */
  engine?: VoiceBusyEngine;
  children?: ReactNode;
}

/** Holds the voice sources that screens register, for every reader of the busy state below. */
export function VoiceBusyProvider({ engine: given, children }: VoiceBusyProviderProps) {
  const [registry] = useState(() => new VoiceBusyRegistry());
  const [reported, report] = useState<VoiceBusyEngine | null>(null);
  const engine = given ?? reported ?? IDLE_ENGINE;
  const value = useMemo(() => ({ registry, engine, report }), [registry, engine]);
  return <VoiceBusyContext.Provider value={value}>{children}</VoiceBusyContext.Provider>;
}

function useVoiceBusyContext(): VoiceBusyContextValue {
  const value = useContext(VoiceBusyContext);
  if (!value) throw new Error("useVoiceBusySource y useVoiceBusyState piden un VoiceBusyProvider");
  return value;
}

/**
 * Keeps one voice source registered while the caller is mounted; a second caller with the same
 * id replaces the first's entry.
 */
export function useVoiceBusySource(
  id: string,
  label: string,
  isBusy: boolean,
  interrupt?: () => void,
): void {
  const { registry } = useVoiceBusyContext();
  const latest = useRef(interrupt);
  latest.current = interrupt;
  // One stable function per id, so a new closure each render does not count as a change.
  const stableInterrupt = useMemo(() => () => latest.current?.(), []);
  useEffect(() => () => registry.remove(id), [registry, id]);
  useEffect(() => {
    registry.set({ id, label, isBusy, interrupt: stableInterrupt });
  }, [registry, id, label, isBusy, stableInterrupt]);
}

/**
 * Reports the voice engine's state and interrupt to the busy registry above, which sits outside the
 * engine's own provider; leaving takes the engine back out.
 */
export function useReportVoiceEngine(state: VoiceState, interrupt: () => void): void {
  const { report } = useVoiceBusyContext();
  useEffect(() => report({ state, interrupt }), [report, state, interrupt]);
  useEffect(() => () => report(null), [report]);
}

/** Whether the engine or any registered source keeps the voice busy, and how to stop them. */
export function useVoiceBusyState(): VoiceBusyState {
  const { registry, engine } = useVoiceBusyContext();
  const sources = useSyncExternalStore(registry.subscribe, registry.snapshot);
  return useMemo(() => voiceBusyState(engine, sources), [engine, sources]);
}
