import { Bell, Ghost, Lock, Menu, Moon, Plus, Settings, Sparkles, Sun } from "lucide-react";

export interface ClassicChatHeaderProps {
  title: string;
  subtitle: string;
  ghost: boolean;
  dark: boolean;
  onToggleDark?: () => void;
  /** Narrow windows: opens the conversation list over the chat. */
  onOpenList?: () => void;
  onNew(): void;
  onLock(): void;
  /** Present once the notifications panel can be shown. */
  onNotifications?: () => void;
  /** Present once the settings dialog can be shown. */
  onSettings?: () => void;
}

const BUTTON = "rounded-vel-md p-2 text-vel-text-secondary hover:bg-vel-surface-hover";

export function ClassicChatHeader(props: ClassicChatHeaderProps) {
  const Logo = props.ghost ? Ghost : Sparkles;
  return (
    <header className="flex items-center gap-3 border-b border-vel-border bg-vel-surface px-4 py-2.5">
      {props.onOpenList && (
        <button
          type="button"
          aria-label="Conversaciones"
          title="Conversaciones"
          onClick={props.onOpenList}
          className={BUTTON}
        >
          <Menu aria-hidden className="h-4 w-4" />
        </button>
      )}
      <span
        data-testid="chat-logo"
        data-ghost={String(props.ghost)}
        className={`flex h-9 w-9 flex-none items-center justify-center rounded-full ${
          props.ghost ? "bg-zinc-800 text-white" : "bg-accent text-white"
        }`}
      >
        <Logo aria-hidden className="h-5 w-5" />
      </span>
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-sm font-semibold">{props.title}</h1>
        <p data-testid="chat-subtitle" className="truncate text-xs text-vel-text-tertiary">
          {props.subtitle}
        </p>
      </div>
      <button
        type="button"
        aria-label="Nuevo chat"
        title="Nuevo chat"
        onClick={props.onNew}
        className={BUTTON}
      >
        <Plus aria-hidden className="h-4 w-4" />
      </button>
      {props.onToggleDark && (
        <button
          type="button"
          aria-label={props.dark ? "Modo claro" : "Modo oscuro"}
          title={props.dark ? "Modo claro" : "Modo oscuro"}
          onClick={props.onToggleDark}
          className={BUTTON}
        >
          {props.dark ? (
            <Sun aria-hidden className="h-4 w-4" />
          ) : (
            <Moon aria-hidden className="h-4 w-4" />
          )}
        </button>
      )}
      {props.onNotifications && (
        <button
          type="button"
          aria-label="Notificaciones"
          title="Notificaciones"
          onClick={props.onNotifications}
          className={BUTTON}
        >
          <Bell aria-hidden className="h-4 w-4" />
        </button>
      )}
      {props.onSettings && (
        <button
          type="button"
          aria-label="Ajustes"
          title="Ajustes"
          onClick={props.onSettings}
          className={BUTTON}
        >
          <Settings aria-hidden className="h-4 w-4" />
        </button>
      )}
      <button
        type="button"
        aria-label="Bloquear sesión"
        title="Bloquear sesión"
        onClick={props.onLock}
        className={BUTTON}
      >
        <Lock aria-hidden className="h-4 w-4" />
      </button>
    </header>
  );
}
