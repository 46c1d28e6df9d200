// The state both desktop settings panels share: the host's two switches, the allow-list as stored,
// the installed programs and the remembered permissions. Every change is written, read back and
// sent to the host, so what a switch shows is what the agent will use.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  getAutostart,
  isContextMenuRegistered,
  scanInstalledApps,
  setAutostart as hostSetAutostart,
  setContextMenuRegistered,
  type AppEntry,
} from "../bridge/commands";
import { syncPolicy } from "../agent/agent";
import * as allow from "../agent/allowlist";
import type { Allowlist } from "../agent/allowlist";
import {
  readRules,
  removeRule as forgetRule,
  restoreRule as putBackRule,
  type AlwaysRule,
} from "../agent/permissions";
import { cleanAppList } from "./desktopSettings";

export interface DesktopSettings {
  allowlist: Allowlist;
  autostart: boolean;
  contextMenu: boolean;
  /** The installed programs; null until listed. */
  apps: AppEntry[] | null;
  scanning: boolean;
  rules: AlwaysRule[];
  setAutostart(on: boolean): void;
  setContextMenu(on: boolean): void;
  setVerb(verb: string, on: boolean): void;
  setStrictApps(on: boolean): void;
  setConfirmSensitive(on: boolean): void;
  setApp(app: AppEntry, on: boolean): void;
  /** Lists the programs again; a failed list reads as none. */
  rescan(): void;
  removeRule(rule: AlwaysRule): void;
  restoreRule(rule: AlwaysRule): void;
}

/** When a panel wants the installed programs: as soon as it opens, or once strict mode is on. */
export type ListApps = "on-open" | "when-strict";

/**
 * The settings while `active` (the panel open): becoming active reads the host's switches, and
 * the programs are listed when `listApps` wants them and the list is still empty.
 */
export function useDesktopSettings(active: boolean, listApps: ListApps): DesktopSettings {
  const [allowlist, setAllowlistState] = useState(allow.getAllowlist);
  const [autostart, setAutostartState] = useState(false);
  const [contextMenu, setContextMenuState] = useState(false);
  const [apps, setApps] = useState<AppEntry[] | null>(null);
  const [scanning, setScanning] = useState(false);
  const [rules, setRules] = useState(readRules);
  const mounted = useRef(true);
  const scan = useRef(0);
  const reads = useRef(0);
  const autostartTouched = useRef(0);
  const contextMenuTouched = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!active) return;
    setAllowlistState(allow.getAllowlist());
    setRules(readRules());
    const read = ++reads.current;
    // A switch the user moved while the read was on its way keeps what the user set.
    const settle = (set: (on: boolean) => void, touched: { current: number }) => (on: boolean) => {
      if (mounted.current && touched.current < read) set(on);
    };
    void getAutostart().then(settle(setAutostartState, autostartTouched));
    void isContextMenuRegistered().then(settle(setContextMenuState, contextMenuTouched));
  }, [active]);

  const rescan = useCallback(() => {
    const generation = ++scan.current;
    setScanning(true);
    scanInstalledApps()
      .then(cleanAppList, () => [])
      .then((list) => {
        if (!mounted.current || generation !== scan.current) return;
        setApps(list);
        setScanning(false);
      });
  }, []);

  const wantsList =
    active && (listApps === "on-open" || allowlist.strictApps) && apps === null && !scanning;
  useEffect(() => {
    if (wantsList) rescan();
  }, [wantsList, rescan]);

  /** Switches at once; when the host refuses, the switch goes back to where it was. */
  const hostSwitch = useCallback(
    (
      set: (on: boolean) => void,
      call: (on: boolean) => Promise<void>,
      touched: { current: number },
    ) =>
      (on: boolean) => {
        touched.current = reads.current;
        set(on);
        call(on).catch(() => {
          if (mounted.current) set(!on);
        });
      },
    [],
  );

  const change = useCallback((edit: () => unknown) => {
    edit();
    // Read back: a storage that refused the write leaves the switch as it was.
    setAllowlistState(allow.getAllowlist());
    syncPolicy().catch(() => {
      // The host keeps its last policy; the next change or start sends this one again.
    });
  }, []);

  return {
    allowlist,
    autostart,
    contextMenu,
    apps,
    scanning,
    rules,
    setAutostart: hostSwitch(setAutostartState, hostSetAutostart, autostartTouched),
    setContextMenu: hostSwitch(setContextMenuState, setContextMenuRegistered, contextMenuTouched),
    setVerb: (verb, on) => change(() => (on ? allow.allowVerb(verb) : allow.disallowVerb(verb))),
    setStrictApps: (on) => change(() => allow.setStrictApps(on)),
    setConfirmSensitive: (on) => change(() => allow.setConfirmSensitive(on)),
    setApp: (app, on) =>
      change(() => (on ? allow.allowApp(app.name, app.path) : allow.disallowApp(app.name))),
    rescan,
    removeRule: (rule) => {
      forgetRule(rule);
      setRules(readRules());
    },
    restoreRule: (rule) => {
      putBackRule(rule);
      setRules(readRules());
    },
  };
}
