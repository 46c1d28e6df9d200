// The slot table, the app's one table of screens: every screen, provider and start-up hook that
// the app shell places but another area builds. The shell names only the slot and the props it
// hands over; an area that lands puts its own component in its one entry (usually a `lazy` import
// of its index.ts), so the shell and the other entries stay as they are. Until then each entry is
// a placeholder that names itself. Which tabs exist, their labels and who sees them is the shells'
// tab table (ui/shell/frame/tabs.ts); the pieces a shell always shows beside its tabs (the nightly
// processing's overlay and pill, the silent-mode button) the shell imports itself.
import { lazy, type ComponentType, type ReactNode } from "react";
import type { ClassicChatMounts, V3ChatMounts } from "../chat";
import type { UseAuth } from "../shell/client";
import {
  useOwnTitleBar,
  type ClassicShellProps,
  type TabId,
  type V3ShellProps,
} from "../shell/frame";
import type { ClassicLoginPageProps, SignedOutV3Props } from "../shell/login";
import { VoiceBusyProvider } from "../voice";
import type { NceStatus } from "../shell/notifications";
import type { SilentMode } from "../voice";
import {
  EmptyRoute,
  IslandRoutePlaceholder,
  placeholder,
  ClassicKioskPlaceholder,
  placeholderConnection,
  V3KioskPlaceholder,
  startDesktopBridges,
} from "./placeholders";

export type { ClassicLoginPageProps, ClassicShellProps, SignedOutV3Props, V3ShellProps };

// The areas that have landed load on demand through their entries, as the tab pages do.
const loginPage = <K extends "ClassicLoginPage" | "SignedOutV3">(name: K) =>
  lazy(() => import("../shell/login").then((area) => ({ default: area[name] })));
const chatPage = lazy(() => import("../chat").then((area) => ({ default: area.ClassicChatPage })));
const v3ChatPage = lazy(() => import("../chat").then((area) => ({ default: area.V3ChatPage })));
const shell = <K extends "ClassicShell" | "V3Shell">(name: K) =>
  lazy(() => import("../shell/frame").then((area) => ({ default: area[name] })));

type Children = { children: ReactNode };

// ---- boot screens ------------------------------------------------------------------------------

/** The classic connection screens: shown while the box cannot be reached. */
export interface ConnectionScreenProps {
  /** Checks the box again (attempt 0); `silent` keeps the screen up instead of the loading ring. */
  onRetry(silent?: boolean): void;
  dark: boolean;
}

/** The v3 connection screen: "sin-caja" when a mesh address is stored (reconnect), else "nueva". */
export interface V3ConnectionScreenProps extends ConnectionScreenProps {
  mode: "sin-caja" | "nueva";
}

export interface FirstRunRitualProps {
  /** The box's `onboarding_use_case_mode`: which use cases the ritual offers ("all" by default). */
  useCaseMode: string;
  /** Registers the box with the ritual's body; awaited once per attempt, throws its error text. */
  onComplete(body: Record<string, unknown>): Promise<unknown>;
}

export interface IotSetupWizardProps {
  /** Ends the wizard, finished or skipped: the app goes on to the signed-in shell. */
  onComplete(): void;
  /** The account's voice for the wizard's spoken lines. */
  voiceId: string;
}

export interface BusinessSetupWizardProps {
  /** Ends the set-up, finished or skipped. */
  onComplete(): void;
}

/** The sign-in operations the login pages drive; each throws the box's text on a refusal. */
export type LoginOperations = {
  onLoginAdmin: UseAuth["loginAdmin"];
  onLoginPin: UseAuth["loginPin"];
  onVerify2FA: UseAuth["verify2FA"];
};

/** The kiosk workspace that the v3 kiosk page hands up once its session opened. */
export interface KioskWorkspace {
  name?: string;
  agent_name?: string;
  [key: string]: unknown;
}

export interface V3KioskPageProps {
  /** Asks for the login page. */
  onLogin(): void;
  /** Gives the kiosk session's workspace to the signed-out frame (owner and assistant names). */
  onEspacio(workspace: KioskWorkspace): void;
  /** The space's owner, as the signed-out frame shows it. */
  dueno: string;
}

export interface ClassicKioskPageProps {
  /** Asks for the login page: the choice is kept for this window's session. */
  onLoginRequest(): void;
  dark: boolean;
  toggleDark(): void;
  /** The classic colour preset, which the kiosk page lets the user change. */
  themeId: string;
  setTheme(id: string): void;
}

// ---- signed-in shells and tab pages -------------------------------------------------------------

/** What every tab page gets. */
export interface PageProps {
  auth: UseAuth;
  dark: boolean;
  /** Moves the app to another tab; the role still decides whether it stays there. */
  onTab(tab: TabId): void;
}

export interface HomePageProps extends PageProps {
  /** Opens chat; with a question, the chat page puts it into its input (the home's and the dashboard's asks). */
  onStartChat(question?: string): void;
}

export interface ChatPageProps extends PageProps {
  /** A question for the chat page to put into its input, or null. */
  pendingQuery: string | null;
  /** Called once the page has taken the pending question. */
  onQueryUsed(): void;
  /** The classic page's dark-mode switch. */
  toggleDark?: () => void;
  /** Locks the session (back to the kiosk where there is one); without it the page signs out. */
  onLock?: () => void;
  /** The classic page's places for the voice buttons, the drop overlay and the header's panels. */
  mounts?: ClassicChatMounts;
  /** The v3 page's places for the uploads to the user's cloud and the notifications feed. */
  v3Mounts?: V3ChatMounts;
}

export interface SettingsPageProps extends PageProps {
  /** The section the page opens on ("profiles" from the shell). */
  initialSection: string;
  /** Closing the settings returns to landing. */
  onClose(): void;
}

/** The props of each tab's page. */
export interface TabPagePropsById {
  landing: HomePageProps;
  chat: ChatPageProps;
  calendar: PageProps;
  items: PageProps;
  dashboard: HomePageProps;
  myfiles: PageProps;
  files: PageProps;
  memory: PageProps;
  integrations: PageProps;
  "whatsapp-signals": PageProps;
  pendings: PageProps;
  smarthome: PageProps;
  business: PageProps;
  agents: PageProps;
  alarms: PageProps;
  settings: SettingsPageProps;
}

/** One page per tab: the classic design's, also shown by the v3 shell where it has none. */
export type TabPages = { [T in TabId]: ComponentType<TabPagePropsById[T]> };

export interface V3HomePageProps {
  nombre: string;
  agente: string;
  nce: NceStatus;
  silencio: SilentMode;
  /** Opens chat; with a question, the chat page puts it into its input. */
  onChat(question?: string): void;
}

/** The tabs the v3 design has its own page for; the v3 shell keys each by the profile id. */
export type V3PageTab =
  | "chat"
  | "calendar"
  | "items"
  | "memory"
  | "myfiles"
  | "whatsapp-signals"
  | "pendings"
  | "integrations"
  | "agents"
  | "dashboard"
  | "settings";

export type V3TabPages = { landing: ComponentType<V3HomePageProps> } & {
  [T in V3PageTab]: ComponentType<TabPagePropsById[T]>;
};

// ---- the table --------------------------------------------------------------------------------

export interface AppSlots {
  // Start-up, before the first render and per window.
  /** Wraps the page's fetch to count requests to the cloud; installed first on every load. */
  installCloudRequestCounter(): void;
  /** The island window's page (the v3 or the classic island by the design). */
  IslandRoute: ComponentType;
  /** The stage window's page. */
  StageRoute: ComponentType;
  /** Started once in the main window, inside the host and in a plain browser. */
  initDesktopAgent(): void;
  /** Started once in the main window inside the host. */
  initMainVisibilitySync(): void;
  /** Started once in the main window inside the host. */
  initStageHost(): void;

  // Providers around the main window's app.
  VoiceBusyProvider: ComponentType<Children>;
  /** Called while the v3 design is mounted (the window's own decorations come off meanwhile). */
  useOwnTitleBar(): void;

  // Boot screens.
  ConnectionScreen: ComponentType<V3ConnectionScreenProps>;
  ServerUnreachableScreen: ComponentType<ConnectionScreenProps>;
  ConnectBoxScreen: ComponentType<ConnectionScreenProps>;
  FirstRunRitual: ComponentType<FirstRunRitualProps>;
  IotSetupWizard: ComponentType<IotSetupWizardProps>;
  BusinessSetupWizard: ComponentType<BusinessSetupWizardProps>;
  ClassicLoginPage: ComponentType<ClassicLoginPageProps>;
  SignedOutV3: ComponentType<SignedOutV3Props>;
  ClassicKioskPage: ComponentType<ClassicKioskPageProps>;
  V3KioskPage: ComponentType<V3KioskPageProps>;

  // The signed-in app, in this order inside the notifications provider.
  AlarmOverlay: ComponentType;
  VoiceProvider: ComponentType<Children>;
  /** v3 only, inside the voice provider: files dropped on the island. */
  IslandFileHandler: ComponentType;
  ClassicShell: ComponentType<ClassicShellProps>;
  V3Shell: ComponentType<V3ShellProps>;
  /** Opened by Ctrl+K or Cmd+K from any screen; it binds the keys itself. */
  CloudSearchPalette: ComponentType;
  /** Classic only: the desktop settings button and its dialog. */
  DesktopSettingsPanel: ComponentType;
  /** Classic only: the desktop agent's confirmation dialog. */
  DesktopConfirmDialog: ComponentType;
  /** v3 only: the desktop settings inside the shell's dialog "Esta computadora". */
  DesktopSection: ComponentType;

  /** What the classic chat page places for other areas; each entry empty until its area lands. */
  chatMounts: ClassicChatMounts;
  /** What the v3 chat page places for other areas (files: uploads; organiser: notifications). */
  v3ChatMounts: V3ChatMounts;

  // One page per tab.
  pages: TabPages;
  v3Pages: V3TabPages;
}

const page = placeholder;

export const APP_SLOTS: AppSlots = {
  installCloudRequestCounter: () => undefined,
  IslandRoute: IslandRoutePlaceholder,
  StageRoute: EmptyRoute,
  initDesktopAgent: startDesktopBridges,
  initMainVisibilitySync: () => undefined,
  initStageHost: () => undefined,

  VoiceBusyProvider,
  useOwnTitleBar,

  ConnectionScreen: placeholderConnection("ConnectionScreen"),
  ServerUnreachableScreen: placeholderConnection("ServerUnreachableScreen"),
  ConnectBoxScreen: placeholderConnection("ConnectBoxScreen"),
  FirstRunRitual: placeholder("FirstRunRitual"),
  IotSetupWizard: placeholder("IotSetupWizard"),
  BusinessSetupWizard: placeholder("BusinessSetupWizard"),
  ClassicLoginPage: loginPage("ClassicLoginPage"),
  SignedOutV3: loginPage("SignedOutV3"),
  ClassicKioskPage: ClassicKioskPlaceholder,
  V3KioskPage: V3KioskPlaceholder,

  AlarmOverlay: () => null,
  VoiceProvider: ({ children }) => children,
  IslandFileHandler: () => null,
  ClassicShell: shell("ClassicShell"),
  V3Shell: shell("V3Shell"),
  CloudSearchPalette: () => null,
  DesktopSettingsPanel: () => null,
  DesktopConfirmDialog: () => null,
  DesktopSection: placeholder("DesktopSection"),

  chatMounts: {},
  v3ChatMounts: {},

  pages: {
    landing: page("ClassicHomePage"),
    chat: chatPage,
    calendar: page("CalendarPage"),
    items: page("ItemsPage"),
    dashboard: page("ClassicDashboard"),
    myfiles: page("MyFilesPage"),
    files: page("FilesPage"),
    memory: page("MemoryPage"),
    integrations: page("IntegrationsPage"),
    "whatsapp-signals": page("WhatsAppSignalsPage"),
    pendings: page("PendingsPage"),
    smarthome: page("SmartHomePage"),
    business: page("BusinessPage"),
    agents: page("AgentsPage"),
    alarms: page("AlarmsPage"),
    settings: page("SettingsPage"),
  },
  v3Pages: {
    landing: page("V3HomePage"),
    chat: v3ChatPage,
    calendar: page("V3CalendarPage"),
    items: page("V3ItemsPage"),
    memory: page("V3MemoryPage"),
    myfiles: page("V3MyFilesPage"),
    "whatsapp-signals": page("V3WhatsAppSignalsPage"),
    pendings: page("V3PendingsPage"),
    integrations: page("V3IntegrationsPage"),
    agents: page("V3AgentsPage"),
    dashboard: page("V3MetricsPage"),
    settings: page("V3SettingsPage"),
  },
};
