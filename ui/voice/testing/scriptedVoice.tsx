// A voice engine for tests: the test sets its state, and every operation a screen calls is written
// down instead of touching a microphone or the box.
import { useMemo, useSyncExternalStore, type ReactNode } from "react";
import { VoiceBusyProvider } from "../VoiceBusyProvider";
import { IDLE_VOICE_STATE, VoiceContext, type Voice, type VoiceEngineState } from "../voiceEngine";

export interface ScriptedCall {
  name: string;
  args: unknown[];
}

export interface ScriptedVoice {
  /** The state the screens read now. */
  readonly state: VoiceEngineState;
  set(patch: Partial<VoiceEngineState>): void;
  readonly calls: ScriptedCall[];
  /** The names of the calls so far, oldest first. */
  callNames(): string[];
  subscribe(listener: () => void): () => void;
}

export function createScriptedVoice(initial: Partial<VoiceEngineState> = {}): ScriptedVoice {
  let state: VoiceEngineState = { ...IDLE_VOICE_STATE, ...initial };
  const listeners = new Set<() => void>();
  const calls: ScriptedCall[] = [];
  return {
    get state() {
      return state;
    },
    set(patch) {
      state = { ...state, ...patch };
      for (const listener of [...listeners]) listener();
    },
    calls,
    callNames: () => calls.map((call) => call.name),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

function recorder(script: ScriptedVoice) {
  const record =
    <R,>(name: string, result: R) =>
    (...args: unknown[]) => {
      script.calls.push({ name, args });
      return result;
    };
  return {
    think: false,
    setThink: record("setThink", undefined),
    startListening: record("startListening", Promise.resolve()),
    stopRecordingAndProcess: record("stopRecordingAndProcess", undefined),
    sendText: record("sendText", Promise.resolve()),
    readAloud: record("readAloud", Promise.resolve()),
    announceExternal: record("announceExternal", false),
    setConversationMode: record("setConversationMode", undefined),
    interrupt: record("interrupt", undefined),
    attachFile: record("attachFile", undefined),
    removeAttachment: record("removeAttachment", undefined),
    clearAttachment: record("clearAttachment", undefined),
    getAmplitude: () => 0,
  };
}

/** The scripted engine as a screen that runs its own engine reads it: state and operations. */
export function useScriptedVoice(script: ScriptedVoice): Voice {
  const state = useSyncExternalStore(script.subscribe, () => script.state);
  const operations = useMemo(() => recorder(script), [script]);
  return useMemo(() => ({ ...state, ...operations }), [state, operations]);
}

/** The voice busy registry and the voice context, both driven by a scripted engine. */
export function ScriptedVoiceProvider({
  script,
  children,
}: {
  script: ScriptedVoice;
  children?: ReactNode;
}) {
  const voice = useScriptedVoice(script);
  const { state, interrupt } = voice;
  const engine = useMemo(() => ({ state, interrupt }), [state, interrupt]);
  return (
    <VoiceBusyProvider engine={engine}>
      <VoiceContext.Provider value={voice}>{children}</VoiceContext.Provider>
    </VoiceBusyProvider>
  );
}
