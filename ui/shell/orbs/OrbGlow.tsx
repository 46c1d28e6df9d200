/**
 * The soft light behind a large orb. It fades out through its own gradient, reaching nothing at
 * its edge, instead of a blur: where the web view draws without a compositor, a blurred layer is
 * cut to its box and shows as a hard square around the orb.
 */
export function OrbGlow({ size, opacity }: { size: number; opacity: number }) {
  return (
    <div
      aria-hidden
      className="pointer-events-none absolute rounded-full transition-opacity duration-500"
      style={{
        width: size * 2,
        height: size * 2,
        background:
          "radial-gradient(circle closest-side, color-mix(in srgb, var(--accent) 70%, transparent) 0%, color-mix(in srgb, var(--accent) 28%, transparent) 45%, color-mix(in srgb, var(--accent) 8%, transparent) 75%, transparent 100%)",
        opacity,
      }}
    />
  );
}
