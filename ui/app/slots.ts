// The slot table, the app's one table of screens: every screen, provider and start-up hook that
// the app shell places but another area builds. The shell names only the slot and the props it
// hands over; an area that lands puts its own component in its one entry (usually a `lazy` import
// of its index.ts), so the shell and the other entries stay as they are. Which tabs exist, their labels and who sees them is the shells'
// tab table (ui/shell/frame/tabs.ts); the pieces a shell always shows beside its tabs (the nightly
// processing's overlay and pill, the silent-mode button) the shell imports itself.
import { createElement, lazy, Suspense, type ComponentType, type ReactNode } from "react";
import type { ClassicChatMounts, V3ChatMounts } from "../chat";
import type { UseAuth } from "../shell/client";
import {
  useOwnTitleBar,
  type ClassicShellProps,
  type TabId,
  type V3ShellProps,
} from "../shell/frame";
import type { ClassicLoginPageProps, SignedOutV3Props } from "../shell/login";
import type { ClassicKioskPageProps } from "../shell/front";
import type { V3HomePageProps } from "../shell/home/v3";
import {
  armDictationToggle,
  ChatVoiceConversation,
  ChatVoiceNote,
  useVoice,
  VoiceBusyProvider,
  VoiceProvider,
} from "../voice";
import type { NotificationMessage } from "../shell/notifications";
import {
  DESKTOP_STAGE,
  DropUploadOverlay,
  handleActionCommand,
  initDesktopAgent,
  initMainVisibilitySync,
  initStageHost,
  IslandFileHandler as IslandFileAnswer,
  KioskActionSocket,
  uploadBlob,
  uploadLocalFile,
} from "../desktop";
import type { DesktopSettingsPanelProps } from "../desktop/screens";
import type { ClassicSettingsPanels, V3SettingsSections } from "../settings";
import type { ClassicIntegrationsMounts, V3IntegrationsMounts } from "../integrations";
import type { V3ConnectionTabMount } from "../integrations";
import type { AgentTabProps, ClassicAgentsMounts } from "../agents";
import type { V3AgentsMounts } from "../agents";
import { TaskAuthProvider } from "../organiser/workspace/taskAuth";
import {
  FirstRunRitual,
  installCloudRequestCounter,
  IotSetupWizard,
  loadRitualSteps,
} from "../onboarding";
import { isV3Design } from "./design";

export type {
  ClassicKioskPageProps,
  ClassicLoginPageProps,
  ClassicShellProps,
  DesktopSettingsPanelProps,
  SignedOutV3Props,
  V3HomePageProps,
  V3ShellProps,
};

// The areas that have landed load on demand through their entries, as the tab pages do.
const loginPage = <K extends "ClassicLoginPage" | "SignedOutV3">(name: K) =>
  lazy(() => import("../shell/login").then((area) => ({ default: area[name] })));
const chatPage = lazy(() => import("../chat").then((area) => ({ default: area.ClassicChatPage })));
const v3ChatPage = lazy(() => import("../chat").then((area) => ({ default: area.V3ChatPage })));
const connectionScreen = <
  K extends
    | "ConnectionScreen"
    | "ServerUnreachableScreen"
    | "ConnectBoxScreen"
    | "ConnectionPanel"
    | "BoxSection",
>(
  name: K,
) => lazy(() => import("../desktop").then((area) => ({ default: area[name] })));
const v3HomePage = lazy(() =>
  import("../shell/home/v3").then((area) => ({ default: area.V3HomePage })),
);
const classicKioskPage = lazy(() =>
  import("../shell/front").then((area) => ({ default: area.ClassicKioskPage })),
);
const homePage = lazy(() =>
  import("../shell/home").then((area) => ({ default: area.ClassicHomePage })),
);
// The dashboard's question goes to chat as the landing's does.
const dashboardPage = lazy(() =>
  import("../shell/home").then(({ ClassicDashboard }) => ({
    default: (props: HomePageProps) =>
      createElement(ClassicDashboard, { onSearch: props.onStartChat, dark: props.dark }),
  })),
);
const v3KioskPage = lazy(() =>
  import("../shell/front").then((area) => ({ default: area.V3KioskPage })),
);
const organiserPage = <K extends "CalendarPage" | "V3CalendarPage" | "ItemsPage" | "V3ItemsPage">(
  name: K,
) => lazy(() => import("../organiser").then((area) => ({ default: area[name] })));
// The alarms, pending items and the task and briefing panels take none of the page's props.
const plannerPart = <
  K extends "AlarmsPage" | "AlarmOverlay" | "PendingsPage" | "V3PendingsPage" | "BriefingPanel",
>(
  name: K,
) =>
  lazy(() =>
    import("../organiser").then((area) => ({
      default: () => createElement(area[name] as ComponentType),
    })),
  );
// The workspace's places in the chat pages and the settings' task and briefing panels.
const workspacePart = <
  K extends
    "ChatSettingsDialog" | "ChatNotificationsPanel" | "V3NotificationsFeed" | "TasksSettingsPanel",
>(
  name: K,
) => lazy(() => import("../organiser").then((area) => ({ default: area[name] })));
// A place inside a page waits for its code on its own, so the page never gives way to the ring.
const onItsOwn =
  <P extends object>(Part: ComponentType<P>) =>
  (props: P) =>
    createElement(Suspense, { fallback: null }, createElement(Part, props));
// The classic chat's "Ajustes" works for the signed-in profile, which the page does not hand on.
const ClassicChatWithTasks = (props: ChatPageProps) =>
  createElement(TaskAuthProvider, { auth: props.auth }, createElement(chatPage, props));
// The ringing card waits for its code on its own, as the palette does.
const LazyAlarmOverlay = plannerPart("AlarmOverlay");
const AlarmOverlay = () =>
  createElement(Suspense, { fallback: null }, createElement(LazyAlarmOverlay));
const settingsPage = <K extends "ClassicSettingsPage" | "V3SettingsPage">(name: K) =>
  lazy(() => import("../settings").then((area) => ({ default: area[name] })));
// The settings' own panels of this area, each loading with the settings' code.
const settingsPart = <
  K extends
    | "UpdatesPanel"
    | "V3UpdatesSection"
    | "MetricsPage"
    | "PersonalityPanel"
    | "V3PersonalitySection"
    | "AppearancePanel"
    | "V3AppearanceSection"
    | "NotificationsPanel"
    | "V3NotificationsSection"
    | "V3BriefingSection"
    | "LearnedPanel"
    | "V3LearnedSection",
>(
  name: K,
) => lazy(() => import("../settings").then((area) => ({ default: area[name] })));
// The keys panel and a business's roles, loading with the settings' code.
const accessPanel = <K extends "ApiKeysPanel" | "BusinessRolesPanel">(name: K) =>
  lazy(() => import("../settings").then((area) => ({ default: area[name] })));
// The voice settings load with the settings, apart from the voice engine the main window holds.
const voiceSettings = <K extends "VoicePanel" | "V3VoiceSection">(name: K) =>
  lazy(() => import("../voice/settings").then((area) => ({ default: area[name] })));
const filesPage = lazy(() => import("../files").then((area) => ({ default: area.FilesPage })));
const filesArea = <
  K extends
    | "ClassicMyFilesPage"
    | "V3MyFilesPage"
    | "CloudSearchPalette"
    | "V3MemoryPage"
    | "ClassicMemoryPage"
    | "CloudInboxPanel"
    | "CloudUsagePanel"
    | "CloudDestinationsPanel"
    | "CloudActivityPanel"
    | "V3InboxSection"
    | "V3DestinationsSection"
    | "V3ActivitySection",
>(
  name: K,
) => lazy(() => import("../files").then((area) => ({ default: area[name] })));
// The palette sits beside every screen, so it waits for its code on its own instead of holding
// the whole app behind the loading ring.
const LazyCloudSearchPalette = filesArea("CloudSearchPalette");
const CloudSearchPalette = () =>
  createElement(Suspense, { fallback: null }, createElement(LazyCloudSearchPalette));
// The integrations pages get the places the WhatsApp and API areas fill; each shows a named note
// until its area lands.
// The WhatsApp section and tab load with the integrations' code.
const whatsappPart = <K extends "ClassicWhatsAppSection" | "V3WhatsAppTab">(name: K) =>
  lazy(() => import("../integrations").then((area) => ({ default: area[name] })));
const whatsappPage = <K extends "WhatsAppSignalsPage" | "V3WhatsAppSignalsPage">(name: K) =>
  lazy(() =>
    import("../integrations").then((area) => ({
      default: (props: PageProps) =>
        createElement(area[name] as ComponentType<{ onTab: PageProps["onTab"] }>, {
          onTab: props.onTab,
        }),
    })),
  );
// The business set-up and "Mi Negocio" load with the integrations' code.
const businessSetupWizard = lazy(() =>
  import("../integrations").then(({ BusinessSetupWizard }) => ({
    default: (props: BusinessSetupWizardProps) =>
      createElement(BusinessSetupWizard, { onComplete: props.onComplete }),
  })),
);
const businessPage = lazy(() =>
  import("../integrations").then(({ BusinessPage }) => ({
    default: (props: PageProps) => createElement(BusinessPage, { dark: props.dark }),
  })),
);
// "Mi Hogar" loads with the integrations' code.
const smartHomePage = lazy(() =>
  import("../integrations").then(({ SmartHomePage }) => ({
    default: (props: PageProps) => createElement(SmartHomePage, { dark: props.dark }),
  })),
);
// The first run loads with its learning and smart-home steps; each ritual keeps a set of its own,
// since the web site's reading outlives its step.
const firstRunRitual = lazy(() =>
  loadRitualSteps().then(({ useRitualSteps }) => ({
    default: function RitualWithSteps(props: FirstRunRitualProps) {
      return createElement(FirstRunRitual, { ...props, steps: useRitualSteps() });
    },
  })),
);
const INTEGRATIONS_MOUNTS: ClassicIntegrationsMounts = {
  WhatsAppSection: onItsOwn(whatsappPart("ClassicWhatsAppSection")),
};
// The box's own API tab loads with the integrations' code; its summary asks the box itself.
const v3ApiTab: V3ConnectionTabMount = {
  Tab: onItsOwn(lazy(() => import("../integrations").then((area) => ({ default: area.V3ApiTab })))),
  summary: () => import("../integrations").then((area) => area.apiTabSummary()),
};
const V3_INTEGRATIONS_MOUNTS: V3IntegrationsMounts = {
  wa: {
    Tab: onItsOwn(whatsappPart("V3WhatsAppTab")),
    summary: () =>
      import("../integrations").then(async ({ readWaNumbers, waSummary }) =>
        waSummary(await readWaNumbers()),
      ),
  },
  api: v3ApiTab,
};
const integrationsPage = lazy(() =>
  import("../integrations").then(({ IntegrationsPage }) => ({
    default: (props: PageProps) =>
      createElement(IntegrationsPage, { dark: props.dark, mounts: INTEGRATIONS_MOUNTS }),
  })),
);
const v3IntegrationsPage = lazy(() =>
  import("../integrations").then(({ V3IntegrationsPage }) => ({
    default: (props: PageProps) =>
      createElement(V3IntegrationsPage, { auth: props.auth, mounts: V3_INTEGRATIONS_MOUNTS }),
  })),
);
// The classic agents tab's publication tabs load with the agents' code; "API" reads the agents
// again after a webhook changed the agent's trigger.
const ClassicPublish = lazy(() =>
  import("../agents").then(({ ClassicPublishTab }) => ({
    default: ({ agent }: AgentTabProps) => createElement(ClassicPublishTab, { agent }),
  })),
);
const ClassicApi = lazy(() =>
  import("../agents").then(({ ClassicApiTab }) => ({
    default: ({ agent, onReload }: AgentTabProps) =>
      createElement(ClassicApiTab, { agentId: agent.id, onTriggerChanged: onReload }),
  })),
);
const ClassicConnectors = lazy(() =>
  import("../agents").then(({ ClassicConnectorsTab }) => ({
    default: () => createElement(ClassicConnectorsTab, {}),
  })),
);
const CLASSIC_AGENTS_MOUNTS: ClassicAgentsMounts = {
  PublishTab: onItsOwn(ClassicPublish),
  ApiTab: onItsOwn(ClassicApi),
  ConnectorsTab: onItsOwn(ClassicConnectors),
};
const classicAgentsPage = lazy(() =>
  import("../agents").then(({ ClassicAgentsTab }) => ({
    default: (props: PageProps) =>
      createElement(ClassicAgentsTab, { dark: props.dark, mounts: CLASSIC_AGENTS_MOUNTS }),
  })),
);
// The v3 agents page's publication tabs load with the agents' code; "Publicar y API" sends the
// user to the integrations for the box's API keys through the page's own tab switch.
const v3AgentsPage = lazy(() =>
  import("../agents").then(({ AgentsPage, V3ConnectorsTab, V3KeysTab, V3PublishTab }) => {
    const moveTo: { onTab: PageProps["onTab"] | null } = { onTab: null };
    const mounts: V3AgentsMounts = {
      publicar: ({ agent, avisa, onSaved }) =>
        createElement(V3PublishTab, {
          agent,
          avisa: (text: string) => avisa(text),
          onAgentChanged: onSaved,
          onOpenApiKeys: () => moveTo.onTab?.("integrations"),
        }),
      conectores: ({ avisa, features }) =>
        createElement(V3ConnectorsTab, { avisa: (text: string) => avisa(text), features }),
      llaves: ({ avisa, features }) =>
        createElement(V3KeysTab, { avisa: (text: string) => avisa(text), features }),
    };
    return {
      default: (props: PageProps) => {
        moveTo.onTab = props.onTab;
        return createElement(AgentsPage, { auth: props.auth, mounts });
      },
    };
  }),
);
// The agents' list is the heaviest tab to open, so its code is fetched once the signed-in frame is
// up and the page has a moment with nothing to do; only the code: the box is asked nothing before
// the tab opens. Where the web view cannot tell an idle moment, the tab loads its code when opened.
const warmAgentsCode = (name: "ClassicShell" | "V3Shell") => {
  if (typeof window === "undefined" || typeof window.requestIdleCallback !== "function") return;
  window.requestIdleCallback(
    () =>
      void import("../agents")
        .then((area) => (name === "ClassicShell" ? area.loadClassicAgentsTab() : undefined))
        .catch(() => undefined),
    { timeout: 5_000 },
  );
};
const shell = <K extends "ClassicShell" | "V3Shell">(name: K) =>
  lazy(() =>
    import("../shell/frame").then((area) => {
      warmAgentsCode(name);
      return { default: area[name] };
    }),
  );
const desktopScreen = <
  K extends
    "DesktopSettingsPanel" | "DesktopConfirmDialog" | "MainDesktopSection" | "MainConfirmCard",
>(
  name: K,
) => lazy(() => import("../desktop/screens").then((area) => ({ default: area[name] })));

// The island window loads only its own page's code: the v3 island or the classic one, by design.
const islandPage = lazy(() =>
  import("../desktop/island").then((area) => ({
    default: isV3Design() ? area.IslaPage : area.IslandPage,
  })),
);

// The stage window loads only its viewer, apart from the main window's stage host.
const stagePage = lazy(() =>
  import("../desktop/stage/Stage").then((viewer) => ({
    default: () => createElement(viewer.Stage),
  })),
);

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
  /** The classic page's panels of the other areas, by section id. */
  panels?: ClassicSettingsPanels;
  /** The v3 page's sections of the other areas, by section id. */
  v3Sections?: V3SettingsSections;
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
  /** The box's action commands from the signed-in notifications socket. */
  onActionCommand(message: NotificationMessage): void;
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
  /** Classic only: the desktop settings button and its dialog; the kiosk adds its theme controls. */
  DesktopSettingsPanel: ComponentType<DesktopSettingsPanelProps>;
  /** Classic only: the desktop agent's confirmation dialog. */
  DesktopConfirmDialog: ComponentType;
  /** Both kiosk pages, inside the host: the kiosk channel's socket for the box's desktop actions. */
  KioskActionSocket: ComponentType;
  /** v3 only: the desktop settings inside the shell's dialog "Esta computadora". */
  DesktopSection: ComponentType;
  /** v3 only: the desktop agent's confirmation card, over the pages. */
  ConfirmCard: ComponentType;

  /** What the classic chat page places for other areas; each entry empty until its area lands. */
  chatMounts: ClassicChatMounts;
  /** What the v3 chat page places for other areas (files: uploads; organiser: notifications). */
  v3ChatMounts: V3ChatMounts;
  /** The classic settings' panels that other areas build, by section id. */
  settingsPanels: ClassicSettingsPanels;
  /** The v3 settings' sections that other areas build, by section id. */
  v3SettingsSections: V3SettingsSections;

  // One page per tab.
  pages: TabPages;
  v3Pages: V3TabPages;
}

// Files dropped on the v3 island go to the engine of the voice provider around it.
const IslandFileHandler = () => createElement(IslandFileAnswer, { voice: useVoice() });

// The v3 section "Tu caja" takes none of the settings page's props.
const boxSectionInner = connectionScreen("BoxSection");
const boxSection = () => createElement(boxSectionInner);

// The desktop settings show in the classic dialog, the v3 shell's "Esta computadora" and the v3
// settings' "desktop" section alike.
const desktopSection = desktopScreen("MainDesktopSection");

// The voice engine asks the stage about every phrase and puts the files of its answers on it.
const StageVoiceProvider = ({ children }: Children) =>
  createElement(VoiceProvider, { stage: DESKTOP_STAGE }, children);

export const APP_SLOTS: AppSlots = {
  installCloudRequestCounter: () => installCloudRequestCounter(),
  IslandRoute: islandPage,
  StageRoute: stagePage,
  // The dictation arms its listener of "desktop:dictation-toggle" after the desktop bridges.
  initDesktopAgent: () => initDesktopAgent({ armDictationToggle: () => armDictationToggle() }),
  onActionCommand: (message) => void handleActionCommand(message),
  initMainVisibilitySync,
  initStageHost,

  VoiceBusyProvider,
  useOwnTitleBar,

  ConnectionScreen: connectionScreen("ConnectionScreen"),
  ServerUnreachableScreen: connectionScreen("ServerUnreachableScreen"),
  ConnectBoxScreen: connectionScreen("ConnectBoxScreen"),
  FirstRunRitual: firstRunRitual,
  // The set-up after sign-in loads on its own, as the ritual does.
  IotSetupWizard,
  BusinessSetupWizard: businessSetupWizard,
  ClassicLoginPage: loginPage("ClassicLoginPage"),
  SignedOutV3: loginPage("SignedOutV3"),
  ClassicKioskPage: classicKioskPage,
  V3KioskPage: v3KioskPage,

  AlarmOverlay,
  VoiceProvider: StageVoiceProvider,
  IslandFileHandler,
  ClassicShell: shell("ClassicShell"),
  V3Shell: shell("V3Shell"),
  CloudSearchPalette,
  DesktopSettingsPanel: desktopScreen("DesktopSettingsPanel"),
  DesktopConfirmDialog: desktopScreen("DesktopConfirmDialog"),
  KioskActionSocket,
  DesktopSection: desktopSection,
  ConfirmCard: desktopScreen("MainConfirmCard"),

  // The voice area is in the main window's code already (its provider), so its buttons need no
  // loading of their own.
  chatMounts: {
    VoiceNoteButton: ChatVoiceNote,
    VoiceConversationButton: ChatVoiceConversation,
    DropUploadOverlay,
    SettingsDialog: onItsOwn(workspacePart("ChatSettingsDialog")),
    NotificationsPanel: onItsOwn(workspacePart("ChatNotificationsPanel")),
  },
  v3ChatMounts: {
    uploads: { uploadLocalFile, uploadBlob },
    NotificationsFeed: onItsOwn(workspacePart("V3NotificationsFeed")),
  },
  settingsPanels: {
    business_roles: accessPanel("BusinessRolesPanel"),
    tasks: onItsOwn(workspacePart("TasksSettingsPanel")),
    briefing: onItsOwn(plannerPart("BriefingPanel")),
    notifications: settingsPart("NotificationsPanel"),
    personality: settingsPart("PersonalityPanel"),
    voice: voiceSettings("VoicePanel"),
    learned: settingsPart("LearnedPanel"),
    cloud_inbox: filesArea("CloudInboxPanel"),
    cloud_usage: filesArea("CloudUsagePanel"),
    cloud_destinations: filesArea("CloudDestinationsPanel"),
    cloud_activity: filesArea("CloudActivityPanel"),
    appearance: settingsPart("AppearancePanel"),
    connection: connectionScreen("ConnectionPanel"),
    api: accessPanel("ApiKeysPanel"),
    updates: settingsPart("UpdatesPanel"),
  },
  v3SettingsSections: {
    personality: settingsPart("V3PersonalitySection"),
    voice: voiceSettings("V3VoiceSection"),
    brief: settingsPart("V3BriefingSection"),
    notif: settingsPart("V3NotificationsSection"),
    look: settingsPart("V3AppearanceSection"),
    desktop: desktopSection,
    box: boxSection,
    inbox: filesArea("V3InboxSection"),
    dest: filesArea("V3DestinationsSection"),
    activity: filesArea("V3ActivitySection"),
    learned: settingsPart("V3LearnedSection"),
    updates: settingsPart("V3UpdatesSection"),
  },

  pages: {
    landing: homePage,
    chat: ClassicChatWithTasks,
    calendar: organiserPage("CalendarPage"),
    items: organiserPage("ItemsPage"),
    dashboard: dashboardPage,
    myfiles: filesArea("ClassicMyFilesPage"),
    files: filesPage,
    memory: filesArea("ClassicMemoryPage"),
    integrations: integrationsPage,
    "whatsapp-signals": whatsappPage("WhatsAppSignalsPage"),
    pendings: plannerPart("PendingsPage"),
    smarthome: smartHomePage,
    business: businessPage,
    agents: classicAgentsPage,
    alarms: plannerPart("AlarmsPage"),
    settings: settingsPage("ClassicSettingsPage"),
  },
  v3Pages: {
    landing: v3HomePage,
    chat: v3ChatPage,
    calendar: organiserPage("V3CalendarPage"),
    items: organiserPage("V3ItemsPage"),
    memory: filesArea("V3MemoryPage"),
    myfiles: filesArea("V3MyFilesPage"),
    "whatsapp-signals": whatsappPage("V3WhatsAppSignalsPage"),
    pendings: plannerPart("V3PendingsPage"),
    integrations: v3IntegrationsPage,
    agents: v3AgentsPage,
    dashboard: settingsPart("MetricsPage"),
    settings: settingsPage("V3SettingsPage"),
  },
};
