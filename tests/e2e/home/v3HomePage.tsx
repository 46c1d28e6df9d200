// The v3 home inside the real v3 shell, on a scripted voice engine: the shell hands the page its
// nightly run and silent mode as in the program, and the spec sets the engine's turn from outside.
import { createContext, useCallback, useContext, useState } from "react";
import { createRoot } from "react-dom/client";
import { AssistantConfigProvider, useAuth } from "../../../ui/shell/client";
import {
  roleTabs,
  V3Shell,
  workspaceRoleOf,
  type TabId,
  type V3PageProps,
} from "../../../ui/shell/frame";
import { V3HomePage } from "../../../ui/shell/home/v3";
import { NotificationProvider } from "../../../ui/shell/notifications";
import { SharedOrbProvider } from "../../../ui/shell/orbs";
import {
  createScriptedVoice,
  ScriptedVoiceProvider,
  type VoiceEngineState,
} from "../../../ui/voice";
import { connectDesktopIdentity } from "../../../ui/app/desktop";

const voice = createScriptedVoice();
const chats: (string | undefined)[] = [];

// The page gets the signed-in name from the app around it, as the program's page table does.
const UserName = createContext("");

function Landing(props: V3PageProps) {
  return (
    <V3HomePage
      nombre={useContext(UserName)}
      agente="Velmora"
      nce={props.nce}
      silencio={props.silencio}
      onChat={(question) => void chats.push(question)}
    />
  );
}

const PAGES = { landing: Landing };

function SignedIn() {
  const auth = useAuth();
  const [tab, setTab] = useState<TabId>("landing");
  const [dark, setDark] = useState(true);
  const toggleDark = useCallback(() => setDark((on) => !on), []);
  const role = workspaceRoleOf(auth.workspace, auth.profile);
  return (
    <UserName.Provider value={auth.profile?.name ?? ""}>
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
        paginas={PAGES}
      />
    </UserName.Provider>
  );
}

function Harness() {
  const auth = useAuth();
  if (auth.isLoading) return <p>Cargando…</p>;
  if (!auth.isAuthenticated) {
    return (
      <button type="button" onClick={() => void auth.loginAdmin("admin123")}>
        Entrar como Ana
      </button>
    );
  }
  return (
    <AssistantConfigProvider>
      <SharedOrbProvider>
        <ScriptedVoiceProvider script={voice}>
          <NotificationProvider profileId={auth.activeUserId}>
            <SignedIn />
          </NotificationProvider>
        </ScriptedVoiceProvider>
      </SharedOrbProvider>
    </AssistantConfigProvider>
  );
}

export function mount(): void {
  connectDesktopIdentity();
  const container = document.createElement("div");
  container.id = "harness";
  document.body.append(container);
  createRoot(container).render(<Harness />);
}

export const setVoice = (patch: Partial<VoiceEngineState>) => voice.set(patch);
export const voiceCalls = () => voice.callNames();
export const chatsOpened = () => [...chats];
