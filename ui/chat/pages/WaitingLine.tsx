import { Brain, Database, Globe, Loader2, Sparkles, type LucideIcon } from "lucide-react";
import type { LoadingStatus } from "../useChat";

const ICONS: Record<string, LucideIcon> = {
  brain: Brain,
  globe: Globe,
  database: Database,
  sparkles: Sparkles,
};

/** What the assistant is doing before its answer begins. */
export function WaitingLine({ status }: { status: LoadingStatus | null }) {
  const Icon = (status?.icon && ICONS[status.icon]) || Loader2;
  return (
    <div
      role="status"
      data-testid="waiting"
      className="flex items-center gap-2 px-1 py-2 text-sm text-vel-text-secondary"
    >
      <Icon
        aria-hidden
        data-icon={status?.icon && ICONS[status.icon] ? status.icon : "spinner"}
        className={`h-4 w-4 ${Icon === Loader2 ? "animate-spin" : "animate-pulse"}`}
      />
      <span>{status?.text || "Pensando..."}</span>
    </div>
  );
}
