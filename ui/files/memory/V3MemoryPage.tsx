// The v3 memory page: what the assistant knows about the user (summary and memories), the
// documents it reads from and the standing rules, all kept in the user's box.
import { memo, useCallback, useEffect, useMemo, useState, type KeyboardEvent } from "react";
import { samePropsAndPlace, VirtualList, type VirtualItem } from "../../shell/kit";
import type { TabId } from "../../shell/frame";
import {
  useV3Toasts,
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Row,
  type V3Toasts,
} from "../../shell/v3kit";
import { v3Memory } from "./memoryApi";
import {
  ageText,
  CATEGORY_LABELS,
  daysLeft,
  extendedTtl,
  forgetLater,
  guessCategory,
  categoryOf,
  IMPORTANCES,
  originText,
  restoredTtl,
  shortFact,
  V3_CATEGORY_ORDER,
  V3_IMPORTANCE_LABELS,
  v3ExpiryText,
  type Category,
  type Importance,
  type MemoryFact,
} from "./rules";
import { V3Documents } from "./V3Documents";
import { V3Rules } from "./V3Rules";
import "./memory.css";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

type Tab = "sum" | "mem" | "docs" | "rules";
const TABS: [Tab, string][] = [
  ["sum", "Resumen"],
  ["mem", "Recuerdos"],
  ["docs", "Documentos"],
  ["rules", "Instrucciones"],
];

/** "all", "temp" (memories with an expiry) or one category. */
type Filter = "all" | "temp" | Category;

interface MemoryList {
  list: MemoryFact[] | null;
  failed: boolean;
  reload(): Promise<void>;
}

function useMemoryList(): MemoryList {
  const [list, setList] = useState<MemoryFact[] | null>(null);
  const [failed, setFailed] = useState(false);
  const reload = useCallback(async () => {
    try {
      setList(await v3Memory.list());
      setFailed(false);
    } catch {
      setFailed(true);
    }
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);
  return { list, failed, reload };
}

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

export interface MemoryPageProps {
  /** Moves the app to another tab (the rules link to the personality settings). */
  onTab(tab: TabId): void;
}

export function V3MemoryPage({ onTab }: MemoryPageProps) {
  const [tab, setTab] = useState<Tab>("sum");
  const [filter, setFilter] = useState<Filter>("all");
  const memories = useMemoryList();
  const toasts = useV3Toasts();
  const openMemories = (next: Filter) => {
    setFilter(next);
    setTab("mem");
  };

  return (
    <div className="mem-page">
      <header className="mem-head">
        <h1 className="fd">Memoria</h1>
        <span className="mem-note">Todo vive en tu caja</span>
      </header>
      <div className="mem-tabs" role="tablist" onKeyDown={onRovingKeyDown}>
        {TABS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            tabIndex={rovingTabIndex(tab === id)}
            className={tab === id ? "rt-chip on" : "rt-chip"}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "sum" && <Summary memories={memories} onOpen={openMemories} />}
      {tab === "mem" && (
        <Memories memories={memories} filter={filter} setFilter={setFilter} toasts={toasts} />
      )}
      {tab === "docs" && <V3Documents avisa={toasts.avisa} />}
      {tab === "rules" && <V3Rules avisa={toasts.avisa} onTab={onTab} />}
      {toasts.vista}
    </div>
  );
}

function Unreadable({ onRetry }: { onRetry(): void }) {
  return (
    <V3Card h="No pude abrir tu memoria">
      <V3ErrorRow
        t="La parte de tu caja que guarda los recuerdos no respondió. No se borró nada, pero hasta que vuelva no puedo usar lo que sé de ti."
        onReintentar={onRetry}
      />
    </V3Card>
  );
}

function Summary({ memories, onOpen }: { memories: MemoryList; onOpen(filter: Filter): void }) {
  const { list, failed, reload } = memories;
  if (failed && !list) return <Unreadable onRetry={() => void reload()} />;
  if (!list) return <V3Loading />;
  if (list.length === 0) {
    return (
      <V3Card h="Todavía no sé nada de ti">
        <V3Row t="Enséñame algo">
          <V3Button t="Enséñame algo" onClick={() => onOpen("all")} />
        </V3Row>
      </V3Card>
    );
  }
  const counts = V3_CATEGORY_ORDER.map(
    (c) => [c, list.filter((m) => m.category === c).length] as const,
  ).filter(([, n]) => n > 0);
  const most = Math.max(...counts.map(([, n]) => n));
  const now = Date.now();
  return (
    <>
      <V3Card
        h={`${list.length} ${plural(list.length, "cosa que sé de ti", "cosas que sé de ti")}`}
      >
        {counts.map(([category, n]) => (
          <button key={category} type="button" className="mem-bar" onClick={() => onOpen(category)}>
            <span className="mem-bar-t">{CATEGORY_LABELS[category]}</span>
            <span className="mem-bar-track">
              <span className="mem-bar-fill" style={{ width: `${(n / most) * 100}%` }} />
            </span>
            <span className="mem-bar-n">{n}</span>
          </button>
        ))}
      </V3Card>
      <V3Card h="Aprendí hace poco">
        {list.slice(0, 3).map((m) => (
          <V3Row key={m.id} t={m.fact} d={`${originText(m)} · ${ageText(m.created_at, now)}`} />
        ))}
      </V3Card>
      {list.some((m) => m.expires_at) && (
        <V3Button t="Revisar lo que caduca pronto" onClick={() => onOpen("temp")} />
      )}
    </>
  );
}

interface MemoriesProps {
  memories: MemoryList;
  filter: Filter;
  setFilter(filter: Filter): void;
  toasts: V3Toasts;
}

function Memories({ memories, filter, setFilter, toasts }: MemoriesProps) {
  const { list, failed, reload } = memories;
  const { avisa } = toasts;
  const [draft, setDraft] = useState("");
  const [importance, setImportance] = useState<Importance>("normal");
  const [search, setSearch] = useState("");

  const teach = async () => {
    const fact = draft.trim();
    if (!fact) return;
    const guessed = guessCategory(fact);
    try {
      const answer = await v3Memory.create({
        fact,
        category: guessed,
        importance,
        source: "manual",
      });
      setDraft("");
      setFilter("all");
      await reload();
      if (answer.duplicate) {
        avisa("Eso ya lo sabía");
        return;
      }
      const category = answer.memory ? answer.memory.category : guessed;
      const id = answer.memory?.id;
      avisa(`Lo recordaré · lo guardé en ${CATEGORY_LABELS[category]}`, {
        cls: "ok",
        ...(id
          ? {
              deshacer: async () => {
                await v3Memory.remove(id).catch(() => avisa("No pude deshacerlo", { cls: "mal" }));
                await reload();
              },
            }
          : {}),
      });
    } catch {
      avisa("No pude guardarlo; tu caja no contestó", { cls: "mal" });
    }
  };

  const forget = async (memory: MemoryFact) => {
    // The time left is taken now, so the undo gives back what the memory had.
    const ttl = restoredTtl(memory, Date.now());
    try {
      await v3Memory.remove(memory.id);
    } catch {
      avisa("No pude olvidarlo", { cls: "mal" });
      return;
    }
    await reload();
    avisa(`Olvidé «${shortFact(memory.fact)}»`, {
      deshacer: async () => {
        try {
          const answer = await v3Memory.create({
            fact: memory.fact,
            category: memory.category,
            importance: memory.importance,
            source: memory.source,
            ...(memory.origin ? { origin: memory.origin } : {}),
          });
          if (ttl !== null && answer.memory) await v3Memory.ttl(answer.memory.id, ttl);
          avisa("Lo volví a recordar", { cls: "ok" });
        } catch {
          avisa("No pude deshacerlo", { cls: "mal" });
        }
        await reload();
      },
    });
  };

  const setTtl = async (memory: MemoryFact, days: number | null, done: string) => {
    try {
      await v3Memory.ttl(memory.id, days);
      avisa(done, { cls: "ok" });
    } catch {
      avisa("No pude cambiar cuánto lo recuerdo", { cls: "mal" });
    }
    await reload();
  };
  // The same two functions for every row while the page stands, so a scroll draws only the rows
  // that come into view.
  const forgetOne = (memory: MemoryFact) => void forget(memory);
  const ttlOf = (memory: MemoryFact, days: number | null, done: string) =>
    void setTtl(memory, days, done);

  const shown = useMemo(() => {
    const needle = search.trim().toLowerCase();
    return (list ?? []).filter(
      (m) =>
        (filter === "all" || (filter === "temp" ? m.expires_at !== null : m.category === filter)) &&
        (!needle || m.fact.toLowerCase().includes(needle)),
    );
  }, [list, filter, search]);

  if (failed && !list) return <Unreadable onRetry={() => void reload()} />;
  const chips: [Filter, string][] = [
    ["all", "Todos"],
    ["temp", "Temporales"],
    ...V3_CATEGORY_ORDER.flatMap((c): [Filter, string][] => {
      const n = (list ?? []).filter((m) => m.category === c).length;
      return n > 0 ? [[c, `${CATEGORY_LABELS[c]} ${n}`]] : [];
    }),
  ];
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") void teach();
  };

  return (
    <>
      <V3Card h="Enséñame algo">
        <div className="mem-teach">
          <input
            className="cf-input"
            maxLength={500}
            placeholder="Enséñame algo sobre ti… «mi perro se llama Chispa»"
            aria-label="Enséñame algo sobre ti"
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={onKey}
          />
          <select
            className="cf-input"
            aria-label="Importancia"
            value={importance}
            onChange={(e) => setImportance(e.target.value as Importance)}
          >
            {IMPORTANCES.map((i) => (
              <option key={i} value={i}>
                {V3_IMPORTANCE_LABELS[i]}
              </option>
            ))}
          </select>
          <V3Button
            t="Recordar"
            tipo="primary"
            onClick={() => void teach()}
            disabled={!draft.trim()}
          />
        </div>
      </V3Card>
      <div className="mem-filters">
        {chips.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={filter === id ? "rt-chip on" : "rt-chip"}
            aria-pressed={filter === id}
            onClick={() => setFilter(id)}
          >
            {label}
          </button>
        ))}
        <input
          className="cf-input mem-search"
          placeholder="Buscar"
          aria-label="Buscar"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {!list ? (
        <V3Loading />
      ) : shown.length === 0 ? (
        <p className="mem-empty">
          {list.length === 0
            ? "Todavía no sé nada de ti. Escribe arriba lo primero."
            : "No encontré recuerdos con ese filtro."}
        </p>
      ) : (
        <VirtualList
          className="mem-list"
          items={shown}
          itemKey={(m) => m.id}
          estimateSize={72}
          gap={10}
        >
          {(m, place) => (
            <MemoryItem
              key={place.key}
              place={place}
              memory={m}
              onForget={forgetOne}
              onTtl={ttlOf}
              onSaved={reload}
              avisa={avisa}
            />
          )}
        </VirtualList>
      )}
    </>
  );
}

interface MemoryItemProps {
  place: VirtualItem;
  memory: MemoryFact;
  onForget(memory: MemoryFact): void;
  onTtl(memory: MemoryFact, days: number | null, done: string): void;
  onSaved(): Promise<void>;
  avisa: V3Toasts["avisa"];
}

// Drawn again only when what it shows changes.
const MemoryItem = memo(function MemoryItem(props: MemoryItemProps) {
  const { place, memory, onSaved, avisa } = props;
  const onTtl = (days: number | null, done: string) => props.onTtl(memory, days, done);
  const [editing, setEditing] = useState<string | null>(null);
  const [choosing, setChoosing] = useState(false);
  const now = Date.now();
  const left = daysLeft(memory, now);

  const save = async () => {
    if (editing === null) return;
    const fact = editing.trim();
    setEditing(null);
    if (!fact || fact === memory.fact) return;
    try {
      await v3Memory.edit(memory.id, fact);
    } catch {
      avisa("No pude guardar el cambio", { cls: "mal" });
    }
    await onSaved();
  };

  return (
    <li {...place.props} className="mem-item">
      {editing === null ? (
        <p className="mem-fact" onDoubleClick={() => setEditing(memory.fact)}>
          {memory.fact}
        </p>
      ) : (
        <input
          className="cf-input"
          aria-label="Editar recuerdo"
          autoFocus
          maxLength={500}
          value={editing}
          onChange={(e) => setEditing(e.target.value)}
          onBlur={() => void save()}
          onKeyDown={(e) => {
            if (e.key === "Enter") void save();
            if (e.key === "Escape") setEditing(null);
          }}
        />
      )}
      <p className="mem-origin">
        {originText(memory)} · {ageText(memory.created_at, now)} ·{" "}
        {CATEGORY_LABELS[categoryOf(memory.category)]} · {v3ExpiryText(memory, now)}
      </p>
      <div className="mem-actions">
        <V3Button t="Editar" onClick={() => setEditing(memory.fact)} />
        {left === null ? (
          choosing ? (
            [1, 7, 30, 90].map((n) => (
              <V3Button
                key={n}
                t={`${n} ${n === 1 ? "día" : "días"}`}
                onClick={() => {
                  setChoosing(false);
                  onTtl(n, forgetLater(n));
                }}
              />
            ))
          ) : (
            <V3Button t="Temporal" onClick={() => setChoosing(true)} />
          )
        ) : (
          <>
            <V3Button
              t="+7 días"
              onClick={() => onTtl(extendedTtl(left), "Lo recordaré 7 días más")}
            />
            <V3Button
              t="Para siempre"
              onClick={() => onTtl(null, "Ahora lo recuerdo para siempre")}
            />
          </>
        )}
        <V3Button t="Olvidar" tipo="danger" onClick={() => props.onForget(memory)} />
      </div>
    </li>
  );
}, samePropsAndPlace);
