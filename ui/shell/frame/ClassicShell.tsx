import { Lock, LogOut, Menu, Moon, Sun, type LucideIcon } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { useAssistantConfig, type Profile, type UseAuth } from "../client";
import { firstFocusable, useArrivalFocus } from "../dialogs";
import { ProfileSwitchDialog, roleLabel } from "../login";
import { NceOverlay, RemPill, useNceStatus } from "../notifications";
import { BrandOrb } from "../orbs";
import { useVoice } from "../../voice";
import { ClassicVoiceNowBar } from "./ClassicVoiceNowBar";
import { SilentModeButton } from "./SilentModeButton";
import { useIslandAccent } from "./useIslandAccent";
import { visibleClassicTabs, type TabId, type WorkspaceRole } from "./tabs";
import { useNarrowWindow, useNceVoiceSource, useOrbTalk } from "./voiceHooks";
import { confirmText } from "../asks";
import { isDesktopHost } from "../../platform";

export interface ClassicShellProps {
  /** The tab on show. */
  activeTab: TabId;
  /** Selects a tab (also the landing tab from the voice bar, chat from the REM pill). */
  onTabChange(tab: TabId): void;
  dark: boolean;
  toggleDark(): void;
  /** The signed-in profile. */
  profile: Profile | null;
  /** The `useAuth()` object: the profile switch dialog and `logout` use it. */
  auth: UseAuth;
  /** "Bloquear"; without it the lock signs out. */
  onLock?: () => void;
  /** The workspace's persona type ("personal", "home", "business"). */
  personaType: string;
  /** The workspace role the tabs are shown for. */
  workspaceRole: WorkspaceRole;
  /** The active tab's page. */
  children?: ReactNode;
}

const SIDEBAR_WIDTH = 256;

/** The classic design's signed-in frame: a sidebar of tabs beside the active tab's page. */
export function ClassicShell({
  activeTab,
  onTabChange,
  dark,
  toggleDark,
  profile,
  auth,
  onLock,
  personaType,
  workspaceRole,
  children,
}: ClassicShellProps) {
  const { config } = useAssistantConfig();
  const nce = useNceStatus();
  useNceVoiceSource(nce);
  useIslandAccent();
  const voice = useVoice();
  const orb = useOrbTalk(config.name);
  const narrow = useNarrowWindow();
  const [menuOpen, setMenuOpen] = useState(false);
  const [switching, setSwitching] = useState(false);

  const tabs = visibleClassicTabs(personaType, workspaceRole);
  const choose = (tab: TabId) => {
    onTabChange(tab);
    setMenuOpen(false);
  };
  const lock = () => (onLock ? onLock() : void auth.logout());
  const signOut = async () => {
    if (await confirmText("¿Cerrar sesión?", "Cerrar sesión", false)) void auth.logout();
  };
  const name = profile?.name ?? "";
  const letter = (config.name.trim()[0] ?? "A").toUpperCase();
  const showOverlay = nce.isRunning && (activeTab === "chat" || activeTab === "landing");
  const sidebarShown = !narrow || menuOpen;
  // Signed in, the keyboard starts on the tab on show; right after it, a skip link leads past the
  // rest of the sidebar to the page's first control.
  const currentTab = useArrivalFocus<HTMLButtonElement>(sidebarShown);
  const content = useRef<HTMLElement>(null);
  const skipToContent = () => {
    const main = content.current;
    if (!main) return;
    (firstFocusable(main) ?? main).focus();
    setMenuOpen(false);
  };

  const brandOrb = (anchorId: string, size: number) => (
    <BrandOrb
      anchorId={anchorId}
      size={size}
      state={voice.state}
      getAmplitude={voice.getAmplitude}
      fallbackLetter={letter}
      title={orb.title}
      onClick={orb.onClick}
      pulseTrigger={orb.pulse}
    />
  );

  return (
    <div className="relative flex h-screen w-screen overflow-hidden bg-vel-bg text-vel-text-primary">
      {narrow && (
        <header className="fixed inset-x-0 top-0 z-30 flex h-14 items-center gap-3 border-b border-vel-border bg-vel-surface px-4">
          {brandOrb("brand-orb-mobile", 32)}
          <span className="flex-1 truncate font-semibold">{config.name}</span>
          <button
            type="button"
            aria-label="Menu"
            aria-expanded={menuOpen}
            className="rounded-vel-md p-2 hover:bg-vel-surface-hover"
            onClick={() => setMenuOpen((open) => !open)}
          >
            <Menu aria-hidden className="h-5 w-5" />
          </button>
        </header>
      )}
      {narrow && menuOpen && (
        <div
          aria-hidden
          data-testid="sidebar-backdrop"
          className="fixed inset-0 z-[45] bg-black/40"
          onClick={() => setMenuOpen(false)}
        />
      )}
      <aside
        aria-label="Barra lateral"
        aria-hidden={sidebarShown ? undefined : true}
        // Slid away, its controls must leave the Tab order too, not only the reader's view.
        {...(sidebarShown ? {} : { inert: "" })}
        className={`flex flex-none flex-col border-r border-vel-border bg-vel-surface transition-transform ${
          narrow ? "fixed inset-y-0 left-0 z-50" : "relative"
        } ${sidebarShown ? "translate-x-0" : "-translate-x-full"}`}
        style={{ width: SIDEBAR_WIDTH }}
      >
        <div className="flex items-center gap-3 px-5 pb-4 pt-6">
          {brandOrb("brand-orb-sidebar", 40)}
          <div className="min-w-0">
            <p className="truncate font-semibold">{config.name}</p>
            <p className="truncate text-xs capitalize text-vel-text-secondary">{personaType}</p>
          </div>
        </div>
        <nav aria-label="Navegación" className="flex-1 overflow-y-auto px-3">
          <h2 className="px-2 pb-2 text-xs font-medium uppercase tracking-wide text-vel-text-secondary">
            Navegación
          </h2>
          <ul className="space-y-0.5">
            {tabs.map((tab) => (
              <li key={tab.id}>
                <button
                  ref={tab.id === activeTab ? currentTab : undefined}
                  type="button"
                  aria-current={tab.id === activeTab ? "page" : undefined}
                  onClick={() => choose(tab.id)}
                  className={`w-full rounded-vel-md px-3 py-2 text-left text-sm ${
                    tab.id === activeTab
                      ? "bg-accent-light font-medium text-accent-light-fg"
                      : "text-vel-text-secondary hover:bg-vel-surface-hover"
                  }`}
                >
                  {tab.label}
                </button>
                {tab.id === activeTab && (
                  <button
                    type="button"
                    onClick={skipToContent}
                    className="sr-only rounded-vel-md px-3 py-2 text-left text-sm text-vel-text-primary underline focus:not-sr-only focus:block focus:w-full"
                  >
                    Ir al contenido
                  </button>
                )}
              </li>
            ))}
          </ul>
        </nav>
        {/* Inside the program the round "Ajustes" button sits in the bottom left corner: the
            footer keeps that corner free instead of running its actions under it. */}
        <footer
          className={`space-y-1 border-t border-vel-border p-3 text-sm ${isDesktopHost() ? "pb-16" : ""}`}
        >
          <button
            type="button"
            title={dark ? "Cambiar a modo claro" : "Cambiar a modo oscuro"}
            onClick={toggleDark}
            className="flex w-full items-center gap-2 rounded-vel-md px-3 py-2 hover:bg-vel-surface-hover"
          >
            {dark ? (
              <Sun aria-hidden className="h-4 w-4" />
            ) : (
              <Moon aria-hidden className="h-4 w-4" />
            )}
            {dark ? "Modo Claro" : "Modo Oscuro"}
          </button>
          <button
            type="button"
            title="Cambiar de perfil"
            onClick={() => setSwitching(true)}
            className="flex w-full items-center gap-3 rounded-vel-md px-3 py-2 text-left hover:bg-vel-surface-hover"
          >
            <span
              aria-hidden
              className="flex h-8 w-8 flex-none items-center justify-center rounded-full bg-accent text-sm font-semibold text-white"
            >
              {(name.trim()[0] ?? "?").toUpperCase()}
            </span>
            <span className="min-w-0">
              <span className="block truncate font-medium">{name}</span>
              <span className="block truncate text-xs text-vel-text-secondary">
                {roleLabel({ workspace_role: workspaceRole })}
              </span>
            </span>
          </button>
          <div className="flex gap-1">
            <FooterAction title="Bloquear sesión" icon={Lock} onClick={lock}>
              Bloquear
            </FooterAction>
            <FooterAction title="Cerrar sesión" icon={LogOut} onClick={() => void signOut()}>
              Salir
            </FooterAction>
          </div>
        </footer>
      </aside>
      <main
        ref={content}
        tabIndex={-1}
        className={`relative mb-[4.5rem] min-w-0 flex-1 overflow-y-auto outline-none ${narrow ? "pt-14" : ""}`}
      >
        {showOverlay ? <NceOverlay status={nce} /> : children}
      </main>
      {nce.isRunning && (
        <div className={`fixed right-4 z-30 ${narrow ? "top-[68px]" : "top-4"}`}>
          <RemPill status={nce} onExpandFull={() => onTabChange("chat")} />
        </div>
      )}
      <ClassicVoiceNowBar
        activeTab={activeTab}
        onOpenLanding={() => onTabChange("landing")}
        narrow={narrow}
      />
      <SilentModeButton />
      <ProfileSwitchDialog isOpen={switching} onClose={() => setSwitching(false)} auth={auth} />
    </div>
  );
}

function FooterAction(props: {
  title: string;
  icon: LucideIcon;
  onClick(): void;
  children: ReactNode;
}) {
  const Icon = props.icon;
  return (
    <button
      type="button"
      title={props.title}
      onClick={props.onClick}
      className="flex flex-1 items-center justify-center gap-2 rounded-vel-md px-3 py-2 hover:bg-vel-surface-hover"
    >
      <Icon aria-hidden className="h-4 w-4" />
      {props.children}
    </button>
  );
}
