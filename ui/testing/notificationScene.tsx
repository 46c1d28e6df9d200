// What every test of the notifications area sets up: a fake box, the service client and the
// notifications modules loaded afresh against it (the modules hold the session and the socket, so
// each test starts from none), the sound off, and whatever a test rendered unmounted again.
import { cleanup } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import type { FakeHost } from "../../tests/fake-host";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { fakeHostForTest } from "./fakeHost";

type Client = typeof import("../shell/client");
type Notifications = typeof import("../shell/notifications");
type Wrapper = (props: { children: ReactNode }) => ReactNode;

export interface NotificationScene {
  box: FakeBox;
  client: Client;
  notifications: Notifications;
  /** The main window's fake host; only a scene made with `desktop: true` has one. */
  readonly host: FakeHost;
  /** Gives the client this profile's session as the box would after its sign-in. */
  signIn(profileId: string): Promise<void>;
  /** A `renderHook` wrapper that mounts the provider for this profile (none: signed out). */
  providerFor(profileId?: string): Wrapper;
}

/** Registers the set-up and tear-down around each test of the calling file; read it inside tests. */
export function notificationScene(options: { desktop?: boolean } = {}): NotificationScene {
  const scene = {} as NotificationScene;
  let host: FakeHost | null = null;
  Object.defineProperty(scene, "host", {
    get(): FakeHost {
      if (!host) throw new Error("this scene runs in a plain browser: ask for { desktop: true }");
      return host;
    },
  });
  beforeEach(async () => {
    scene.box = await startFakeBox();
    vi.resetModules();
    window.sessionStorage.clear();
    window.localStorage.setItem("notif_sound", "false");
    host = options.desktop ? fakeHostForTest() : null;
    scene.client = await import("../shell/client");
    scene.notifications = await import("../shell/notifications");
    scene.client.setMeshBase(scene.box.url);
  });
  afterEach(async () => {
    // Vitest runs without globals, so the library cannot unmount by itself: a tree left mounted
    // would render again with the next test's freshly imported modules and their empty contexts.
    cleanup();
    window.localStorage.clear();
    await scene.box.stop();
  });
  scene.signIn = async (profileId) => {
    const reply = scene.box.state.sessionReply(profileId, null);
    await scene.client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  };
  scene.providerFor = (profileId) =>
    function Provider({ children }) {
      const { NotificationProvider } = scene.notifications;
      return <NotificationProvider profileId={profileId}>{children}</NotificationProvider>;
    };
  return scene;
}
