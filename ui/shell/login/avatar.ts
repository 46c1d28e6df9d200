// A profile's avatar colours come from its name alone, so the same name looks the same on every
// load and in every window.
export const AVATAR_PALETTE: readonly (readonly [background: string, text: string])[] = [
  ["#e8f4fd", "#1d6fa4"],
  ["#eaf7ec", "#1a7a3c"],
  ["#fef3e2", "#b45309"],
  ["#f3eafd", "#7c3aed"],
  ["#fdeaea", "#b91c1c"],
  ["#e8fdf5", "#0f766e"],
  ["#fdf2f8", "#be185d"],
  ["#f5f5f5", "#374151"],
];

/**
 * The palette index of a name. Only the shifted term is cut to 32 bits; the running sum stays a
 * double, which is what makes long names land where they have always landed.
 */
export function avatarIndex(name: string): number {
  let hash = 0;
  for (let at = 0; at < name.length; at += 1) {
    const shifted = (hash | 0) << 5;
    hash = name.charCodeAt(at) + (shifted - hash);
  }
  return Math.abs(hash) % AVATAR_PALETTE.length;
}

/** The avatar's background and text colours for a name. */
export function avatarColours(name: string): { background: string; text: string } {
  const [background, text] = AVATAR_PALETTE[avatarIndex(name)] ?? AVATAR_PALETTE[0];
  return { background, text };
}

/** The avatar's letter: the name's first character (a whole one, never half a pair) in upper case. */
export function avatarInitial(name: string): string {
  const [first = ""] = Array.from(name.trim());
  return first.toUpperCase();
}
