// The box's scope catalogue and the rules both designs follow when a key's scopes are chosen: a
// selection always holds what its scopes imply, a scope goes away with everything that needs it, and
// the summary says in words what a key with that selection may do.

export interface Scope {
  scope: string;
  label: string;
  help: string;
  /** The group it is shown under; "" when the box gave none. */
  group: string;
  implies: string[];
  tools: string[];
}

export interface ScopePreset {
  id: string;
  label: string;
  help: string;
  scopes: string[];
}

export interface ScopeCatalogue {
  scopes: Scope[];
  presets: ScopePreset[];
  /** What a new key starts with; ["chat"] when the box gave nothing. */
  defaults: string[];
}

export const EMPTY_CATALOGUE: ScopeCatalogue = { scopes: [], presets: [], defaults: ["chat"] };

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");
const texts = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === "string" && x !== "") : [];

/** The catalogue as the box answers it; entries without an id are left out. */
export function readCatalogue(answer: unknown): ScopeCatalogue {
  const raw = record(answer);
  const scopes = (Array.isArray(raw.scopes) ? raw.scopes : [])
    .map(record)
    .filter((s) => text(s.scope) !== "")
    .map((s) => ({
      scope: text(s.scope),
      label: text(s.label),
      help: text(s.help),
      group: text(s.group),
      implies: texts(s.implies),
      tools: texts(s.tools),
    }));
  const presets = (Array.isArray(raw.presets) ? raw.presets : [])
    .map(record)
    .filter((p) => text(p.id) !== "")
    .map((p) => ({
      id: text(p.id),
      label: text(p.label),
      help: text(p.help),
      scopes: texts(p.scopes),
    }));
  const defaults = texts(raw.defaults);
  return { scopes, presets, defaults: defaults.length > 0 ? defaults : ["chat"] };
}

/**
 * The selection with everything its scopes imply, transitively, in catalogue order; ids the
 * catalogue does not know stay at the end as they came. A cycle of implications ends where it
 * meets a scope already taken.
 */
export function closure(selection: readonly string[], catalogue: ScopeCatalogue): string[] {
  const byId = new Map(catalogue.scopes.map((s) => [s.scope, s]));
  const taken = new Set<string>();
  const queue = [...selection];
  while (queue.length > 0) {
    const id = queue.shift() as string;
    if (taken.has(id)) continue;
    taken.add(id);
    queue.push(...(byId.get(id)?.implies ?? []));
  }
  const known = catalogue.scopes.map((s) => s.scope).filter((id) => taken.has(id));
  const unknown = [...taken].filter((id) => !byId.has(id));
  return [...known, ...unknown];
}

export const turnOn = (selection: readonly string[], id: string, catalogue: ScopeCatalogue) =>
  closure([...selection, id], catalogue);

/** The selection without the scope and without every scope that implies it, transitively. */
export function turnOff(selection: readonly string[], id: string, catalogue: ScopeCatalogue) {
  const gone = new Set([id]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const scope of catalogue.scopes) {
      if (!gone.has(scope.scope) && scope.implies.some((implied) => gone.has(implied))) {
        gone.add(scope.scope);
        grew = true;
      }
    }
  }
  return closure(selection, catalogue).filter((scope) => !gone.has(scope));
}

const sameSet = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((x) => b.includes(x));

/** The preset whose scopes, completed, are exactly the completed selection; null for none. */
export function currentPreset(
  selection: readonly string[],
  catalogue: ScopeCatalogue,
): ScopePreset | null {
  const chosen = closure(selection, catalogue);
  return (
    catalogue.presets.find((preset) => sameSet(closure(preset.scopes, catalogue), chosen)) ?? null
  );
}

export interface ScopeGroup {
  group: string;
  scopes: Scope[];
}

/** The catalogue's scopes by group, "Otros" for those without one, groups in order of appearance. */
export function scopeGroups(catalogue: ScopeCatalogue): ScopeGroup[] {
  const groups: ScopeGroup[] = [];
  for (const scope of catalogue.scopes) {
    const name = scope.group || "Otros";
    let group = groups.find((g) => g.group === name);
    if (!group) {
      group = { group: name, scopes: [] };
      groups.push(group);
    }
    group.scopes.push(scope);
  }
  return groups;
}

/** A scope's label as the box gave it, its id when it has none or the catalogue lacks it. */
export function scopeLabel(id: string, catalogue: ScopeCatalogue): string {
  return catalogue.scopes.find((s) => s.scope === id)?.label || id;
}

const EFFECT = "tools:effect";
const DIRECT = "tools:effect:direct";
const AGENTS_READ = "agents:read";
const AGENTS_RUN = "agents:run";
const READ = "tools:read";

/** The lower-case labels the summaries list: a scope that a stronger one covers is left out. */
function summaryLabels(chosen: readonly string[], catalogue: ScopeCatalogue): string[] {
  return chosen
    .filter((id) => !(id === EFFECT && chosen.includes(DIRECT)))
    .filter((id) => !(id === AGENTS_READ && chosen.includes(AGENTS_RUN)))
    .map((id) => scopeLabel(id, catalogue).toLocaleLowerCase("es"));
}

function endings(chosen: readonly string[]): string {
  return (
    (chosen.includes(READ) ? "" : " No ve nada tuyo.") +
    (chosen.includes(DIRECT) ? " Actuará sin preguntarte." : "")
  );
}

/** "a", "a y b", "a, b y c". */
export function joinWithY(items: readonly string[]): string {
  if (items.length <= 1) return items.join("");
  return `${items.slice(0, -1).join(", ")} y ${items[items.length - 1]}`;
}

export type SummaryTone = "bad" | "good" | "attention";

export interface ScopeSummary {
  text: string;
  tone: SummaryTone;
}

/** What a key with this selection may do, in the v3 words. */
export function scopeSummary(
  selection: readonly string[],
  catalogue: ScopeCatalogue,
): ScopeSummary {
  const chosen = closure(selection, catalogue);
  if (chosen.length === 0) {
    return { text: "Todavía no puede hacer nada: elige al menos una cosa.", tone: "attention" };
  }
  return {
    text: `Podrá ${joinWithY(summaryLabels(chosen, catalogue))}.${endings(chosen)}`,
    tone: chosen.includes(DIRECT) ? "bad" : "good",
  };
}

/** The classic form's "Podrá:" line. */
export function classicScopeSummary(
  selection: readonly string[],
  catalogue: ScopeCatalogue,
): string {
  const chosen = closure(selection, catalogue);
  if (chosen.length === 0) return "Elige al menos un permiso.";
  return `Podrá: ${summaryLabels(chosen, catalogue).join(", ")}.${endings(chosen)}`;
}
