// The orbs' style sheet travels with their module, so any page that mounts an orb has its
// keyframes whether or not the page's own style sheet knows about orbs. The page's policy allows
// style elements; the sheet is written once per document.
const STYLE_ELEMENT_ID = "vel-orb-styles";

const ORB_CSS = `
/* The frame loop writes these on the orb's root every frame. They do not inherit, so a change
   restyles only the few layers that ask for them, never the particles. */
@property --orb-core-scale { syntax: "<number>"; inherits: false; initial-value: 1; }
@property --orb-bright { syntax: "<number>"; inherits: false; initial-value: 1; }
@property --orb-halo-opacity { syntax: "<number>"; inherits: false; initial-value: 0; }
@property --orb-halo-scale { syntax: "<number>"; inherits: false; initial-value: 1; }
@property --orb-layer-scale { syntax: "<number>"; inherits: false; initial-value: 1; }

.vel-orb {
  --orb-core: calc(var(--orb-size) * 0.9);
  /* Particle keyframes are written for an orbit of 100 px and scaled to the real one, because
     keyframes that read custom properties cannot run off the main thread. */
  --orb-k: calc(var(--orb-size) * 0.45 / 100px);
  --orb-travel: 4.2s;
  --orb-spin: 30s;
  position: relative;
  width: var(--orb-size);
  height: var(--orb-size);
  flex: none;
  transition: transform 0.7s var(--spring-fast, ease);
  -webkit-tap-highlight-color: transparent;
}
.vel-orb:hover { transform: scale(1.03); }
.vel-orb[data-clickable="true"] { cursor: pointer; }
.vel-orb[data-state="processing"] { --orb-spin: 9s; }
.vel-orb > * { pointer-events: none; }

.vel-orb-halo {
  position: absolute;
  left: 50%; top: 50%;
  width: calc(var(--orb-core) * 1.65);
  height: calc(var(--orb-core) * 1.65);
  margin: calc(var(--orb-core) * -0.825);
  border-radius: 50%;
  background: radial-gradient(circle, var(--accent) 0%, color-mix(in srgb, var(--accent) 40%, transparent) 45%, transparent 70%);
  filter: blur(28px);
  --orb-halo-opacity: inherit;
  --orb-halo-scale: inherit;
  opacity: var(--orb-halo-opacity);
  transform: scale(var(--orb-halo-scale));
  will-change: opacity, transform;
}

.vel-orb-sphere {
  position: absolute;
  left: 50%; top: 50%;
  width: 0; height: 0;
  transform-style: preserve-3d;
  --orb-layer-scale: inherit;
  animation: vel-orb-spin var(--orb-spin) linear infinite;
}
.vel-orb-layer {
  position: absolute;
  transform-style: preserve-3d;
  --orb-layer-scale: inherit;
  transform: scale3d(
    calc(var(--orb-k) * var(--orb-layer-scale)),
    calc(var(--orb-k) * var(--orb-layer-scale)),
    calc(var(--orb-k) * var(--orb-layer-scale))
  );
}
.vel-orb-p {
  position: absolute;
  transform-style: preserve-3d;
  transform: rotateY(var(--yaw)) rotateX(var(--pitch));
}
.vel-orb-p > i {
  position: absolute;
  width: var(--dot); height: var(--dot);
  margin: calc(var(--dot) / -2);
  border-radius: 50%;
  /* Light pages would swallow white dots, so they take the accent there. */
  background: radial-gradient(circle, var(--accent) 40%, transparent 75%);
  opacity: 0;
  transform: translateZ(100px);
  animation: vel-orb-shimmer 13s ease-in-out var(--delay) infinite;
}
.dark .vel-orb-p > i {
  background: radial-gradient(circle, white 35%, color-mix(in srgb, var(--accent) 60%, white) 70%, transparent);
}
.vel-orb[data-state="listening"] .vel-orb-p > i,
.vel-orb[data-state="speaking"] .vel-orb-p > i {
  animation: vel-orb-stream var(--orb-travel) cubic-bezier(0.3, 0, 0.6, 1) var(--delay) infinite;
}
.vel-orb[data-state="absorbing"] .vel-orb-p > i {
  animation: vel-orb-absorb 3.6s cubic-bezier(0.5, 0, 0.8, 0.6) var(--delay) infinite;
}
.vel-orb[data-state="processing"] .vel-orb-p > i {
  animation: vel-orb-orbit 4.5s ease-in-out var(--delay) infinite alternate;
}
.vel-orb[data-birth="forming"] .vel-orb-p > i { animation: none; opacity: 0; }
.vel-orb[data-birth="particles"] .vel-orb-p > i {
  animation: vel-orb-burst 1.4s cubic-bezier(0.16, 1, 0.3, 1) calc(var(--i) * 3ms) 1 both;
}

.vel-orb-core {
  position: absolute;
  left: 50%; top: 50%;
  width: var(--orb-core); height: var(--orb-core);
  margin: calc(var(--orb-core) / -2);
  border-radius: 50%;
  background:
    radial-gradient(circle at 35% 35%, rgba(255, 255, 255, 0.95) 0%, rgba(255, 255, 255, 0.55) 18%, transparent 46%),
    radial-gradient(circle at 70% 72%, color-mix(in srgb, var(--accent) 55%, black) 0%, transparent 70%),
    var(--accent);
  box-shadow: 0 0 calc(var(--orb-size) * 0.12) color-mix(in srgb, var(--accent) 45%, transparent);
  --orb-core-scale: inherit;
  --orb-bright: inherit;
  filter: brightness(var(--orb-bright));
  transform: scale(var(--orb-core-scale));
  will-change: transform, filter;
}
.dark .vel-orb-core {
  background:
    radial-gradient(circle at 35% 35%, rgba(255, 255, 255, 0.9) 0%, rgba(255, 255, 255, 0.18) 14%, transparent 34%),
    radial-gradient(circle at 72% 75%, black 0%, rgba(0, 0, 0, 0.75) 35%, transparent 75%),
    radial-gradient(circle at 50% 50%, color-mix(in srgb, var(--accent) 70%, black) 0%, var(--accent) 100%);
  box-shadow:
    0 0 calc(var(--orb-size) * 0.16) color-mix(in srgb, var(--accent) 75%, transparent),
    0 0 calc(var(--orb-size) * 0.05) color-mix(in srgb, var(--accent) 90%, white) inset;
}
.vel-orb-core::before,
.vel-orb-core::after {
  content: "";
  position: absolute;
  border-radius: 50%;
  background: radial-gradient(circle, rgba(255, 255, 255, 0.85), transparent 70%);
}
.vel-orb-core::before { left: 18%; top: 14%; width: 22%; height: 14%; transform: rotate(-35deg); }
.vel-orb-core::after { left: 12%; top: 30%; width: 7%; height: 7%; opacity: 0.7; }

.vel-orb-bloom {
  position: absolute;
  left: 50%; top: 50%;
  width: calc(var(--orb-core) * 2.4); height: calc(var(--orb-core) * 2.4);
  margin: calc(var(--orb-core) * -1.2);
  border-radius: 50%;
  background: radial-gradient(circle, color-mix(in srgb, var(--accent) 55%, white) 0%, transparent 62%);
  opacity: 0;
}
.vel-orb[data-birth="forming"] .vel-orb-core { animation: vel-orb-form 1.4s cubic-bezier(0.22, 1, 0.36, 1) both; }
.vel-orb[data-birth="forming"] .vel-orb-bloom { animation: vel-orb-bloom 2.8s ease-out both; }

.vel-orb-pulse { animation: vel-orb-pulse 520ms ease-out; }

.vel-orb[data-reduced="true"] *,
.vel-orb[data-reduced="true"] .vel-orb-p > i {
  animation: none !important;
}
.vel-orb[data-reduced="true"] .vel-orb-p > i { opacity: 0.3; }
@media (prefers-reduced-motion: reduce) {
  .vel-orb *, .vel-orb-pulse { animation: none !important; }
  .vel-orb .vel-orb-p > i { opacity: 0.3; }
}

@keyframes vel-orb-spin {
  from { transform: rotateX(15deg) rotateY(0deg); }
  to { transform: rotateX(15deg) rotateY(360deg); }
}
@keyframes vel-orb-shimmer {
  0%, 100% { transform: translateZ(100px); opacity: 0; }
  50% { transform: translateZ(106px); opacity: 0.32; }
}
@keyframes vel-orb-stream {
  0% { transform: translateZ(96px); opacity: 0; }
  12% { opacity: 0.85; }
  65% { opacity: 0.55; }
  100% { transform: translateZ(180px); opacity: 0; }
}
@keyframes vel-orb-absorb {
  0% { transform: translateZ(180px); opacity: 0; }
  25% { opacity: 0.85; }
  80% { opacity: 0.55; }
  100% { transform: translateZ(45px); opacity: 0; }
}
@keyframes vel-orb-orbit {
  from { transform: translateZ(106px); opacity: 0.75; }
  to { transform: translateZ(138px); opacity: 0.45; }
}
@keyframes vel-orb-burst {
  0% { transform: translateZ(20px); opacity: 0; }
  20% { opacity: 0.95; }
  100% { transform: translateZ(100px); opacity: 0.3; }
}
@keyframes vel-orb-form {
  0% { transform: scale(0.04); filter: brightness(2.6); }
  65% { transform: scale(1.08); filter: brightness(1.5); }
  100% { transform: scale(1); filter: brightness(1); }
}
@keyframes vel-orb-bloom {
  0% { opacity: 0; transform: scale(0.3); }
  30% { opacity: 0.9; }
  100% { opacity: 0; transform: scale(1); }
}
@keyframes vel-orb-pulse {
  0%, 100% { transform: scale(1); filter: brightness(1); }
  40% { transform: scale(1.1); filter: brightness(1.18); }
}
`;

/** Puts the orbs' style sheet into the document once. */
export function ensureOrbStyles(doc: Document = document): void {
  if (doc.getElementById(STYLE_ELEMENT_ID)) return;
  const element = doc.createElement("style");
  element.id = STYLE_ELEMENT_ID;
  element.textContent = ORB_CSS;
  doc.head.appendChild(element);
}
