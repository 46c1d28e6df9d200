import {
  Bell,
  Ghost,
  Lock,
  Menu,
  Moon,
  Plus,
  Settings,
  Sparkles,
  Sun,
  type LucideIcon,
} from "lucide-react";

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

function HeaderButton({
  label,
  icon: Icon,
  onClick,
}: {
  label: string;
  icon: LucideIcon;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className="rounded-vel-md p-2 text-vel-text-secondary hover:bg-vel-surface-hover"
    >
      <Icon aria-hidden className="h-4 w-4" />
    </button>
  );
}

export function ClassicChatHeader(props: ClassicChatHeaderProps) {
  const Logo = props.ghost ? Ghost : Sparkles;
  return (
    <header className="flex flex-wrap items-center gap-3 border-b border-vel-border bg-vel-surface px-4 py-2.5">
      {props.onOpenList && (
        <HeaderButton label="Conversaciones" icon={Menu} onClick={props.onOpenList} />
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
      <div className="min-w-[8rem] flex-1">
        <h1 className="truncate text-sm font-semibold">{props.title}</h1>
        <p data-testid="chat-subtitle" className="truncate text-xs text-vel-text-secondary">
          {props.subtitle}
        </p>
      </div>
      {/* A narrow chat column moves its buttons, together, under the title. */}
      <div className="ml-auto flex items-center gap-3">
        <HeaderButton label="Nuevo chat" icon={Plus} onClick={props.onNew} />
        {props.onToggleDark && (
          <HeaderButton
            label={props.dark ? "Modo claro" : "Modo oscuro"}
            icon={props.dark ? Sun : Moon}
            onClick={props.onToggleDark}
          />
        )}
        {props.onNotifications && (
          <HeaderButton label="Notificaciones" icon={Bell} onClick={props.onNotifications} />
        )}
        {props.onSettings && (
          <HeaderButton label="Ajustes" icon={Settings} onClick={props.onSettings} />
        )}
        <HeaderButton label="Bloquear sesión" icon={Lock} onClick={props.onLock} />
      </div>
    </header>
  );
}
