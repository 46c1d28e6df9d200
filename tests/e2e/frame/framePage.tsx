// A stand-in for the main window's signed-in app in the shells' end-to-end specs: the real providers
// and the real shells, with a scripted voice engine in place of the real one, and buttons to sign
// in as each demo profile. It writes down what the specs cannot see from outside: the REM notice
// playing, the orb's pulses and the voice's calls.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { AskHost } from "../../../ui/shell/asks";
import { AssistantConfigProvider, useAuth, type UseAuth } from "../../../ui/shell/client";
import {
  ClassicShell,
  personaTypeOf,
  roleTabs,
  useOwnTitleBar,
  V3Shell,
  workspaceRoleOf,
  type TabId,
} from "../../../ui/shell/frame";
import { NotificationProvider } from "../../../ui/shell/notifications";
import { SharedOrbProvider } from "../../../ui/shell/orbs";
import {
  createScriptedVoice,
  ScriptedVoiceProvider,
  useVoiceBusySource,
  type VoiceEngineState,
} from "../../../ui/voice";
import { connectDesktopIdentity } from "../../../ui/app/desktop";

export interface FrameRecord {
  remNotices: number;
  pulses: number;
}

const voice = createScriptedVoice();
const record: FrameRecord = { remNotices: 0, pulses: 0 };
let setTextChat: (busy: boolean) => void = () => undefined;
let setDesign: (design: "classic" | "v3" | "none") => void = () => undefined;

function watchPage(): void {
  // The REM notice plays a recording, or speaks its fallback before the recording arrives.
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
    record.remNotices += 1;
    return play.call(this);
  };
  if (typeof speechSynthesis !== "undefined") {
    speechSynthesis.speak = () => void (record.remNotices += 1);
  }
  new MutationObserver((changes) => {
    for (const change of changes) {
      const element = change.target as Element;
      // The pulse the user sees is the shared orb's, wherever it sits.
      if (!element.closest("[data-orb-float]")) continue;
      const had = change.oldValue?.split(" ").includes("vel-orb-pulse") ?? false;
      if (!had && element.classList.contains("vel-orb-pulse")) record.pulses += 1;
    }
  }).observe(document.body, {
    subtree: true,
    attributes: true,
    attributeFilter: ["class"],
    attributeOldValue: true,
  });
}

function TextChatSource() {
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    setTextChat = setBusy;
  }, []);
  useVoiceBusySource("text-chat", "Chat de texto", busy);
  return null;
}

function OwnTitleBar({ children }: { children: ReactNode }) {
  useOwnTitleBar();
  return <>{children}</>;
}

function SignedIn({ auth }: { auth: UseAuth }) {
  const [tab, setTab] = useState<TabId>("landing");
  const [dark, setDark] = useState(false);
  const [design, chooseDesign] = useState<"classic" | "v3" | "none">("classic");
  const toggleDark = useCallback(() => setDark((value) => !value), []);
  useEffect(() => {
    setDesign = chooseDesign;
  }, []);
  const role = workspaceRoleOf(auth.workspace, auth.profile);
  const page = <p data-testid="page">{`página ${tab}`}</p>;
  if (design === "none") return <p>Sin diseño</p>;
  if (design === "v3") {
    return (
      <OwnTitleBar>
        <V3Shell
          dark={dark}
          toggleDark={toggleDark}
          tab={tab}
          onTab={setTab}
          nombre={auth.profile?.name ?? ""}
          agente="Velmora"
          permitidas={roleTabs[role]}
          onBloquear={() => void auth.logout()}
          onCerrarSesion={() => void auth.logout()}
          auth={auth}
          consulta={null}
          onConsultaHecha={() => undefined}
          onPregunta={() => undefined}
        >
          {page}
        </V3Shell>
      </OwnTitleBar>
    );
  }
  return (
    <ClassicShell
      activeTab={tab}
      onTabChange={setTab}
      dark={dark}
      toggleDark={toggleDark}
      profile={auth.profile}
      auth={auth}
      onLock={() => void auth.logout()}
      personaType={personaTypeOf(auth.workspace)}
      workspaceRole={role}
    >
      {page}
    </ClassicShell>
  );
}

function Harness() {
  const auth = useAuth();
  if (auth.isLoading) return <p>Cargando…</p>;
  if (!auth.isAuthenticated) {
    return (
      <div>
        <button type="button" onClick={() => void auth.loginAdmin("admin123")}>
          Entrar como Ana
        </button>
        <button type="button" onClick={() => void auth.loginPin("p-luis", "1234")}>
          Entrar como Luis
        </button>
      </div>
    );
  }
  return (
    <AssistantConfigProvider>
      <SharedOrbProvider>
        <ScriptedVoiceProvider script={voice}>
          <NotificationProvider profileId={auth.activeUserId}>
            <TextChatSource />
            <SignedIn auth={auth} />
            <AskHost v3={false} />
          </NotificationProvider>
        </ScriptedVoiceProvider>
      </SharedOrbProvider>
    </AssistantConfigProvider>
  );
}

export function mount(): void {
  connectDesktopIdentity();
  watchPage();
  const container = document.createElement("div");
  container.id = "harness";
  document.body.append(container);
  createRoot(container).render(<Harness />);
}

export const setVoice = (patch: Partial<VoiceEngineState>) => voice.set(patch);
export const voiceCalls = () => voice.callNames();
export const voiceCallList = () => voice.calls;
export const textChatBusy = (busy: boolean) => setTextChat(busy);
export const design = (next: "classic" | "v3" | "none") => setDesign(next);
export const recorded = () => ({ ...record });
