// The classic kiosk front page: anyone at the computer talks to the assistant without signing in.
// It opens a kiosk session (retrying while the network is down), then shows the orb, the spoken
// conversation, a text bar and the smart-home tools, and answers the desktop's events.
import { WifiOff } from "lucide-react";
import { useCallback, useMemo, useState, type ComponentType, type ReactNode } from "react";
import { isDesktopHost } from "../../desktop";
import { useVoiceMuted } from "../../voice";
import type { FileReaders } from "./desktopFiles";
import { KioskReady } from "./KioskReady";
import { useKioskVoiceEngine, type ClassicKioskMounts, type UseKioskEngine } from "./kioskEngine";
import type { QuickToolCalls } from "./QuickToolsSheet";
import { KIOSK_SESSION_CALLS, useKioskSession, type KioskSessionCalls } from "./useKioskSession";
import { KIOSK_ISLAND_BUS, type KioskIsland } from "./useKioskIsland";

export interface ClassicKioskPageProps {
  /** Asks for the login page: the choice is kept for this window's session. */
  onLoginRequest(): void;
  dark: boolean;
  toggleDark(): void;
  /** The classic colour preset, which the kiosk page lets the user change. */
  themeId: string;
  setTheme(id: string): void;
  /** The desktop agent's pieces, placed inside the host only. */
  mounts?: ClassicKioskMounts;
}

/** What the page runs on; each part has the kiosk's own default. */
export interface ClassicKioskDeps {
  useEngine?: UseKioskEngine;
  island?: KioskIsland;
  session?: KioskSessionCalls;
  tools?: QuickToolCalls;
  readers?: FileReaders;
  now?: () => Date;
  /** Whether the page runs inside the desktop host. */
  inHost?: () => boolean;
}

const BUTTON =
  "rounded-full px-4 py-2 text-sm font-medium transition-colors focus-visible:outline focus-visible:outline-2 focus-visible:outline-offset-2";

function Screen({ dark, children }: { dark: boolean; children: ReactNode }) {
  return (
    <main
      className={`flex min-h-screen flex-col items-center justify-center gap-4 p-6 text-center ${
        dark ? "bg-zinc-950 text-zinc-100" : "bg-zinc-50 text-zinc-900"
      }`}
    >
      {children}
    </main>
  );
}

export function createClassicKioskPage(
  deps: ClassicKioskDeps = {},
): ComponentType<ClassicKioskPageProps> {
  const {
    useEngine = useKioskVoiceEngine,
    island = KIOSK_ISLAND_BUS,
    session = KIOSK_SESSION_CALLS,
    inHost = isDesktopHost,
    now = () => new Date(),
  } = deps;

  function Page(props: ClassicKioskPageProps) {
    const { view, retryNow } = useKioskSession(session);
    const muted = useVoiceMuted();
    const [think, setThink] = useState(false);
    const options = useMemo(() => ({ muted, think }), [muted, think]);
    const toggleThink = useCallback(() => setThink((on) => !on), []);

    switch (view.phase) {
      case "loading":
        return (
          <Screen dark={props.dark}>
            <div
              role="status"
              aria-label="Cargando"
              className="h-10 w-10 animate-spin rounded-full border-4 border-t-transparent"
              style={{ borderColor: "var(--accent)", borderTopColor: "transparent" }}
            />
          </Screen>
        );
      case "offline":
        return (
          <Screen dark={props.dark}>
            <WifiOff aria-hidden className="h-10 w-10 opacity-70" />
            <h1 className="text-xl font-semibold">Sin conexión</h1>
            <p role="status" className="text-sm opacity-80">
              Reintentando…
            </p>
            <button type="button" onClick={retryNow} className={`${BUTTON} bg-accent text-white`}>
              Reintentar ahora
            </button>
          </Screen>
        );
      case "error":
        return (
          <Screen dark={props.dark}>
            <h1 className="text-xl font-semibold">No pudimos abrir el modo rápido</h1>
            <p className="max-w-md text-sm opacity-80">{view.message}</p>
            <button
              type="button"
              onClick={props.onLoginRequest}
              className={`${BUTTON} bg-accent text-white`}
            >
              Iniciar sesión
            </button>
          </Screen>
        );
      case "ready":
        return (
          <KioskReady
            page={props}
            workspace={view.workspace}
            scenes={view.scenes}
            devices={view.devices}
            useEngine={useEngine}
            engineOptions={options}
            think={think}
            toggleThink={toggleThink}
            island={island}
            tools={deps.tools}
            readers={deps.readers}
            now={now}
            inHost={inHost()}
          />
        );
    }
  }
  Page.displayName = "ClassicKioskPage";
  return Page;
}

/** The page with the kiosk's own engine, session and island. */
export const ClassicKioskPage = createClassicKioskPage();
