// The classic dashboard ("Métricas"): the assistant's hero, a question for chat, the box's live
// health, the quick actions and the privacy promise.
import { useAssistantConfig } from "../client";
import { InkOrb } from "../orbs";
import { AskBox } from "./AskBox";
import { quickActions } from "./dashboardTexts";
import { HOME_API, type HomeApi } from "./homeApi";
import { PrivacyCard } from "./PrivacyCard";
import { SystemStatusCard } from "./SystemStatusCard";

export interface ClassicDashboardProps {
  /** Puts the question into chat and opens it. */
  onSearch(question: string): void;
  dark: boolean;
  api?: HomeApi;
}

export function ClassicDashboard({ onSearch, dark, api = HOME_API }: ClassicDashboardProps) {
  const { config } = useAssistantConfig();
  const name = config.name;
  const surface = dark ? "border-zinc-800 bg-zinc-900" : "border-zinc-200 bg-white";

  return (
    <div
      className={`h-full overflow-y-auto ${dark ? "bg-zinc-950 text-zinc-100" : "bg-zinc-50 text-zinc-900"}`}
    >
      <div className="mx-auto flex max-w-5xl flex-col gap-6 p-6">
        <section className="flex flex-col items-center gap-3 pt-4 text-center">
          <InkOrb size={120} />
          <h1 className="text-2xl font-semibold">Tu {name} está listo.</h1>
          <p className="text-sm opacity-70">Privado · Veloz · Exclusivo de tu hardware</p>
          <span className="rounded-full bg-emerald-500/10 px-3 py-1 text-xs font-medium text-emerald-700 dark:text-emerald-400">
            100% Local · Privado
          </span>
        </section>

        <AskBox agentName={name} onSearch={onSearch} dark={dark} />

        <SystemStatusCard api={api} dark={dark} />

        <section aria-labelledby="quick-actions">
          <h2 id="quick-actions" className="mb-3 text-sm font-semibold">
            Acciones Rápidas
          </h2>
          <ul className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            {quickActions.map((action) => (
              <li key={action.label}>
                <button
                  type="button"
                  onClick={() => onSearch(action.question)}
                  className={`flex h-full w-full flex-col items-start rounded-2xl border p-4 text-left transition-colors hover:border-accent ${surface}`}
                >
                  <span className="text-sm font-semibold">{action.label}</span>
                  <span className="text-xs opacity-70">{action.sub}</span>
                </button>
              </li>
            ))}
          </ul>
        </section>

        <PrivacyCard dark={dark} />
      </div>
    </div>
  );
}
