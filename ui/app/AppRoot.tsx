// The main window's app: the boot states of the sign-in state routed to their screens, then the
// signed-in shell with its tab, the pending chat question and the lock. The screens themselves
// come from the slot table; this file decides only which one shows and what it is handed.
import {
  Suspense,
  useCallback,
  useEffect,
  useState,
  type ComponentType,
  type ReactNode,
} from "react";
import { syncTrayIcon, useTitlebarTheme } from "../desktop";
import { listen, readSession, removeSession, writeSession } from "../platform";
import { AskHost } from "../shell/asks";
import { hasMeshBase, useAuth, type UseAuth } from "../shell/client";
import {
  roleTabs,
  TITLE_BAR_HEIGHT,
  V3TitleBar,
  workspaceRoleOf,
  type TabId,
} from "../shell/frame";
import { useFocusKeeper } from "../shell/focus";
import { NotificationProvider } from "../shell/notifications";
import { useDarkMode, useThemePreset } from "../shell/theme";
import { SpeechQueueKeeper } from "../voice";
import { isV3Design } from "./design";
import { APP_SLOTS, type AppSlots, type TabPagePropsById } from "./slots";
import { guardTab, isTabId, tabOfIslandPath } from "./tabs";
import { v3DesktopPanel, V3PageContextProvider, v3ShellPages } from "./v3Pages";

// Signed out, the v3 title bar has nothing to report; the frame reads the space's names itself.
const NO_NOTICES: readonly never[] = [];
const ignoreWorkspace = () => undefined;

/** Session storage: "1" once the user asked for the login page instead of the kiosk. */
export const FORCE_LOGIN_KEY = "_force_login";
/** The signed-in tab, so a page that loads again (its web process lost) opens where it was. */
export const SHOWN_TAB_KEY = "main_tab";

function Ring() {
  return (
    <div
      role="status"
      aria-label="Cargando"
      className="h-10 w-10 animate-spin rounded-full border-4 border-t-transparent"
      style={{ borderColor: "var(--accent)", borderTopColor: "transparent" }}
    />
  );
}

function LoadingRing({ dark }: { dark: boolean }) {
  return (
    <div
      className="fixed inset-0 flex items-center justify-center"
      style={{ background: dark ? "#09090b" : "#fafafa" }}
    >
      <Ring />
    </div>
  );
}

/** Selects the tab named by the other windows' "island:open"; nothing outside the host. */
function useIslandOpen(select: (tab: TabId) => void): void {
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    listen("island:open", ({ payload }) => {
      const tab = tabOfIslandPath(payload);
      if (tab) select(tab);
    }).then(
      (unsubscribe) => (gone ? unsubscribe() : (stop = unsubscribe)),
      () => {
        // A plain browser has no other windows to open a tab from.
      },
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [select]);
}

export function AppRoot({ slots = APP_SLOTS }: { slots?: AppSlots }) {
  const v3 = isV3Design();
  const { dark, toggleDark } = useDarkMode();
  const { theme, themeId, setTheme } = useThemePreset();
  useEffect(() => void syncTrayIcon(theme.preview), [theme]);
  useTitlebarTheme(dark);
  useFocusKeeper();
  const auth = useAuth();

  const [forceLogin, setForceLogin] = useState(() => readSession(FORCE_LOGIN_KEY) === "1");
  const askLogin = useCallback(() => {
    writeSession(FORCE_LOGIN_KEY, "1");
    setForceLogin(true);
  }, []);
  const backToKiosk = useCallback(() => {
    removeSession(FORCE_LOGIN_KEY);
    setForceLogin(false);
  }, []);
  useEffect(() => {
    if (auth.isAuthenticated) backToKiosk();
  }, [auth.isAuthenticated, backToKiosk]);

  let screen: ReactNode;
  if (auth.isLoading) {
    screen = <LoadingRing dark={dark} />;
  } else if (auth.connectionError) {
    const onRetry = (silent = false) => void auth.checkSystemStatus(0, silent);
    if (v3) {
      screen = (
        <slots.ConnectionScreen
          mode={hasMeshBase() ? "sin-caja" : "nueva"}
          onRetry={onRetry}
          dark={dark}
        />
      );
    } else if (hasMeshBase()) {
      screen = <slots.ServerUnreachableScreen onRetry={onRetry} dark={dark} />;
    } else {
      screen = <slots.ConnectBoxScreen onRetry={onRetry} dark={dark} />;
    }
  } else if (!auth.systemInitialized) {
    screen = (
      <slots.FirstRunRitual useCaseMode={auth.onboardingUseCaseMode} onComplete={auth.register} />
    );
  } else if (auth.isAuthenticated && auth.iotSetupPending) {
    screen = <slots.IotSetupWizard onComplete={auth.markIoTSetupComplete} voiceId={auth.voiceId} />;
  } else if (auth.isAuthenticated && auth.businessSetupPending) {
    screen = <slots.BusinessSetupWizard onComplete={auth.markBusinessSetupComplete} />;
  } else if (!auth.isAuthenticated) {
    const kioskAllowed = auth.useCase === "home" || auth.useCase === "personal";
    const kiosk = kioskAllowed && !forceLogin;
    const login = {
      onLoginAdmin: auth.loginAdmin,
      onLoginPin: auth.loginPin,
      onVerify2FA: auth.verify2FA,
    };
    if (v3) {
      screen = (
        <slots.SignedOutV3
          dark={dark}
          kiosko={kiosk}
          agentName={auth.agentName}
          profiles={auth.profiles}
          onLoginRequest={askLogin}
          onBackToKiosk={kioskAllowed ? backToKiosk : undefined}
          titleBar={<V3TitleBar avisos={NO_NOTICES} />}
          titleBarHeight={TITLE_BAR_HEIGHT}
          renderKiosk={({ owner, onLoginRequest }) => (
            <slots.V3KioskPage onLogin={onLoginRequest} onEspacio={ignoreWorkspace} dueno={owner} />
          )}
          {...login}
        />
      );
    } else if (kiosk) {
      screen = (
        <slots.ClassicKioskPage
          onLoginRequest={askLogin}
          dark={dark}
          toggleDark={toggleDark}
          themeId={themeId}
          setTheme={setTheme}
          mounts={{
            KioskActionSocket: slots.KioskActionSocket,
            DesktopConfirmDialog: slots.DesktopConfirmDialog,
            DesktopSettingsPanel: slots.DesktopSettingsPanel,
          }}
        />
      );
    } else {
      screen = (
        <slots.ClassicLoginPage
          profiles={auth.profiles}
          agentName={auth.agentName}
          darkMode={dark}
          {...login}
        />
      );
    }
  } else {
    screen = (
      <SignedInApp
        slots={slots}
        auth={auth}
        v3={v3}
        dark={dark}
        toggleDark={toggleDark}
        onLock={() => {
          backToKiosk();
          void auth.logout();
        }}
      />
    );
  }

  return (
    <>
      <Suspense fallback={<LoadingRing dark={dark} />}>{screen}</Suspense>
      <AskHost v3={v3} />
    </>
  );
}

interface SignedInAppProps {
  slots: AppSlots;
  auth: UseAuth;
  v3: boolean;
  dark: boolean;
  toggleDark(): void;
  onLock(): void;
}

function SignedInApp({ slots, auth, v3, dark, toggleDark, onLock }: SignedInAppProps) {
  const [wantedTab, setWantedTab] = useState<string>(() => readSession(SHOWN_TAB_KEY) ?? "landing");
  const [pendingQuery, setPendingQuery] = useState<string | null>(null);
  const role = workspaceRoleOf(auth.workspace, auth.profile);
  // The guard is applied to whatever was asked for (a tab button, a deeplink, a page's link) and
  // again whenever the role changes, so no route onto a tab skips it.
  const tab = guardTab(wantedTab, role);
  useEffect(() => {
    if (tab !== wantedTab) setWantedTab(tab);
  }, [tab, wantedTab]);
  useIslandOpen(setWantedTab);
  useEffect(() => void writeSession(SHOWN_TAB_KEY, tab), [tab]);
  // Signing out or locking unmounts the app; whoever signs in next starts at home.
  useEffect(() => () => void removeSession(SHOWN_TAB_KEY), []);

  const profileId = auth.profile?.id ?? "";
  // An unknown tab shows the home page, so the shells mark landing for it.
  const shownTab: TabId = isTabId(tab) ? tab : "landing";
  const onTab = useCallback((next: string) => setWantedTab(next), []);
  const closeSettings = useCallback(() => setWantedTab("landing"), []);
  const ask = useCallback((question?: string) => {
    if (question) setPendingQuery(question);
    setWantedTab("chat");
  }, []);
  const queryUsed = useCallback(() => setPendingQuery(null), []);

  // A page that loads on demand keeps the shell around it while it comes.
  const page = (
    <Suspense
      fallback={
        <div className="flex flex-1 items-center justify-center p-10">
          <Ring />
        </div>
      }
    >
      {renderTabPage(slots, tab, profileId, {
        auth,
        dark,
        onTab,
        onStartChat: ask,
        pendingQuery,
        onQueryUsed: queryUsed,
        toggleDark,
        onLock,
        mounts: slots.chatMounts,
        initialSection: "profiles",
        onClose: closeSettings,
        panels: slots.settingsPanels,
      })}
    </Suspense>
  );

  const shell = v3 ? (
    <>
      <slots.IslandFileHandler />
      <V3PageContextProvider
        auth={auth}
        dark={dark}
        closeSettings={closeSettings}
        chatMounts={slots.v3ChatMounts}
        settingsSections={slots.v3SettingsSections}
      >
        <slots.V3Shell
          dark={dark}
          toggleDark={toggleDark}
          tab={shownTab}
          onTab={onTab}
          nombre={auth.profile?.name ?? ""}
          agente={auth.agentName}
          permitidas={roleTabs[role]}
          onBloquear={onLock}
          onCerrarSesion={() => void auth.logout()}
          auth={auth}
          consulta={pendingQuery}
          onConsultaHecha={queryUsed}
          onPregunta={ask}
          paginas={v3ShellPages(slots.v3Pages)}
          PanelEscritorio={v3DesktopPanel(slots.DesktopSection)}
          encima={
            <Suspense fallback={null}>
              <slots.ConfirmCard />
            </Suspense>
          }
        >
          {page}
        </slots.V3Shell>
      </V3PageContextProvider>
    </>
  ) : (
    <slots.ClassicShell
      activeTab={shownTab}
      onTabChange={onTab}
      dark={dark}
      toggleDark={toggleDark}
      profile={auth.profile}
      auth={auth}
      onLock={onLock}
      personaType={auth.workspace?.persona_type || "personal"}
      workspaceRole={role}
    >
      {page}
    </slots.ClassicShell>
  );

  return (
    <NotificationProvider
      profileId={auth.profile?.id ?? null}
      onActionCommand={slots.onActionCommand}
    >
      <SpeechQueueKeeper />
      <slots.AlarmOverlay />
      <slots.VoiceProvider>{shell}</slots.VoiceProvider>
      <slots.CloudSearchPalette />
      {!v3 && (
        <Suspense fallback={null}>
          <slots.DesktopSettingsPanel />
          <slots.DesktopConfirmDialog />
        </Suspense>
      )}
    </NotificationProvider>
  );
}

type AllPageProps = TabPagePropsById["landing"] &
  TabPagePropsById["chat"] &
  TabPagePropsById["settings"];

/** The tab's page; an unknown tab shows the home screen, and chat starts afresh per profile. */
function renderTabPage(slots: AppSlots, tab: string, profileId: string, props: AllPageProps) {
  if (tab === "chat") return <slots.pages.chat key={profileId} {...props} />;
  const Page = slots.pages[isTabId(tab) ? tab : "landing"] as ComponentType<AllPageProps>;
  return <Page {...props} />;
}
