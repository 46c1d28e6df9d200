// A recipe as a list: each entry with its class, title and detail, what it touches, and the line
// a run left under it; the step a run is on stands out, and a pending question of the proposal
// sits right after the trigger.
import {
  Bell,
  Circle,
  Clock,
  File,
  Hand,
  Inbox,
  MessageCircle,
  Plug,
  Radio,
  Repeat,
  Shield,
  Sparkles,
  Split,
  Table,
  Wrench,
  type LucideIcon,
} from "lucide-react";
import type { ProposalQuestion } from "./v3AgentsApi";
import type { RecipeClass, RecipeEffect, RecipeEntry } from "./recipe";

const CLASS_LABELS: Record<RecipeClass, string> = {
  when: "Cuándo",
  step: "Paso",
  if: "Condición",
  out: "Entrega",
};

export const EFFECT_TAGS: Record<RecipeEffect, string> = {
  read: "Solo lee",
  write: "Escribe en tu casa",
  self: "Te avisa a ti",
  out: "Sale de tu casa",
};

const ICONS: Record<string, LucideIcon> = {
  clock: Clock,
  repeat: Repeat,
  radio: Radio,
  chat: MessageCircle,
  plug: Plug,
  inbox: Inbox,
  hand: Hand,
  sparkles: Sparkles,
  bell: Bell,
  table: Table,
  file: File,
  split: Split,
  shield: Shield,
  wrench: Wrench,
};

/** Seconds between one entry and the next as they fade in. */
const FADE_STEP_S = 0.07;

export interface RecipeQuestion extends ProposalQuestion {
  onAnswer(yes: boolean): void;
  disabled?: boolean;
}

export interface RecipeViewProps {
  recipe: readonly RecipeEntry[];
  agente: string;
  /** The line a run left under each step, by step id. */
  outcomes?: ReadonlyMap<string, string>;
  /** The step id to highlight. */
  activo?: string;
  /** A text that takes the trigger's detail (the run's start, its input). */
  primeraLinea?: string;
  pregunta?: RecipeQuestion | null;
}

export function RecipeView({
  recipe,
  agente,
  outcomes,
  activo,
  primeraLinea,
  pregunta,
}: RecipeViewProps) {
  const items = recipe.map((entry, at) => {
    const Icon = ICONS[entry.ic] ?? Circle;
    const outcome = entry.id ? outcomes?.get(entry.id) : undefined;
    const detail = at === 0 && primeraLinea !== undefined ? primeraLinea : entry.d;
    return (
      <li
        key={entry.id || `cuando-${at}`}
        className={`ag3-rec-entry ${entry.clase}${entry.id && entry.id === activo ? " activo" : ""}`}
        style={{ animationDelay: `${at * FADE_STEP_S}s` }}
        aria-label={`${CLASS_LABELS[entry.clase]}: ${entry.t}`}
      >
        <span className="ag3-rec-ic" aria-hidden>
          <Icon size={15} />
        </span>
        <div className="ag3-rec-text">
          <div className="ag3-rec-head">
            <span className="ag3-rec-class">{CLASS_LABELS[entry.clase]}</span>
            {at > 0 && <span className={`ag3-rec-fx ${entry.fx}`}>{EFFECT_TAGS[entry.fx]}</span>}
          </div>
          <div className="ag3-rec-t">{entry.t}</div>
          {detail && <div className="ag3-rec-d">{detail}</div>}
          {outcome !== undefined && <div className="ag3-rec-out">{outcome}</div>}
        </div>
      </li>
    );
  });
  if (pregunta)
    items.splice(
      Math.min(1, items.length),
      0,
      <li
        key="pregunta"
        className="ag3-rec-entry pregunta"
        style={{ animationDelay: `${FADE_STEP_S}s` }}
      >
        <div className="ag3-rec-text" role="group" aria-label={`${agente} pregunta`}>
          <div className="ag3-rec-class">{`${agente} pregunta`}</div>
          <div className="ag3-rec-t">{pregunta.text}</div>
          <div className="ag3-rec-btns">
            <button
              type="button"
              className="cf-btn primary"
              disabled={pregunta.disabled}
              onClick={() => pregunta.onAnswer(true)}
            >
              {pregunta.yes}
            </button>
            <button
              type="button"
              className="cf-btn"
              disabled={pregunta.disabled}
              onClick={() => pregunta.onAnswer(false)}
            >
              {pregunta.no}
            </button>
          </div>
        </div>
      </li>,
    );
  return (
    <ol className="ag3-rec" aria-label="Receta">
      {items}
    </ol>
  );
}
