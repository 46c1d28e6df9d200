// What each slot shows until its area lands: a plain panel with the slot's name, and for the
// screens the app cannot be left on without, the one control that moves it on ("Reintentar",
// "Iniciar sesión"). The island and the stage stay empty and transparent.
import { useEffect, type ReactElement, type ReactNode } from "react";
import { armDesktopBridges, bindFullscreenKey } from "../desktop";
import { currentWindow } from "../platform";
import type { ClassicKioskPageProps, ConnectionScreenProps, V3KioskPageProps } from "./slots";

const BUTTON =
  "rounded-md border border-current px-3 py-1 text-sm opacity-80 transition-opacity hover:opacity-100";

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

export function placeholderConnection(
  name: string,
): (props: ConnectionScreenProps) => ReactElement {
  const Placeholder = ({ onRetry }: ConnectionScreenProps) => (
    <Panel name={name}>
      <button type="button" className={BUTTON} onClick={() => onRetry(false)}>
        Reintentar
      </button>
    </Panel>
  );
  Placeholder.displayName = name;
  return Placeholder;
}

function LoginButton({ onClick }: { onClick(): void }) {
  return (
    <button type="button" className={BUTTON} onClick={onClick}>
      Iniciar sesión
    </button>
  );
}

export function ClassicKioskPlaceholder({ onLoginRequest }: ClassicKioskPageProps) {
  return (
    <Panel name="ClassicKioskPage">
      <LoginButton onClick={onLoginRequest} />
    </Panel>
  );
}

export function V3KioskPlaceholder({ onLogin }: V3KioskPageProps) {
  return (
    <Panel name="V3KioskPage">
      <LoginButton onClick={onLogin} />
    </Panel>
  );
}

/** The stage window's page: nothing, over the window's transparent background. */
export function EmptyRoute() {
  return null;
}

/**
 * The island window's page. The window is always on top across the top of the screen, so while
 * it shows nothing it must let every click through to the desktop below.
 */
export function IslandRoutePlaceholder() {
  useEffect(() => {
    currentWindow()
      ?.setIgnoreCursorEvents(true)
      .catch(() => {
        // The host starts the island click-through already; nothing is lost.
      });
  }, []);
  return null;
}

/** The desktop events reach the main window's pages until the desktop agent takes this over. */
export function startDesktopBridges(): void {
  armDesktopBridges();
  bindFullscreenKey();
}
