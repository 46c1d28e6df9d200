// What each slot shows until its area lands: a plain panel with the slot's name. The stage stays
// empty and transparent.
import type { ReactElement, ReactNode } from "react";

/** A slot's panel; a screen fills the window, a shell's bar above its page does not. */
function Panel({ name, bar, children }: { name: string; bar?: boolean; children?: ReactNode }) {
  return (
    <section
      aria-label={name}
      data-slot={name}
      className={`flex flex-col items-center justify-center gap-3 p-6 text-center ${bar ? "" : "min-h-screen"}`}
    >
      <p className="font-mono text-sm opacity-70">{name}</p>
      {children}
    </section>
  );
}

/** A slot that only names itself, whatever it is given. */
export function placeholder(name: string): () => ReactElement {
  const Placeholder = () => <Panel name={name} />;
  Placeholder.displayName = name;
  return Placeholder;
}

/** The stage window's page: nothing, over the window's transparent background. */
export function EmptyRoute() {
  return null;
}
