import { useState } from "react";
import { ReadFailure, useBoxQuery } from "../../shell/kit";
import type { Decision, ItemsApi } from "./itemsApi";
import { classicSuggestionText, type ItemSuggestion } from "./suggestions";

const ANSWERS: { label: string; action: Decision }[] = [
  { label: "Sí, gracias", action: "accept" },
  { label: "Recuérdamelo", action: "snooze" },
  { label: "No gracias", action: "dismiss" },
];

const NONE: ItemSuggestion[] = [];

/** "Sugerencias del asistente": shown while the box has pending ones. */
export function ClassicSuggestions({ api }: { api: ItemsApi }) {
  const [hidden, setHidden] = useState(false);
  const query = useBoxQuery({
    key: ["items", "suggestions"],
    source: api,
    read: async () => {
      const answer = await api.suggestions();
      if (answer.ok) return answer.value;
      throw new ReadFailure("");
    },
  });
  const suggestions = query.data ?? NONE;
  if (suggestions.length === 0) return null;
  const decide = async (s: ItemSuggestion, action: Decision) => {
    const answer = await api.decide(s.id, action);
    if (answer.ok) query.setData((now) => (now ?? NONE).filter((x) => x.id !== s.id));
  };
  return (
    <section aria-label="Sugerencias del asistente" className="rounded-vel-md bg-vel-surface p-4">
      <div className="flex items-center gap-2">
        <h2 className="font-medium">Sugerencias del asistente</h2>
        <span className="rounded-full bg-accent-light px-2 text-xs">{suggestions.length}</span>
        <button
          type="button"
          className="ml-auto text-xs text-vel-text-secondary"
          onClick={() => setHidden(!hidden)}
        >
          {hidden ? "ver" : "ocultar"}
        </button>
      </div>
      {!hidden && (
        <ul className="mt-2 flex flex-col gap-2">
          {suggestions.map((s) => (
            <li key={s.id} className="text-sm">
              <p>{classicSuggestionText(s)}</p>
              <div className="mt-1 flex gap-2">
                {ANSWERS.map(({ label, action }) => (
                  <button
                    key={action}
                    type="button"
                    className="rounded-vel-sm border border-vel-border-strong px-2 py-0.5 text-xs"
                    onClick={() => void decide(s, action)}
                  >
                    {label}
                  </button>
                ))}
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
