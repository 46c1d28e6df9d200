// The classic "Mis cosas": tabs by kind, rows, the creation and list dialogs, the assistant's
// suggestions and the undo of this tab's last action.
import { Plus, Undo2 } from "lucide-react";
import { useEffect, useState } from "react";
import { ConfirmDialog } from "../../shell/dialogs";
import { cx } from "../../shell/kit";
import { CreateItemDialog } from "./CreateItemDialog";
import { ItemRow } from "./ItemRow";
import { dueBeforeTomorrow, isDone, shownTitle, type ItemKind, type UserItem } from "./items";
import { createItemsApi } from "./itemsApi";
import { ListDialog, SLIDE_MS } from "./ListDialog";
import { ClassicSuggestions } from "./ClassicSuggestions";
import { useItems } from "./useItems";

type Tab = "today" | "list" | "task" | "note" | "quote" | "poem" | "link";

const TABS: { id: Tab; label: string }[] = [
  { id: "today", label: "Hoy" },
  { id: "list", label: "Listas" },
  { id: "task", label: "Tareas" },
  { id: "note", label: "Notas" },
  { id: "quote", label: "Citas" },
  { id: "poem", label: "Poemas" },
  { id: "link", label: "Links" },
];

export const NOTHING_TO_UNDO_TEXT = "No hay nada que deshacer en esta sesión";

export function tabItems(items: UserItem[], tab: Tab, now: Date): UserItem[] {
  if (tab === "today") return items.filter((i) => dueBeforeTomorrow(i, now));
  return items.filter((i) => i.kind === tab);
}

export function ItemsPage() {
  const store = useItems();
  const [tab, setTab] = useState<Tab>("today");
  const [creating, setCreating] = useState(false);
  const [asking, setAsking] = useState<UserItem | null>(null);
  const [leaving, setLeaving] = useState<string | null>(null);
  const [openList, setOpenList] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const now = new Date();

  useEffect(() => {
    if (!notice) return undefined;
    const timer = window.setTimeout(() => setNotice(null), 2_000);
    return () => window.clearTimeout(timer);
  }, [notice]);

  const shown = tabItems(store.items, tab, now);
  const label = TABS.find((t) => t.id === tab)?.label ?? "";
  const list = store.items.find((i) => i.id === openList && i.kind === "list") ?? null;

  const attempt = async (work: () => Promise<unknown>) => {
    setFailure(null);
    try {
      await work();
    } catch (e) {
      setFailure(e instanceof Error ? e.message : String(e));
      await store.fetchItems();
    }
  };

  const remove = (item: UserItem) => {
    setAsking(null);
    setLeaving(item.id);
    window.setTimeout(() => {
      void attempt(async () => {
        await store.remove(item.id);
        await store.fetchItems();
      }).finally(() => setLeaving(null));
    }, SLIDE_MS);
  };

  const undo = () =>
    void attempt(async () => {
      const status = await store.undoLast();
      if (status === "nothing_to_undo") setNotice(NOTHING_TO_UNDO_TEXT);
    });

  const toggle = (item: UserItem) =>
    attempt(() => (isDone(item) ? store.uncomplete(item.id) : store.complete(item.id)));
  const kindOfTab: ItemKind = tab === "today" ? "task" : tab;

  return (
    <div className="mx-auto flex h-full max-w-4xl flex-col gap-4 overflow-y-auto p-6">
      <header className="flex items-start gap-2">
        <div className="mr-auto">
          <h1 className="text-2xl font-semibold">Mis cosas</h1>
          <p className="text-sm text-vel-text-secondary">
            Notas, listas, tareas y todo lo que le pides al asistente que guarde
          </p>
        </div>
        <button
          type="button"
          title="Deshacer última acción de esta sesión"
          className="flex items-center gap-1 rounded-vel-sm border border-vel-border-strong px-3 py-1.5 text-sm"
          onClick={undo}
        >
          <Undo2 size={16} aria-hidden /> Deshacer
        </button>
        <button
          type="button"
          className="flex items-center gap-1 rounded-vel-sm bg-accent px-3 py-1.5 text-sm text-white"
          onClick={() => setCreating(true)}
        >
          <Plus size={16} aria-hidden /> Nuevo
        </button>
      </header>
      {notice && (
        <p role="status" className="rounded-vel-sm bg-vel-surface-2 px-3 py-2 text-sm">
          {notice}
        </p>
      )}
      {(failure ?? store.error) && (
        <p role="alert" className="rounded-vel-sm bg-red-500/10 px-3 py-2 text-sm text-red-700">
          {failure ?? store.error}
        </p>
      )}
      <ClassicSuggestions api={defaultApi} />
      <div role="tablist" className="flex flex-wrap gap-1">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            className={cx(
              "rounded-full px-3 py-1 text-sm",
              tab === t.id ? "bg-accent text-white" : "bg-vel-surface",
            )}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {store.loading && store.items.length === 0 ? (
        <p role="status" className="text-sm text-vel-text-secondary">
          Cargando…
        </p>
      ) : shown.length === 0 ? (
        <div className="py-10 text-center">
          {tab === "today" ? (
            <>
              <p className="font-medium">No tienes nada para hoy</p>
              <p className="text-sm text-vel-text-secondary">Bien por ti.</p>
            </>
          ) : (
            <>
              <p className="font-medium">{`No tienes ${label.toLowerCase()} todavía`}</p>
              <p className="text-sm text-vel-text-secondary">Crea uno con el botón “Nuevo”</p>
            </>
          )}
        </div>
      ) : (
        <ul className="flex flex-col gap-2" role="tabpanel" aria-label={label}>
          {shown.map((item) => (
            <ItemRow
              key={item.id}
              item={item}
              now={now}
              leaving={leaving === item.id}
              onToggle={() => void toggle(item)}
              onRename={(title) => void attempt(() => store.update(item.id, { title }))}
              onDelete={() => setAsking(item)}
              onOpenList={() => setOpenList(item.id)}
            />
          ))}
        </ul>
      )}
      <ConfirmDialog
        isOpen={asking !== null}
        onClose={() => setAsking(null)}
        onConfirm={() => asking && remove(asking)}
        title="¿Eliminar elemento?"
        message={
          asking
            ? `“${shownTitle(asking)}” se eliminará. Esta acción no se puede deshacer desde otra sesión.`
            : ""
        }
        confirmLabel="Eliminar"
      />
      <CreateItemDialog
        isOpen={creating}
        kind={kindOfTab}
        onClose={() => setCreating(false)}
        onCreate={store.create}
      />
      <ListDialog
        list={list}
        onClose={() => setOpenList(null)}
        onAdd={(text) => (list ? store.addToList(list.id, text) : Promise.resolve())}
        onToggle={(e) => (isDone(e) ? store.uncomplete(e.id) : store.complete(e.id))}
        onRename={(e, title) => store.update(e.id, { title })}
        onDelete={async (e) => {
          await store.remove(e.id);
          await store.fetchItems();
        }}
        onReorder={async (patches) => {
          try {
            for (const p of patches) await store.update(p.id, { sort_index: p.sort_index });
          } finally {
            await store.fetchItems();
          }
        }}
      />
    </div>
  );
}

// Suggestions carry no undo, so they need no session.
const defaultApi = createItemsApi();
