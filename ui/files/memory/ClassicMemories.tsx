// The classic memories: local filters, the list grouped by category, a new memory, editing in
// place, deleting, and the expiry badge with its menu.
import { memo, useCallback, useEffect, useMemo, useState } from "react";
import { samePropsAndPlace, VirtualList, type VirtualItem } from "../../shell/kit";
import { classicCall, classicPaths } from "./memoryApi";
import {
  CATEGORIES,
  CATEGORY_LABELS,
  CLASSIC_IMPORTANCE_LABELS,
  classicExpiryBadge,
  filterMemories,
  groupByCategory,
  IMPORTANCES,
  readMemories,
  readMemory,
  ttlDaysInput,
  ttlOriginText,
  type Category,
  type ClassicFilter,
  type Importance,
  type MemoryFact,
} from "./rules";
import { confirmText, tell } from "../../shell/asks";

export interface ClassicMemoryState {
  list: MemoryFact[];
  error: string | null;
  reload(): Promise<void>;
  replace(memory: MemoryFact): void;
  drop(id: string): void;
}

export function useClassicMemories(): ClassicMemoryState {
  const [list, setList] = useState<MemoryFact[]>([]);
  const [error, setError] = useState<string | null>(null);
  const reload = useCallback(async () => {
    try {
      const answer = await classicCall("memories/");
      if (answer.ok) {
        setList(readMemories(answer.value));
        setError(null);
      } else setError(answer.error);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    }
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);
  return {
    list,
    error,
    reload,
    replace: (memory) => setList((all) => all.map((m) => (m.id === memory.id ? memory : m))),
    drop: (id) => setList((all) => all.filter((m) => m.id !== id)),
  };
}

const input = "rounded-lg border border-current/20 bg-transparent px-3 py-2 text-sm";
const button = "rounded-lg px-3 py-1.5 text-sm font-medium";

export function ClassicOverview({
  memories,
  chunkCount,
  onOpen,
}: {
  memories: MemoryFact[];
  chunkCount: number;
  onOpen(section: "memories" | "knowledge" | "personality" | "instructions"): void;
}) {
  const critical = memories.filter((m) => m.importance === "critical").length;
  const sources = new Set(memories.map((m) => m.source)).size;
  const groups = groupByCategory(memories);
  const counters: [string, number, string?][] = [
    ["Recuerdos activos", memories.length],
    ["Documentos RAG", chunkCount],
    ["Datos criticos", critical, critical > 0 ? "requiere atencion" : undefined],
    ["Fuentes de datos", sources],
  ];
  return (
    <section className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Resumen</h2>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {counters.map(([label, n, note]) => (
          <div key={label} className="min-w-0 rounded-xl border border-current/10 p-3">
            <p className="text-2xl font-semibold">{n}</p>
            <p className="text-sm [overflow-wrap:anywhere]">{label}</p>
            {note && <p className="text-xs text-vel-danger">{note}</p>}
          </div>
        ))}
      </div>
      <div className="rounded-xl border border-current/10 p-3">
        <h3 className="mb-2 font-medium">Distribución</h3>
        {groups.map((g) => (
          <p key={g.category} className="flex justify-between text-sm">
            <span>{CATEGORY_LABELS[g.category]}</span>
            <span>{g.items.length}</span>
          </p>
        ))}
      </div>
      <div className="flex flex-wrap gap-2">
        <button type="button" className={`${button} bg-black/5`} onClick={() => onOpen("memories")}>
          Recuerdos
        </button>
        <button
          type="button"
          className={`${button} bg-black/5`}
          onClick={() => onOpen("knowledge")}
        >
          Base de Conocimiento
        </button>
        <button
          type="button"
          className={`${button} bg-black/5`}
          onClick={() => onOpen("personality")}
        >
          Personalidad
        </button>
        <button
          type="button"
          className={`${button} bg-black/5`}
          onClick={() => onOpen("instructions")}
        >
          Instrucciones
        </button>
      </div>
      <p className="text-sm opacity-70">100% Privado y Local</p>
    </section>
  );
}

export function ClassicMemories({ state, dark }: { state: ClassicMemoryState; dark: boolean }) {
  const [filter, setFilter] = useState<ClassicFilter>({
    category: "all",
    importance: "all",
    text: "",
  });
  const [creating, setCreating] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const groups = useMemo(
    () => groupByCategory(filterMemories(state.list, filter)),
    [state.list, filter],
  );
  return (
    <section className="flex flex-col gap-4">
      <div className="flex items-center justify-between">
        <h2 className="text-xl font-semibold">Recuerdos</h2>
        <button
          type="button"
          className={`${button} bg-accent text-white`}
          onClick={() => setCreating(true)}
        >
          Nuevo
        </button>
      </div>
      <div className="flex flex-wrap gap-2">
        <select
          aria-label="Categoría"
          className={input}
          value={filter.category}
          onChange={(e) => setFilter({ ...filter, category: e.target.value as Category | "all" })}
        >
          <option value="all">Todas</option>
          {CATEGORIES.map((c) => (
            <option key={c} value={c}>
              {CATEGORY_LABELS[c]}
            </option>
          ))}
        </select>
        <select
          aria-label="Importancia"
          className={input}
          value={filter.importance}
          onChange={(e) =>
            setFilter({ ...filter, importance: e.target.value as Importance | "all" })
          }
        >
          <option value="all">Todas</option>
          {IMPORTANCES.map((i) => (
            <option key={i} value={i}>
              {CLASSIC_IMPORTANCE_LABELS[i]}
            </option>
          ))}
        </select>
        <input
          aria-label="Buscar recuerdos"
          placeholder="Buscar…"
          className={`${input} flex-1`}
          value={filter.text}
          onChange={(e) => setFilter({ ...filter, text: e.target.value })}
        />
      </div>
      {creating && (
        <NewMemory
          onDone={async (message) => {
            setNotice(message);
            setCreating(false);
            await state.reload();
          }}
          onCancel={() => setCreating(false)}
        />
      )}
      {notice && <p className="text-sm text-accent">{notice}</p>}
      {state.error && <p className="text-sm text-vel-danger">{state.error}</p>}
      {groups.map((group) => (
        <div key={group.category}>
          <h3 className="mb-1 text-sm font-semibold">
            {CATEGORY_LABELS[group.category]} ({group.items.length})
          </h3>
          <VirtualList
            className="flex flex-col gap-2"
            items={group.items}
            itemKey={(m) => m.id}
            estimateSize={90}
            gap={8}
          >
            {(m, place) => (
              <MemoryRow key={place.key} place={place} memory={m} state={state} dark={dark} />
            )}
          </VirtualList>
        </div>
      ))}
    </section>
  );
}

function NewMemory({
  onDone,
  onCancel,
}: {
  onDone(message: string | null): Promise<void>;
  onCancel(): void;
}) {
  const [fact, setFact] = useState("");
  const [category, setCategory] = useState<Category>("general");
  const [importance, setImportance] = useState<Importance>("normal");
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    const text = fact.trim();
    if (!text) return;
    try {
      const answer = await classicCall("memories/", {
        body: { fact: text, category, importance, source: "manual" },
      });
      if (!answer.ok) {
        setError(answer.error);
        return;
      }
      const duplicate = (answer.value as { status?: unknown } | null)?.status === "duplicate";
      await onDone(
        duplicate ? "Ya tenías un recuerdo idéntico activo. Te muestro el original." : null,
      );
    } catch (e) {
      void tell(`Error al crear el recuerdo: ${e instanceof Error ? e.message : String(e)}`);
    }
  };
  return (
    <div className="flex flex-col gap-2 rounded-xl border border-current/10 p-3">
      <input
        aria-label="Recuerdo"
        className={input}
        placeholder="Ej: Soy ingeniero de software, vivo en Madrid..."
        value={fact}
        onChange={(e) => setFact(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") void save();
        }}
      />
      <div className="flex gap-2">
        <select
          aria-label="Categoría del recuerdo"
          className={input}
          value={category}
          onChange={(e) => setCategory(e.target.value as Category)}
        >
          {CATEGORIES.map((c) => (
            <option key={c} value={c}>
              {CATEGORY_LABELS[c]}
            </option>
          ))}
        </select>
        <select
          aria-label="Importancia del recuerdo"
          className={input}
          value={importance}
          onChange={(e) => setImportance(e.target.value as Importance)}
        >
          {IMPORTANCES.map((i) => (
            <option key={i} value={i}>
              {CLASSIC_IMPORTANCE_LABELS[i]}
            </option>
          ))}
        </select>
        <button
          type="button"
          className={`${button} bg-accent text-white`}
          onClick={() => void save()}
        >
          Guardar
        </button>
        <button type="button" className={button} onClick={onCancel}>
          Cancelar
        </button>
      </div>
      {error && <p className="text-sm text-vel-danger">{error}</p>}
    </div>
  );
}

// Drawn again only when what it shows changes: a scroll draws only the rows that come into view.
const MemoryRow = memo(function MemoryRow({
  place,
  memory,
  state,
  dark,
}: {
  place: VirtualItem;
  memory: MemoryFact;
  state: ClassicMemoryState;
  dark: boolean;
}) {
  const [editing, setEditing] = useState<{
    fact: string;
    category: Category;
    importance: Importance;
  } | null>(null);
  const [menu, setMenu] = useState(false);
  const [days, setDays] = useState("");
  const badge = classicExpiryBadge(memory, Date.now());

  const save = async () => {
    if (!editing) return;
    const answer = await classicCall(classicPaths.memoryPath(memory.id), {
      method: "PATCH",
      body: editing,
    }).catch(() => null);
    setEditing(null);
    const value = answer?.ok ? (answer.value as { status?: unknown; memory?: unknown }) : null;
    const updated = value?.status === "success" ? readMemory(value.memory) : null;
    if (updated) state.replace(updated);
  };
  const remove = async () => {
    if (!(await confirmText("Eliminar este recuerdo?", "Eliminar"))) return;
    const answer = await classicCall(classicPaths.memoryPath(memory.id), {
      method: "DELETE",
    }).catch(() => null);
    if (answer?.ok) state.drop(memory.id);
  };
  const setTtl = async (ttlDays: number | null) => {
    setMenu(false);
    const answer = await classicCall(`${classicPaths.memoryPath(memory.id)}/ttl`, {
      method: "PATCH",
      body: { ttl_days: ttlDays },
    }).catch(() => null);
    if (!answer?.ok) return;
    const raw = (answer.value ?? {}) as { expires_at?: unknown; ttl_source?: unknown };
    state.replace({
      ...memory,
      expires_at: typeof raw.expires_at === "string" ? raw.expires_at : null,
      ...(typeof raw.ttl_source === "string" ? { ttl_source: raw.ttl_source } : {}),
    });
  };

  return (
    <li
      {...place.props}
      className={`rounded-xl border border-current/10 p-3 ${dark ? "bg-white/5" : "bg-white"}`}
    >
      {editing ? (
        <div className="flex flex-wrap gap-2">
          <input
            aria-label="Editar recuerdo"
            className={`${input} flex-1`}
            value={editing.fact}
            onChange={(e) => setEditing({ ...editing, fact: e.target.value })}
          />
          <select
            aria-label="Editar categoría"
            className={input}
            value={editing.category}
            onChange={(e) => setEditing({ ...editing, category: e.target.value as Category })}
          >
            {CATEGORIES.map((c) => (
              <option key={c} value={c}>
                {CATEGORY_LABELS[c]}
              </option>
            ))}
          </select>
          <select
            aria-label="Editar importancia"
            className={input}
            value={editing.importance}
            onChange={(e) => setEditing({ ...editing, importance: e.target.value as Importance })}
          >
            {IMPORTANCES.map((i) => (
              <option key={i} value={i}>
                {CLASSIC_IMPORTANCE_LABELS[i]}
              </option>
            ))}
          </select>
          <button
            type="button"
            className={`${button} bg-accent text-white`}
            onClick={() => void save()}
          >
            Guardar
          </button>
        </div>
      ) : (
        <p className="whitespace-pre-wrap break-words text-sm">{memory.fact}</p>
      )}
      <div className="mt-1 flex flex-wrap items-center gap-2 text-xs opacity-80">
        <span>{CLASSIC_IMPORTANCE_LABELS[memory.importance]}</span>
        {memory.source !== "chat" && <span>via {memory.source}</span>}
        <span>{memory.created_at ? new Date(memory.created_at).toLocaleDateString("es") : ""}</span>
        {badge ? (
          <button
            type="button"
            className="mem-badge"
            title={badge.title}
            onClick={() => setMenu(!menu)}
          >
            {badge.text}
          </button>
        ) : (
          <button
            type="button"
            className="mem-badge mem-faint"
            title="Hacer esta memoria temporal"
            onClick={() => setMenu(!menu)}
          >
            + TTL
          </button>
        )}
        <button
          type="button"
          onClick={() =>
            setEditing({
              fact: memory.fact,
              category: memory.category,
              importance: memory.importance,
            })
          }
        >
          Editar
        </button>
        <button type="button" onClick={() => void remove()}>
          Eliminar
        </button>
      </div>
      {menu && (
        <div
          role="menu"
          aria-label="Caducidad"
          className="mt-2 flex flex-col gap-2 rounded-lg border border-current/10 p-2 text-xs"
        >
          <p className="font-semibold">{badge ? "Modificar caducidad" : "Caducidad"}</p>
          <div className="flex gap-1">
            {[1, 7, 30, 90].map((n) => (
              <button
                key={n}
                type="button"
                className={`${button} bg-black/5`}
                onClick={() => void setTtl(n)}
              >
                +{n}d
              </button>
            ))}
          </div>
          <div className="flex items-center gap-1">
            <input
              aria-label="días"
              className={`${input} w-20`}
              inputMode="numeric"
              value={days}
              onChange={(e) => setDays(e.target.value)}
            />
            <span>días</span>
            <button
              type="button"
              className={`${button} bg-black/5`}
              onClick={() => {
                const n = ttlDaysInput(days);
                if (n !== null) void setTtl(n);
              }}
            >
              OK
            </button>
          </div>
          {badge && (
            <div className="flex gap-1">
              <button
                type="button"
                className={`${button} bg-black/5`}
                onClick={() => void setTtl(null)}
              >
                Hacer permanente
              </button>
              <button
                type="button"
                className={`${button} bg-black/5`}
                onClick={() => void setTtl(1)}
              >
                Olvidar pronto (24h)
              </button>
            </div>
          )}
          {memory.ttl_source && <p>Origen: {ttlOriginText(memory.ttl_source)}</p>}
        </div>
      )}
    </li>
  );
}, samePropsAndPlace);
