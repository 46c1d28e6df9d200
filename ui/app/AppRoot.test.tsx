// The main window's routing against the fake box: which screen each boot state, design and session
// choice gives, the role guard on every way onto a tab, the lock, the pending chat question and the
// tray icon per theme. The slot placeholders are the real ones unless a case needs to drive a page.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { lazy, useEffect, useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { fakeHostForTest } from "../testing/fakeHost";
import type {
  AppSlots,
  ChatPageProps,
  ClassicKioskPageProps,
  ClassicShellProps,
  FirstRunRitualProps,
  HomePageProps,
  SettingsPageProps,
  TabPages,
  V3ConnectionScreenProps,
} from "./slots";
import type { TabId } from "../shell/frame";

let box: FakeBox;
const realFetch = globalThis.fetch;

// jsdom has no canvas; the tray orb is painted into this stand-in, so the icon reaches the host.
function fakeCanvas() {
  const gradient = { addColorStop: () => undefined };
  const ctx = {
    createRadialGradient: () => gradient,
    fillRect: () => undefined,
    beginPath: () => undefined,
    arc: () => undefined,
    ellipse: () => undefined,
    fill: () => undefined,
    getImageData: () => ({ data: new Uint8ClampedArray(64 * 64 * 4) }),
    fillStyle: "",
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => ctx as unknown as ReturnType<HTMLCanvasElement["getContext"]>,
  );
}

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.localStorage.clear();
  window.sessionStorage.clear();
  fakeCanvas();
  // Only the loopback is ever asked: the build's hosted default answers as an unreachable box.
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    const url = input instanceof Request ? input.url : String(input);
    return url.startsWith("http://127.0.0.1")
      ? realFetch(input, init)
      : Promise.reject(new TypeError("Failed to fetch"));
  });
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  await box.stop();
});

interface Scene {
  v3?: boolean;
  /** The mesh address stored by pairing; null for none (the hosted default is asked). */
  mesh?: string | null;
  /** Signs this profile in from a session kept for the tab. */
  signedIn?: string;
  forceLogin?: boolean;
  slots?: Partial<AppSlots>;
}

async function mount(scene: Scene = {}) {
  if (scene.v3) window.localStorage.setItem("ui_v3", "1");
  if (scene.forceLogin) window.sessionStorage.setItem("_force_login", "1");
  if (scene.signedIn)
    window.sessionStorage.setItem("_rt", box.state.issueRefresh(scene.signedIn, null));
  const client = await import("../shell/client");
  const mesh = scene.mesh === undefined ? box.url : scene.mesh;
  if (mesh) client.setMeshBase(mesh);
  const { MainApp } = await import("./MainApp");
  const { APP_SLOTS } = await import("./slots");
  const view = render(<MainApp slots={{ ...APP_SLOTS, ...scene.slots }} />);
  return { client, view, MainApp, slots: { ...APP_SLOTS, ...scene.slots } };
}

const slot = (name: string) => screen.findByRole("region", { name });

// The screens that have landed, found by what they show; the others by their placeholder's name.
const LANDED: Record<string, () => Promise<HTMLElement>> = {
  ClassicLoginPage: () => screen.findByRole("heading", { name: "Bienvenido" }),
  V3LoginPage: () => screen.findByRole("heading", { name: "¿Quién eres?" }),
  ClassicShell: () => screen.findByRole("complementary", { name: "Barra lateral" }),
  V3Shell: () => screen.findByRole("navigation", { name: "Navegación" }),
  // The kiosk page loads on demand with the chat area's conversation view, slow to load in jsdom.
  ClassicKioskPage: () =>
    screen.findByRole("button", { name: "Herramientas rápidas" }, { timeout: 15_000 }),
  V3KioskPage: () => screen.findByText(/^Espacio de /, {}, { timeout: 15_000 }),
  IotSetupWizard: () =>
    screen.findByRole("region", { name: "Configura tu hogar" }, { timeout: 15_000 }),
};
const shown = (name: string) => (LANDED[name] ?? (() => slot(name)))();

describe("the boot screens", () => {
  // The file's first case is the first to load the app's modules and the kiosk page's, which on a
  // loaded machine takes longer than the usual limit.
  it("show the loading ring until the box has answered", async () => {
    box.script("GET", "auth/status", { delayMs: 300, passthrough: true });
    await mount();
    expect(screen.getByRole("status", { name: "Cargando" })).toBeTruthy();
    expect(await shown("ClassicKioskPage")).toBeTruthy();
  }, 40_000);

  // The status check tries three times, two seconds apart, before it gives up.
  async function untilGivenUp(name: string, find = () => screen.queryByRole("region", { name })) {
    await vi.waitFor(
      async () => {
        await vi.advanceTimersByTimeAsync(500);
        expect(find()).not.toBeNull();
      },
      { timeout: 10_000, interval: 5 },
    );
  }

  it.each([
    ["a mesh address", "http://127.0.0.1:9", "Sin conexión con el servidor"],
    ["no mesh address", null, "Conecta tu Velmora"],
  ])("classic with %s shows its connection screen", async (_mesh, mesh, heading) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await mount({ v3: false, mesh });
    await untilGivenUp(heading, () => screen.queryByRole("heading", { name: heading }));
  });

  it("the classic screen of an unreachable box retries out loud: the ring comes back", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await mount({ v3: false, mesh: "http://127.0.0.1:9" });
    const heading = "Sin conexión con el servidor";
    await untilGivenUp(heading, () => screen.queryByRole("heading", { name: heading }));
    fireEvent.click(screen.getByRole("button", { name: "Reintentar conexión" }));
    await untilGivenUp("Cargando", () => screen.queryByRole("status", { name: "Cargando" }));
  });

  it.each([
    ["a mesh address", "http://127.0.0.1:9", "sin-caja"],
    ["no mesh address", null, "nueva"],
  ])("v3 with %s opens the connection screen in its mode", async (_what, mesh, mode) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const ConnectionScreen = (props: V3ConnectionScreenProps) => (
      <section aria-label="ConnectionScreen">
        <p>{props.mode}</p>
        <button type="button" onClick={() => props.onRetry(true)}>
          Reintentar
        </button>
      </section>
    );
    await mount({ v3: true, mesh, slots: { ConnectionScreen } });
    await untilGivenUp("ConnectionScreen");
    expect(screen.getByText(mode)).toBeTruthy();
    // A silent retry keeps the screen up while the box is asked again.
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(screen.getByRole("region", { name: "ConnectionScreen" })).toBeTruthy();
    expect(screen.queryByRole("status", { name: "Cargando" })).toBeNull();
  });

  it("give a box not set up the first run with its use-case mode; its completion registers", async () => {
    box.state.initialized = false;
    box.state.onboardingUseCaseMode = "home";
    const FirstRunRitual = ({ useCaseMode, onComplete }: FirstRunRitualProps) => (
      <section aria-label="FirstRunRitual">
        <p>{useCaseMode}</p>
        <button
          type="button"
          onClick={() => void onComplete({ name: "Marta", password: "x", use_case: "home" })}
        >
          Listo
        </button>
      </section>
    );
    await mount({ slots: { FirstRunRitual } });
    expect(await screen.findByText("home")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Listo" }));
    // The new owner is signed in and the home's set-up comes next.
    expect(await shown("IotSetupWizard")).toBeTruthy();
    expect(box.requests("POST", "auth/register")).toHaveLength(1);
  });

  it.each([
    ["home", "iotSetupComplete", "IotSetupWizard"],
    ["business", "businessSetupComplete", "BusinessSetupWizard"],
  ] as const)(
    "give a signed-in owner of a %s box its pending set-up, which ends in the shell",
    async (useCase, flag, name) => {
      box.state.useCase = useCase;
      box.state[flag] = false;
      const Wizard = ({ onComplete }: { onComplete(): void }) => (
        <section aria-label={name}>
          <button type="button" onClick={onComplete}>
            Terminar
          </button>
        </section>
      );
      await mount({ signedIn: "p-ana", slots: { [name]: Wizard } });
      fireEvent.click(await screen.findByRole("button", { name: "Terminar" }));
      expect(await shown("ClassicShell")).toBeTruthy();
    },
  );

  it.each([
    ["home", false, false, "ClassicKioskPage"],
    ["personal", false, false, "ClassicKioskPage"],
    ["business", false, false, "ClassicLoginPage"],
    ["home", false, true, "ClassicLoginPage"],
    ["home", true, false, "V3KioskPage"],
    ["home", true, true, "V3LoginPage"],
    ["business", true, false, "V3LoginPage"],
  ] as const)(
    "signed out on a %s box (v3 %s, login asked %s) show %s",
    async (useCase, v3, forceLogin, name) => {
      box.state.useCase = useCase;
      await mount({ v3, forceLogin });
      expect(await shown(name)).toBeTruthy();
    },
  );

  it("keep the login page asked for from the kiosk after a reload of the window", async () => {
    const { view, MainApp, slots } = await mount();
    await shown("ClassicKioskPage");
    fireEvent.click(screen.getByRole("button", { name: "Iniciar sesión" }));
    expect(await shown("ClassicLoginPage")).toBeTruthy();
    expect(window.sessionStorage.getItem("_force_login")).toBe("1");
    view.unmount();
    render(<MainApp slots={slots} />);
    expect(await shown("ClassicLoginPage")).toBeTruthy();
  });

  it("let the v3 login page go back to the kiosk where the use case has one", async () => {
    await mount({ v3: true });
    fireEvent.click(await screen.findByRole("button", { name: "Iniciar sesión" }));
    await shown("V3LoginPage");
    fireEvent.click(await screen.findByRole("button", { name: /Volver con Velmora/ }));
    expect(await shown("V3KioskPage")).toBeTruthy();
    expect(window.sessionStorage.getItem("_force_login")).toBeNull();
  });

  it("offer no way back to a kiosk on a business box", async () => {
    box.state.useCase = "business";
    await mount({ v3: true });
    expect(await shown("V3LoginPage")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Volver con/ })).toBeNull();
  });

  it.each([
    [false, "ClassicShell"],
    [true, "V3Shell"],
  ])(
    "signed in (v3 %s) show %s with the profile's name; the login choice is dropped and the lock goes back to the kiosk",
    async (v3, name) => {
      await mount({ v3, signedIn: "p-ana", forceLogin: true });
      const shell = await shown(name);
      expect(within(shell).getByText("Ana")).toBeTruthy();
      expect(window.sessionStorage.getItem("_force_login")).toBeNull();
      if (v3) {
        fireEvent.click(within(shell).getByRole("button", { name: /Ana/ }));
        fireEvent.click(await screen.findByRole("menuitem", { name: /Bloquear/ }));
      } else {
        fireEvent.click(within(shell).getByRole("button", { name: /Bloquear/ }));
      }
      expect(await shown(v3 ? "V3KioskPage" : "ClassicKioskPage")).toBeTruthy();
      // The kiosk may show before the box has logged the sign-out's request.
      await waitFor(() => expect(box.requests("POST", "auth/logout")).toHaveLength(1));
    },
  );
});

// A shell that shows its tab and lets the case move it, switch profiles or open a page's link.
function TestShell(props: ClassicShellProps) {
  return (
    <section aria-label="ClassicShell">
      <p data-testid="tab">{props.activeTab}</p>
      <p data-testid="role">{props.workspaceRole}</p>
      {["agents", "pendings", "settings", "no-existe"].map((tab) => (
        <button key={tab} type="button" onClick={() => props.onTabChange(tab as TabId)}>
          {`ir a ${tab}`}
        </button>
      ))}
      <button type="button" onClick={() => void props.auth.switchProfile("p-luis", "pin", "1234")}>
        cambiar a Luis
      </button>
      {props.children}
    </section>
  );
}

let chatMounts = 0;

function TestChat({ pendingQuery, onQueryUsed, auth }: ChatPageProps) {
  const [mount] = useState(() => ++chatMounts);
  const [sent, setSent] = useState<string | null>(null);
  useEffect(() => {
    if (pendingQuery) {
      setSent(pendingQuery);
      onQueryUsed();
    }
  }, [pendingQuery, onQueryUsed]);
  return (
    <section aria-label="chat">
      <p data-testid="chat-mount">{`${auth.profile?.name} ${mount}`}</p>
      <p data-testid="chat-sent">{sent ?? ""}</p>
    </section>
  );
}

function TestHome({ onStartChat }: HomePageProps) {
  return (
    <section aria-label="home">
      <button type="button" onClick={() => onStartChat("¿Qué tengo hoy?")}>
        preguntar
      </button>
    </section>
  );
}

function TestSettings({ initialSection, onClose }: SettingsPageProps) {
  return (
    <section aria-label="settings">
      <p>{initialSection}</p>
      <button type="button" onClick={onClose}>
        cerrar
      </button>
    </section>
  );
}

async function signedInApp(profileId: string, withHost = false, pages: Partial<TabPages> = {}) {
  const host = withHost ? fakeHostForTest("main") : null;
  const { APP_SLOTS } = await import("./slots");
  await mount({
    signedIn: profileId,
    slots: {
      ClassicShell: TestShell,
      pages: {
        ...APP_SLOTS.pages,
        chat: TestChat,
        landing: TestHome,
        settings: TestSettings,
        ...pages,
      },
    },
  });
  await slot("ClassicShell");
  return host;
}

const shownTab = () => screen.getByTestId("tab").textContent;

describe("the tabs", () => {
  beforeEach(() => {
    chatMounts = 0;
  });

  it("move an operator off a tab his role may not stay on when the role changes", async () => {
    // A light page in the agents' place: the rule is the shell's, not the agents area's.
    const agents = () => <h1>Agentes</h1>;
    await signedInApp("p-ana", false, { agents });
    fireEvent.click(screen.getByRole("button", { name: "ir a agents" }));
    expect(shownTab()).toBe("agents");
    expect(await screen.findByRole("heading", { name: "Agentes", level: 1 })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "cambiar a Luis" }));
    await waitFor(() => expect(screen.getByTestId("role").textContent).toBe("operator"));
    expect(shownTab()).toBe("chat");
    expect(screen.queryByRole("heading", { name: "Agentes", level: 1 })).toBeNull();
  });

  it.each([
    ["p-ana", "pendings", "pendings"],
    ["p-luis", "settings", "chat"],
  ])(
    "open where the page was when it loads again: %s kept on %s sees %s",
    async (profile, kept, tab) => {
      window.sessionStorage.setItem("main_tab", kept);
      await signedInApp(profile);
      expect(shownTab()).toBe(tab);
      expect(window.sessionStorage.getItem("main_tab")).toBe(tab);
    },
  );

  it("forget the tab when the app goes away, so whoever signs in next starts at home", async () => {
    await signedInApp("p-ana");
    fireEvent.click(screen.getByRole("button", { name: "ir a pendings" }));
    expect(window.sessionStorage.getItem("main_tab")).toBe("pendings");
    cleanup();
    expect(window.sessionStorage.getItem("main_tab")).toBeNull();
  });

  it("hold an operator to his tabs on a direct change too", async () => {
    await signedInApp("p-luis");
    fireEvent.click(screen.getByRole("button", { name: "ir a settings" }));
    expect(shownTab()).toBe("chat");
  });

  it.each([
    ["p-luis", "/pendings?x=1", "chat"],
    ["p-ana", "/pendings?x=1", "pendings"],
    ["p-ana", "/whatsapp-signals", "whatsapp-signals"],
    ["p-ana", "/settings", "landing"],
    ["p-ana", { path: "/pendings" }, "landing"],
  ])("open from the other windows: %s with %j ends on %s", async (profile, payload, tab) => {
    const host = await signedInApp(profile, true);
    // Let the listener start before the event arrives.
    await act(async () => undefined);
    act(() => host?.emit("island:open", payload));
    await waitFor(() => expect(shownTab()).toBe(tab));
  });

  it("hand a question from home to chat, which uses it once, and start chat afresh for another profile", async () => {
    await signedInApp("p-ana");
    fireEvent.click(screen.getByRole("button", { name: "preguntar" }));
    expect(shownTab()).toBe("chat");
    expect(screen.getByTestId("chat-sent").textContent).toBe("¿Qué tengo hoy?");
    expect(screen.getByTestId("chat-mount").textContent).toBe("Ana 1");
    fireEvent.click(screen.getByRole("button", { name: "cambiar a Luis" }));
    await waitFor(() => expect(screen.getByTestId("chat-mount").textContent).toBe("Luis 2"));
    // The question was used: the new chat page gets none.
    expect(screen.getByTestId("chat-sent").textContent).toBe("");
  });

  it("open settings on profiles, close them to landing, and show home for a tab nobody knows", async () => {
    await signedInApp("p-ana");
    fireEvent.click(screen.getByRole("button", { name: "ir a settings" }));
    expect(screen.getByText("profiles")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "cerrar" }));
    expect(shownTab()).toBe("landing");
    fireEvent.click(screen.getByRole("button", { name: "ir a no-existe" }));
    expect(screen.getByRole("region", { name: "home" })).toBeTruthy();
  });

  it("keep the shell while a page that loads on demand comes", async () => {
    let arrive: (page: { default: () => JSX.Element }) => void = () => undefined;
    const agents = lazy(() => new Promise<{ default: () => JSX.Element }>((r) => (arrive = r)));
    await signedInApp("p-ana", false, { agents });
    fireEvent.click(screen.getByRole("button", { name: "ir a agents" }));
    const shell = screen.getByRole("region", { name: "ClassicShell" });
    expect(within(shell).getByRole("status", { name: "Cargando" })).toBeTruthy();
    await act(async () => arrive({ default: () => <p>agentes</p> }));
    expect(await within(shell).findByText("agentes")).toBeTruthy();
  });
});

describe("the v3 chat", () => {
  it("shows what the slot table's v3 chat mounts give it: the notifications feed", async () => {
    const markAsRead = vi.fn();
    const feed = {
      notifications: [
        { id: 7, type: "event_reminder", content: "Llamar a mamá", created_at: "", read_at: null },
      ],
      markAsRead,
    };
    const NotificationsFeed = ({ children }: { children(given: typeof feed): ReactNode }) => (
      <>{children(feed)}</>
    );
    await mount({ v3: true, signedIn: "p-ana", slots: { v3ChatMounts: { NotificationsFeed } } });
    const nav = await screen.findByRole("navigation", { name: "Navegación" });
    fireEvent.click(within(nav).getByRole("button", { name: /^Asistente/ }));
    // The chat area loads on demand; role queries over the whole app are slow in jsdom.
    await screen.findByText("¿De qué platicamos?", {}, { timeout: 10_000 });
    fireEvent.click(screen.getByLabelText("Notificaciones, 1 sin leer"));
    expect(await screen.findByText("Llamar a mamá")).toBeTruthy();
  }, 30_000);
});

describe("the tray icon", () => {
  it("is painted once per change of the colour theme, and a refused call changes nothing", async () => {
    const host = fakeHostForTest("main");
    const Kiosk = ({ setTheme }: ClassicKioskPageProps) => (
      <section aria-label="kiosk">
        <button type="button" onClick={() => setTheme("forest")}>
          bosque
        </button>
        <button type="button" onClick={() => setTheme("rose")}>
          rosa
        </button>
      </section>
    );
    await mount({ slots: { ClassicKioskPage: Kiosk } });
    await slot("kiosk");
    await waitFor(() => expect(host.callsTo("desktop_set_tray_icon")).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "bosque" }));
    await waitFor(() => expect(host.callsTo("desktop_set_tray_icon")).toHaveLength(2));
    // Choosing the theme already shown is no change.
    fireEvent.click(screen.getByRole("button", { name: "bosque" }));
    await act(async () => undefined);
    expect(host.callsTo("desktop_set_tray_icon")).toHaveLength(2);
    host.fail("desktop_set_tray_icon", "sin bandeja");
    fireEvent.click(screen.getByRole("button", { name: "rosa" }));
    await waitFor(() => expect(host.callsTo("desktop_set_tray_icon")).toHaveLength(3));
    expect(screen.getByRole("region", { name: "kiosk" })).toBeTruthy();
  });
});

describe("the desktop agent", () => {
  it("gets the signed-in socket's action commands and acknowledges them to the box", async () => {
    const host = fakeHostForTest("main");
    await mount({ signedIn: "p-ana" });
    const socket = await box.waitForSocket(1, 10_000);
    socket.send({
      type: "action_command",
      command: {
        id: "c1",
        verb: "open_url",
        args: { url: "https://example.com/" },
        origin: { channel: "app" },
        from_user: true,
      },
    });
    await waitFor(() =>
      expect(box.requests("POST", "desktop/action-ack").map((r) => r.body)).toEqual([
        expect.objectContaining({
          command_id: "c1",
          accepted: true,
          executed: true,
          reason: "accepted",
        }),
      ]),
    );
    expect(host.callsTo("desktop_open_url").map((c) => c.args)).toEqual([
      { url: "https://example.com/" },
    ]);
  }, 30_000);
});

describe("the classic kiosk page", () => {
  it("gets the desktop agent's pieces from the slots inside the host, the settings with its theme", async () => {
    fakeHostForTest("main");
    await mount({
      slots: {
        KioskActionSocket: () => <p>socket del kiosko</p>,
        DesktopConfirmDialog: () => <p>confirmación</p>,
        DesktopSettingsPanel: ({ theme }) => (
          <button type="button" onClick={() => theme?.setTheme("rose")}>
            ajustes {theme?.themeId}
          </button>
        ),
      },
    });
    await shown("ClassicKioskPage");
    expect(screen.getByText("socket del kiosko")).toBeTruthy();
    expect(screen.getByText("confirmación")).toBeTruthy();
    const settings = screen.getByRole("button", { name: /^ajustes / });
    const before = settings.textContent;
    fireEvent.click(settings);
    await waitFor(() => expect(settings.textContent).toBe("ajustes rose"));
    expect(before).not.toBe("ajustes rose");
  });
});
