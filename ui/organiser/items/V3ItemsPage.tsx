// The v3 "Mis cosas": tabs with counts, a quick-add line, today's view, inline edits, lists with
// their order, appointments from the calendar, links and toasts with undo.
import { useState } from "react";
import { readStorage, writeStorage } from "../../platform";
import { useV3Toasts } from "../../shell/v3kit";
import { isoDay, MONTHS, WEEKDAYS } from "../common/dates";
import type { OrganiserPageProps } from "../common/pageProps";
import { useNow } from "../common/useNow";
import "../organiser.css";
import { endOfToday, forToday, isDone, renumbered, taskOrder, type UserItem } from "./items";
import { linkFromText } from "./links";
import { isPostponed, POSTPONED_KEY, readPostponed, v3SuggestionText } from "./suggestions";
import { useV3Items } from "./useV3Items";
import { comingAppointments, quotedName, restoreItem } from "./v3Items";
import { FADE_MS, type RowActions } from "./V3ItemsParts";
import { V3ItemsTab, type V3Tab } from "./V3ItemsTab";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

const SAVE_FAILED = "No pude guardarlo; tu caja no contestó";
export const QUICK_ADD_LIMIT = 255;

const PLACEHOLDERS: Record<V3Tab, string> = {
  today: "Agregar algo para hoy…",
  lists: "Nueva lista…",
  tasks: "Agregar una tarea…",
  notes: "Título de una nota nueva…",
  dates: "",
  poems: "Título del poema…",
  links: "Pega un enlace…",
};

const TAB_NAMES: Record<V3Tab, string> = {
  today: "Hoy",
  lists: "Listas",
  tasks: "Tareas",
  notes: "Notas",
  dates: "Citas",
  poems: "Poemas",
  links: "Links",
};

export function V3ItemsPage({ auth, onTab }: OrganiserPageProps) {
  const data = useV3Items();
  const toasts = useV3Toasts();
  const now = useNow();
  const [tab, setTab] = useState<V3Tab>("today");
  const [openList, setOpenList] = useState<string | null>(null);
  const [text, setText] = useState("");
  const [ticked, setTicked] = useState<Map<string, UserItem>>(new Map());
  const [deleting, setDeleting] = useState<Map<string, "asking" | "fading">>(new Map());
  const [postponed, setPostponed] = useState(() => readPostponed(readStorage(POSTPONED_KEY)));
  const name = auth.agentName;
  const { api, reload } = data;
  const say = toasts.avisa;

  const today = isoDay(now);
  const tasks = [
    ...data.task.map((t) => ticked.get(t.id) ?? t),
    ...[...ticked.values()].filter(
      (t) => t.kind === "task" && !data.task.some((x) => x.id === t.id),
    ),
  ].sort(taskOrder);
  const list = data.list.find((l) => l.id === openList) ?? null;
  const appointments = comingAppointments(data.events.events, now);
  const suggestion = data.suggestions.find(
    (s) => v3SuggestionText(s) !== null && !isPostponed(postponed, s.id, today),
  );

  const counts: Record<V3Tab, number> = {
    today: tasks.filter((t) => forToday(t, now)).length,
    lists: data.list.length,
    tasks: tasks.filter((t) => !isDone(t)).length,
    notes: data.note.length,
    dates: appointments.length,
    poems: data.poem.length,
    links: data.link.length,
  };
  const subtitles: Record<V3Tab, string> = {
    today: `${WEEKDAYS[now.getDay()]}, ${now.getDate()} de ${MONTHS[now.getMonth()]} · lo que importa hoy`,
    lists: "Lo que hay que comprar o juntar",
    tasks: "Doble clic en una para editarla",
    notes: "Lo que no quieres olvidar",
    dates: "Se sincronizan con tu Calendario",
    poems: `Los que escribiste con ${name}`,
    links: "Lo que guardaste para después",
  };

  async function quickAdd() {
    const value = text.trim().slice(0, QUICK_ADD_LIMIT);
    if (!value) return;
    setText("");
    if (tab === "lists" && list) {
      const answer = await api.addChild(list.id, value);
      await reload();
      if (!answer.ok) return say(SAVE_FAILED, { cls: "mal" });
      const child = answer.value.item;
      if (answer.value.duplicate) return say(`«${value}» ya estaba en ${list.title}`);
      return say(`Agregué «${value}» a ${list.title}`, {
        deshacer: async () => {
          if (child) await api.remove(child.id);
          await reload();
          say(`Quité «${value}»`);
        },
      });
    }
    let fields: Record<string, unknown>;
    let done: string;
    if (tab === "links") {
      const link = linkFromText(value);
      if (!link) return say(SAVE_FAILED, { cls: "mal" });
      fields = { kind: "link", title: link.title, metadata: { url: link.url } };
      done = "Guardé el enlace";
    } else if (tab === "lists") {
      fields = { kind: "list", title: value };
      done = `Creé la lista «${value}»`;
    } else if (tab === "notes" || tab === "poems") {
      fields = { kind: tab === "notes" ? "note" : "poem", title: value };
      done = `Guardé «${value}»`;
    } else {
      fields = { kind: "task", title: value, due_at: tab === "today" ? endOfToday(now) : null };
      done = `Agregué «${value}»`;
    }
    const answer = await api.create(fields);
    await reload();
    if (!answer.ok) return say(SAVE_FAILED, { cls: "mal" });
    if (answer.value.duplicate) return say(`«${String(fields.title)}» ya estaba`);
    if (tab === "lists" && answer.value.item) setOpenList(answer.value.item.id);
    say(done);
  }

  async function toggle(item: UserItem) {
    const completing = !isDone(item);
    const shown = { ...item, completed_at: completing ? new Date().toISOString() : null };
    if (item.kind === "task") setTicked((m) => new Map(m).set(item.id, shown));
    const answer = completing ? await api.complete(item.id) : await api.uncomplete(item.id);
    if (!answer.ok) {
      setTicked((m) => {
        const next = new Map(m);
        next.delete(item.id);
        return next;
      });
      await reload();
      return say(`No pude marcar «${item.title}»`, { cls: "mal" });
    }
    await reload();
    if (completing && item.kind === "task") {
      say(`Completaste «${item.title}»`, {
        deshacer: async () => {
          await api.uncomplete(item.id);
          setTicked((m) => new Map(m).set(item.id, { ...item, completed_at: null }));
          await reload();
          say(`«${item.title}» sigue pendiente`);
        },
      });
    }
  }

  async function change(item: UserItem, fields: Record<string, unknown>) {
    const answer = await api.update(item.id, fields);
    await reload();
    if (!answer.ok) say("No pude guardar el cambio", { cls: "mal" });
  }

  async function reorder(order: UserItem[]) {
    for (const patch of renumbered(order)) {
      const answer = await api.update(patch.id, { sort_index: patch.sort_index });
      if (!answer.ok) {
        await reload();
        return say("No pude guardar el orden", { cls: "mal" });
      }
    }
    await reload();
  }

  const setStep = (id: string, step: "asking" | "fading" | null) =>
    setDeleting((m) => {
      const next = new Map(m);
      if (step) next.set(id, step);
      else next.delete(id);
      return next;
    });

  function remove(item: UserItem) {
    setStep(item.id, "fading");
    window.setTimeout(() => {
      void (async () => {
        const answer = await api.remove(item.id);
        setStep(item.id, null);
        if (item.id === openList) setOpenList(null);
        await reload();
        const named = quotedName(item);
        if (!answer.ok) return say(`No pude borrar ${named}`, { cls: "mal" });
        say(`Borré ${named}`, {
          deshacer: async () => {
            const back = await restoreItem(api, item);
            await reload();
            say(back ? `Regresé ${named}` : `No pude regresar ${named}`, {
              cls: back ? undefined : "mal",
            });
          },
        });
      })();
    }, FADE_MS);
  }

  const deleteActions = (item: UserItem): RowActions => ({
    deleting: deleting.get(item.id) ?? null,
    onAskDelete: () => setStep(item.id, "asking"),
    onAnswerDelete: (yes) => (yes ? remove(item) : setStep(item.id, null)),
  });

  async function decide(id: string, action: "accept" | "dismiss") {
    const before = data.suggestions;
    data.setSuggestions(before.filter((s) => s.id !== id));
    const answer = await api.decide(id, action);
    if (!answer.ok) {
      data.setSuggestions(before);
      return say("No pude guardar tu respuesta", { cls: "mal" });
    }
    if (action === "dismiss") say("No te lo vuelvo a sugerir");
    else
      say(
        answer.value ? `Listo: quedó como el agente «${answer.value}»` : "Listo, lo tomo en cuenta",
      );
  }

  function postpone(id: string) {
    const keep = (map: Record<string, string>) => {
      setPostponed(map);
      writeStorage(POSTPONED_KEY, JSON.stringify(map));
    };
    const before = postponed;
    keep({ ...postponed, [id]: today });
    say("Te lo vuelvo a proponer mañana", { deshacer: () => keep(before) });
  }

  const nothing =
    data.all.length === 0 && !suggestion && appointments.length === 0 && !data.loading;

  return (
    <div className="org-page org-items">
      <header className="org-head">
        <h1 className="fd">{TAB_NAMES[tab]}</h1>
        <span
          className={`org-live${data.live ? " en-vivo" : ""}`}
          title={
            data.live
              ? undefined
              : "Lo que cambie desde el chat o la voz aparece al volver a entrar"
          }
        >
          {data.live ? "Sincronizado en vivo" : "Sin sincronizar en vivo"}
        </span>
        <p className="org-head-s">{subtitles[tab]}</p>
      </header>
      <div className="org-tabs" role="tablist" onKeyDown={onRovingKeyDown}>
        {(Object.keys(TAB_NAMES) as V3Tab[]).map((t) => (
          <button
            key={t}
            type="button"
            role="tab"
            className="org-tab"
            aria-selected={tab === t}
            tabIndex={rovingTabIndex(tab === t)}
            onClick={() => {
              setTab(t);
              setOpenList(null);
            }}
          >
            {TAB_NAMES[t]}
            <b>{counts[t]}</b>
          </button>
        ))}
      </div>
      {tab !== "dates" && (
        <input
          className="cf-input org-add"
          aria-label="Agregar"
          maxLength={QUICK_ADD_LIMIT}
          placeholder={tab === "lists" && list ? `Agregar a ${list.title}…` : PLACEHOLDERS[tab]}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") void quickAdd();
          }}
        />
      )}
      {data.failed && data.all.length === 0 ? (
        <div className="org-vacio" role="alert">
          <h2 className="fd">Se cortó la sincronización</h2>
          <p>
            Perdí la conexión con tu caja mientras leía Mis cosas. Lo que ya tenías sigue guardado
            en ella.
          </p>
          <div className="org-fila">
            <button type="button" className="org-chip" onClick={() => void reload()}>
              Reintentar
            </button>
          </div>
        </div>
      ) : tab === "today" && nothing ? (
        <div className="org-vacio">
          <h2 className="fd">Aquí van tus listas, tareas y notas</h2>
          <p>{`Escribe la primera o pídesela a ${name}: «agrega leche a la lista del súper».`}</p>
          <div className="org-fila">
            <button type="button" className="org-chip" onClick={() => setTab("lists")}>
              Crear una lista
            </button>
          </div>
        </div>
      ) : (
        <V3ItemsTab
          tab={tab}
          now={now}
          name={name}
          tasks={tasks}
          data={data}
          list={list}
          appointments={appointments}
          suggestion={suggestion ?? null}
          onOpenList={setOpenList}
          onOpenCalendar={() => onTab?.("calendar")}
          onShowTasks={() => setTab("tasks")}
          onToggle={(item) => void toggle(item)}
          onChange={(item, fields) => void change(item, fields)}
          onReorder={(order) => void reorder(order)}
          onDecide={(id, action) => void decide(id, action)}
          onPostpone={postpone}
          deleteActions={deleteActions}
        />
      )}
      {toasts.vista}
    </div>
  );
}
