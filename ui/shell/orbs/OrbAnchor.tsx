import { useLayoutEffect, useRef, useState } from "react";
import type { CSSProperties, RefObject } from "react";
import { nextAnchorId, type OrbAnchorProps } from "./anchors";
import { useSharedOrb } from "./SharedOrbProvider";

/**
 * Registers `element` as a place for the shared orb for as long as the caller is mounted, and
 * keeps its props current. Returns the anchor's id and whether the orb sits on it now.
 */
export function useOrbAnchor<T extends HTMLElement>(
  id: string | undefined,
  props: OrbAnchorProps,
): { ref: RefObject<T>; anchorId: string; holdsOrb: boolean } {
  const shared = useSharedOrb();
  const [generated] = useState(nextAnchorId);
  const anchorId = id ?? generated;
  const ref = useRef<T>(null);
  const latest = useRef(props);
  latest.current = props;
  const { register, unregister, updateProps } = shared;

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    register(anchorId, element, latest.current);
    return () => unregister(anchorId);
  }, [anchorId, register, unregister]);

  useLayoutEffect(() => {
    updateProps(anchorId, props);
  });

  return { ref, anchorId, holdsOrb: shared.activeId === anchorId };
}

export interface OrbAnchorComponentProps extends OrbAnchorProps {
  className?: string;
  style?: CSSProperties;
  id?: string;
}

/** An empty square of the given size where the shared orb shows. */
export function OrbAnchor({
  size,
  state,
  getAmplitude,
  onClick,
  className,
  style,
  id,
}: OrbAnchorComponentProps) {
  const { ref, anchorId } = useOrbAnchor<HTMLDivElement>(id, {
    size,
    state,
    getAmplitude,
    onClick,
  });
  return (
    <div
      ref={ref}
      data-orb-anchor={anchorId}
      className={className}
      style={{ width: size, height: size, flex: "none", ...style }}
    />
  );
}
