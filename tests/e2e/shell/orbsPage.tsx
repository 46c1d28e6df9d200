// A bare test page for the orbs: anchors laid out absolutely inside one scrolling box, and a
// v3-style corner for the canvas orb. Each call renders synchronously, so a spec can read the
// computed styles of the state it just asked for.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import {
  CanvasOrb,
  OrbAnchor,
  SharedOrbProvider,
  setOrbHandoff,
  type OrbState,
} from "../../../ui/shell/orbs";

export interface AnchorSpec {
  id: string;
  size: number;
  left: number;
  top: number;
  state?: OrbState;
}

export interface CanvasSpec {
  mode: string;
  size: number;
  activo?: boolean;
  /** Puts the canvas this far down the scrolling box, to take it out of view. */
  top?: number;
  level?: number;
}

let orbRoot: Root | null = null;
let canvasRoot: Root | null = null;
const level = { current: 0 as number | null };

function mountPoint(id: string): HTMLElement {
  const existing = document.getElementById(id);
  if (existing) return existing;
  const element = document.createElement("div");
  element.id = id;
  document.body.append(element);
  return element;
}

function Scene({ anchors }: { anchors: AnchorSpec[] }) {
  return (
    <SharedOrbProvider>
      <div
        id="scroller"
        style={{ position: "absolute", left: 0, top: 0, width: 800, height: 600, overflow: "auto" }}
      >
        <div style={{ position: "relative", width: 2000, height: 4000 }}>
          {anchors.map((a) => (
            <OrbAnchor
              key={a.id}
              id={a.id}
              size={a.size}
              state={a.state}
              style={{ position: "absolute", left: a.left, top: a.top }}
            />
          ))}
        </div>
      </div>
    </SharedOrbProvider>
  );
}

function CanvasScene({ spec }: { spec: CanvasSpec }) {
  return (
    <div
      id="canvas-scroller"
      className="v3"
      data-tema="oscuro"
      style={{ position: "absolute", left: 900, top: 0, width: 340, height: 340, overflow: "auto" }}
    >
      <div style={{ height: 4000, paddingTop: spec.top ?? 0 }}>
        <div style={{ width: spec.size }}>
          <CanvasOrb
            mode={spec.mode}
            activo={spec.activo}
            nivel={spec.level === undefined ? undefined : level}
          />
        </div>
      </div>
    </div>
  );
}

export function anchors(list: AnchorSpec[]) {
  orbRoot ??= createRoot(mountPoint("orbs"));
  const root = orbRoot;
  flushSync(() => root.render(<Scene anchors={list} />));
}

export function handoff(x: number, y: number, size: number, ageMs: number) {
  setOrbHandoff({ x, y, size }, Date.now() - ageMs);
}

export function canvas(spec: CanvasSpec) {
  if (spec.level !== undefined) level.current = spec.level;
  canvasRoot ??= createRoot(mountPoint("canvas"));
  const root = canvasRoot;
  flushSync(() => root.render(<CanvasScene spec={spec} />));
}
