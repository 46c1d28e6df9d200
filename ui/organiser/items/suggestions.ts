// The box's suggestions about items, their texts in each design, and the v3 page's postponed ones.
export interface ItemSuggestion {
  id: string;
  kind: string;
  payload: Record<string, unknown>;
}

export function readSuggestions(raw: unknown): ItemSuggestion[] {
  const list = raw && typeof raw === "object" ? (raw as { items?: unknown }).items : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry: unknown) => {
    if (!entry || typeof entry !== "object") return [];
    const s = entry as Record<string, unknown>;
    if (typeof s.id !== "string" && typeof s.id !== "number") return [];
    const payload =
      s.payload && typeof s.payload === "object" ? (s.payload as Record<string, unknown>) : {};
    return [{ id: String(s.id), kind: typeof s.kind === "string" ? s.kind : "", payload }];
  });
}

const word = (value: unknown) => (typeof value === "string" && value.trim() ? value.trim() : null);
const number = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

/** The classic page's text; every suggestion has one. */
export function classicSuggestionText(s: ItemSuggestion): string {
  const p = s.payload;
  switch (s.kind) {
    case "recurring_list": {
      const times = number(p.occurrences);
      return (
        `Creas la lista "${word(p.title_pattern) ?? "lista"}" los ${word(p.weekday_label) ?? ""}` +
        `${times !== null ? ` (${times} veces)` : ""}. ` +
        "¿Quieres que te la prepare automáticamente cada semana?"
      );
    }
    case "completion_lag":
      return (
        `Tus tareas con etiqueta "${word(p.tag) ?? ""}" tardan en promedio ` +
        `${number(p.avg_lag_days) ?? ""} días. ¿Te recuerdo antes?`
      );
    case "metadata_gap":
      return "Algunas notas tuyas podrían beneficiarse de más contexto. Revísalas.";
    case "co_occurrence":
      return "He notado que ciertos elementos aparecen juntos en tus listas. ¿Configuro un grupo?";
    default:
      return "Sugerencia disponible";
  }
}

/** The v3 page's text, or null when the suggestion lacks what its text needs (then it is hidden). */
export function v3SuggestionText(s: ItemSuggestion): string | null {
  const p = s.payload;
  if (s.kind === "recurring_list") {
    const title = word(p.title_pattern);
    const day = word(p.weekday_label);
    if (!title || !day) return null;
    const plural = day.endsWith("s") ? day : `${day}s`;
    const times = number(p.occurrences);
    const often = times !== null ? ` (${times} veces últimamente)` : "";
    return `Armas la lista «${title}» los ${plural}${often}. ¿Te la preparo cada ${day}?`;
  }
  if (s.kind === "completion_lag") {
    const tag = word(p.tag);
    if (!tag) return null;
    const days = number(p.avg_lag_days);
    const lag = days !== null ? ` unos ${Math.round(days)} días` : "";
    return `Tus tareas de «${tag}» tardan${lag} en cerrarse. ¿Te las recuerdo antes?`;
  }
  return null;
}

export const POSTPONED_KEY = "v3_items_sug_luego";

/** The stored map of postponed suggestions; anything unreadable reads as none. */
export function readPostponed(raw: string | null): Record<string, string> {
  if (!raw) return {};
  try {
    const value: unknown = JSON.parse(raw);
    if (!value || typeof value !== "object" || Array.isArray(value)) return {};
    return Object.fromEntries(
      Object.entries(value).filter(
        (entry): entry is [string, string] => typeof entry[1] === "string",
      ),
    );
  } catch {
    return {};
  }
}

/** Hidden until the end of the stored day: a suggestion postponed today shows again tomorrow. */
export const isPostponed = (map: Record<string, string>, id: string, today: string) =>
  map[id] !== undefined && map[id] >= today;
