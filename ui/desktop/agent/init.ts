import { isDesktopHost } from "../../platform";
import {
  bridgeClipboardAssist,
  bridgeDragDrop,
  bridgeFileIntent,
  bridgeHotkeys,
  bridgeReadAloud,
} from "../bridge/bridges";
import { bindFullscreenKey } from "../bridge/fullscreen";
import { ensureIdentity } from "../bridge/identity";
import { syncPolicy } from "./agent";
import { getAllowlist } from "./allowlist";

export interface InitDesktopAgentOptions {
  /** Listens to "desktop:dictation-toggle"; the dictation installs its own. */
  armDictationToggle?: () => void;
}

let armed = false;

/** Arms the agent and the desktop bridges in the main window, once, inside the host only. */
export function initDesktopAgent(options: InitDesktopAgentOptions = {}): void {
  if (armed || !isDesktopHost()) return;
  armed = true;
  const identity = ensureIdentity();
  const allowlist = getAllowlist();
  console.info(
    `[desktop-agent] armado · device=${identity.id} · allowlist=${allowlist.verbs.length} verbos, ${allowlist.apps.length} apps`,
  );
  syncPolicy().catch(() => {
    // The host refuses every command until a later sync succeeds; nothing runs unchecked.
  });
  bridgeHotkeys();
  bridgeClipboardAssist();
  bindFullscreenKey();
  bridgeFileIntent();
  bridgeDragDrop();
  bridgeReadAloud();
  options.armDictationToggle?.();
}
