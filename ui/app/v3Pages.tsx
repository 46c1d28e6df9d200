// The v3 shell hands its pages only what its own frame knows (the tab switch, the pending
// question, the nightly processing and the silence it already watches); the rest of a page's props
// (the session, the look, the chat's mounts from the slot table) come from the app around it.
// Each table of pages is adapted once, so a page keeps its identity across renders and is not
// mounted afresh.
import {
  createContext,
  lazy,
  Suspense,
  useContext,
  type ComponentType,
  type ReactNode,
} from "react";
import type { UseAuth } from "../shell/client";
import type { V3PageProps, V3Pages } from "../shell/frame";
import type { V3ChatMounts } from "../chat";
import type { V3SettingsSections } from "../settings";
import type { TabPagePropsById, V3PageTab, V3TabPages } from "./slots";

interface V3PageContext {
  auth: UseAuth;
  dark: boolean;
  /** Closing the settings returns to landing. */
  closeSettings(): void;
  /** What the slot table gives the v3 chat page for other areas. */
  chatMounts: V3ChatMounts;
  /** The v3 settings' sections that other areas build. */
  settingsSections: V3SettingsSections;
}

const PageContext = createContext<V3PageContext | null>(null);

export function V3PageContextProvider(props: V3PageContext & { children: ReactNode }) {
  const { children, ...value } = props;
  return <PageContext.Provider value={value}>{children}</PageContext.Provider>;
}

function usePageContext(): V3PageContext {
  const value = useContext(PageContext);
  if (!value) throw new Error("a v3 page rendered outside the signed-in app");
  return value;
}

const V3_PAGE_TABS: readonly V3PageTab[] = [
  "chat",
  "calendar",
  "items",
  "memory",
  "myfiles",
  "whatsapp-signals",
  "pendings",
  "integrations",
  "agents",
  "dashboard",
  "settings",
];

type AnyPageProps = TabPagePropsById["dashboard"] &
  TabPagePropsById["chat"] &
  TabPagePropsById["settings"];

const askIn = (props: V3PageProps) => (question?: string) =>
  question ? props.onPregunta(question) : props.onTab("chat");

function adapt(pages: V3TabPages): V3Pages {
  const Home = pages.landing;
  const adapted: V3Pages = {
    landing: function V3Landing(props: V3PageProps) {
      const { auth } = usePageContext();
      return (
        <Home
          nombre={auth.profile?.name ?? ""}
          agente={auth.agentName}
          nce={props.nce}
          silencio={props.silencio}
          onChat={askIn(props)}
        />
      );
    },
  };
  for (const tab of V3_PAGE_TABS) {
    const Page = pages[tab] as ComponentType<AnyPageProps>;
    adapted[tab] = function V3Page(props: V3PageProps) {
      const { auth, dark, closeSettings, chatMounts, settingsSections } = usePageContext();
      return (
        <Page
          auth={auth}
          dark={dark}
          onTab={props.onTab}
          onStartChat={askIn(props)}
          pendingQuery={props.consulta}
          onQueryUsed={props.onConsultaHecha}
          initialSection="profiles"
          onClose={closeSettings}
          v3Mounts={chatMounts}
          v3Sections={settingsSections}
        />
      );
    };
  }
  return adapted;
}

const adaptedTables = new WeakMap<V3TabPages, V3Pages>();

/** The v3 shell's pages for a table of the app's v3 pages. */
export function v3ShellPages(pages: V3TabPages): V3Pages {
  let adapted = adaptedTables.get(pages);
  if (!adapted) {
    adapted = adapt(pages);
    adaptedTables.set(pages, adapted);
  }
  return adapted;
}

// The dialog comes with the chat area, which loads on demand; the shell waits for it only when the
// dialog is first opened.
const ThisComputerDialog = lazy(() =>
  import("../chat").then((area) => ({ default: area.ThisComputerDialog })),
);

type DesktopPanel = ComponentType<{ onClose(): void }>;
const desktopPanels = new WeakMap<ComponentType, DesktopPanel>();

/** The v3 shell's "Esta computadora" around the given desktop settings, one per section. */
export function v3DesktopPanel(Section: ComponentType): DesktopPanel {
  let panel = desktopPanels.get(Section);
  if (!panel) {
    panel = function V3DesktopPanel({ onClose }: { onClose(): void }) {
      return (
        <Suspense fallback={null}>
          <ThisComputerDialog onClose={onClose}>
            <Section />
          </ThisComputerDialog>
        </Suspense>
      );
    };
    desktopPanels.set(Section, panel);
  }
  return panel;
}
