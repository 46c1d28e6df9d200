import { createContext, useCallback, useContext, useMemo, useRef, useState } from "react";
import type { ReactNode } from "react";
import {
  EMPTY_ROSTER,
  isAnchorVisible,
  propsChangeLook,
  registerAnchor,
  unregisterAnchor,
  type AnchorRoster,
  type OrbAnchorProps,
} from "./anchors";
import { FloatingOrb } from "./FloatingOrb";

export interface OrbAnchorEntry {
  element: HTMLElement;
  props: OrbAnchorProps;
}

/** What anchors reach through the provider. */
export interface SharedOrb {
  register(id: string, element: HTMLElement, props: OrbAnchorProps): void;
  unregister(id: string): void;
  updateProps(id: string, props: OrbAnchorProps): void;
  /** The anchor the orb sits on, or null when there is none. */
  activeId: string | null;
  /** Plays the confirming pulse on the orb when it sits on this anchor. */
  pulse(id: string): void;
}

const SharedOrbContext = createContext<SharedOrb | null>(null);

export const OUTSIDE_PROVIDER_ERROR = "OrbAnchor must be used inside <SharedOrbProvider>";

/** The provider's registry; fails loudly outside it, where an anchor would silently show nothing. */
export function useSharedOrb(): SharedOrb {
  const shared = useContext(SharedOrbContext);
  if (!shared) throw new Error(OUTSIDE_PROVIDER_ERROR);
  return shared;
}

function elementVisible(element: HTMLElement): boolean {
  const view = element.ownerDocument.defaultView ?? window;
  return isAnchorVisible(element.getBoundingClientRect(), {
    width: view.innerWidth,
    height: view.innerHeight,
  });
}

/**
 * Keeps one orb for everything below it: anchors say where it may stand, and the orb glides to
 * the one that holds it instead of each place drawing an orb of its own.
 */
export function SharedOrbProvider({ children }: { children?: ReactNode }) {
  const anchors = useRef(new Map<string, OrbAnchorEntry>());
  const roster = useRef<AnchorRoster>(EMPTY_ROSTER);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [look, setLook] = useState(0);
  const [pulses, setPulses] = useState(0);

  const commit = useCallback((next: AnchorRoster) => {
    roster.current = next;
    setActiveId(next.active);
  }, []);

  const register = useCallback(
    (id: string, element: HTMLElement, props: OrbAnchorProps) => {
      anchors.current.set(id, { element, props });
      commit(registerAnchor(roster.current, id, elementVisible(element)));
      setLook((v) => v + 1);
    },
    [commit],
  );

  const unregister = useCallback(
    (id: string) => {
      anchors.current.delete(id);
      commit(
        unregisterAnchor(roster.current, id, (other) => {
          const entry = anchors.current.get(other);
          return entry !== undefined && elementVisible(entry.element);
        }),
      );
    },
    [commit],
  );

  const updateProps = useCallback((id: string, props: OrbAnchorProps) => {
    const entry = anchors.current.get(id);
    if (!entry) return;
    const changed = propsChangeLook(entry.props, props);
    entry.props = props;
    // Click and level sources are read when used, so only a new size or look is worth a render.
    if (changed && roster.current.active === id) setLook((v) => v + 1);
  }, []);

  const pulse = useCallback((id: string) => {
    if (roster.current.active === id) setPulses((v) => v + 1);
  }, []);

  const shared = useMemo<SharedOrb>(
    () => ({ register, unregister, updateProps, activeId, pulse }),
    [register, unregister, updateProps, activeId, pulse],
  );

  const active = activeId === null ? undefined : anchors.current.get(activeId);
  return (
    <SharedOrbContext.Provider value={shared}>
      {children}
      <FloatingOrb
        activeId={activeId}
        anchor={active?.element ?? null}
        state={active?.props.state}
        look={look}
        pulses={pulses}
        current={() => (activeId === null ? undefined : anchors.current.get(activeId)?.props)}
      />
    </SharedOrbContext.Provider>
  );
}
