// The page's start, once per load of index.html in any window: the start-up hooks, the desktop
// wiring and the colours before the first render (so the orbs never show the default colours for
// a frame), then the window's page. The island and the stage never render the main app, so they
// make no request to the box.
import "../shell/theme/styles.css";
import { StrictMode, Suspense, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { currentWindow, removeStorage } from "../platform";
import { applyV3Color, getV3ColorId } from "../shell/theme";
import { initRemNotice } from "../voice";
import { seedDesignFromBuild } from "./design";
import { connectDesktopIdentity } from "./desktop";
import { MainApp } from "./MainApp";
import { APP_SLOTS, type AppSlots } from "./slots";
import { thisWindow } from "./windows";

/** Kept by an older version of the app; nothing reads it any more. */
const OBSOLETE_USERS_KEY = "la_users";

export interface StartOptions {
  slots?: AppSlots;
  /** The build's design setting ("1" in a build made to try the v3 design). */
  designSetting?: string;
  initRemNotice?: () => void;
}

/** Starts this window's page; gives the root it renders into (none without a container). */
export function startPage(container: HTMLElement | null, options: StartOptions = {}): Root | null {
  const slots = options.slots ?? APP_SLOTS;
  slots.installCloudRequestCounter();
  removeStorage(OBSOLETE_USERS_KEY);
  seedDesignFromBuild(options.designSetting ?? import.meta.env.VITE_UI_V3);
  connectDesktopIdentity();
  applyV3Color(getV3ColorId());
  if (!container) return null;

  const root = createRoot(container);
  const render = (page: ReactNode) => {
    root.render(
      <StrictMode>
        <Suspense fallback={null}>{page}</Suspense>
      </StrictMode>,
    );
    return root;
  };
  const label = thisWindow();
  if (label === "island") {
    // The island window floats over the top of the screen: until its page takes over, every click
    // goes through it to the desktop below.
    currentWindow()
      ?.setIgnoreCursorEvents(true)
      .catch(() => undefined);
    return render(<slots.IslandRoute />);
  }
  if (label === "stage") return render(<slots.StageRoute />);

  render(<MainApp slots={slots} />);
  slots.initDesktopAgent();
  // A plain browser has no other windows to keep in step and no host to speak through.
  if (!currentWindow()) return root;
  slots.initMainVisibilitySync();
  slots.initStageHost();
  (options.initRemNotice ?? initRemNotice)();
  return root;
}
