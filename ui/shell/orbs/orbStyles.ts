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

.vel-orb {
  --orb-core: calc(var(--orb-size) * 0.9);
  position: relative;
  width: var(--orb-size);
  height: var(--orb-size);
  flex: none;
  transition: transform 0.7s var(--spring-fast, ease);
  -webkit-tap-highlight-color: transparent;
}
.vel-orb:hover { transform: scale(1.03); }
.vel-orb[data-clickable="true"] { cursor: pointer; }
.vel-orb > * { pointer-events: none; }

/* The glow is a gradient that reaches nothing at its own edge, never a blur: a blurred layer is
   cut to its box where the web view draws without a compositor, a hard square around the orb. */
.vel-orb-halo {
  position: absolute;
  left: 50%; top: 50%;
  width: calc(var(--orb-core) * 2.1);
  height: calc(var(--orb-core) * 2.1);
  margin: calc(var(--orb-core) * -1.05);
  border-radius: 50%;
  background: radial-gradient(
    circle closest-side,
    color-mix(in srgb, var(--accent) 90%, transparent) 0%,
    color-mix(in srgb, var(--accent) 55%, transparent) 32%,
    color-mix(in srgb, var(--accent) 22%, transparent) 58%,
    color-mix(in srgb, var(--accent) 7%, transparent) 80%,
    transparent 100%
  );
  --orb-halo-opacity: inherit;
  --orb-halo-scale: inherit;
  opacity: var(--orb-halo-opacity);
  transform: scale(var(--orb-halo-scale));
  will-change: opacity, transform;
}

.vel-orb-particles {
  position: absolute;
  left: 50%; top: 50%;
  /* The canvas's own size is set where it is drawn, around the farthest a particle goes. */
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

.vel-orb[data-reduced="true"] * {
  animation: none !important;
}
@media (prefers-reduced-motion: reduce) {
  .vel-orb *, .vel-orb-pulse { animation: none !important; }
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
