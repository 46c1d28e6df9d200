// The body of each v3 "Mis cosas" tab.
import { dayOf, momentOf } from "../common/dates";
import { spokenTime } from "../common/dates";
import type { CalendarEvent } from "../calendar/events";
import { cardWhen } from "../calendar/events";
import { counted, forToday, pendingElements, shownTitle, type UserItem } from "./items";
import type { ItemSuggestion } from "./suggestions";
import { v3SuggestionText } from "./suggestions";
import type { V3Items } from "./useV3Items";
import { todaysAppointments } from "./v3Items";
import { LinkRow, NoteCard, TaskRow, type RowActions } from "./V3ItemsParts";
import { V3ListView } from "./V3ListView";

export type V3Tab = "today" | "lists" | "tasks" | "notes" | "dates" | "poems" | "links";

const TODAY_LIMIT = 6;

export interface V3ItemsTabProps {
  tab: V3Tab;
  now: Date;
  name: string;
  tasks: UserItem[];
  data: V3Items;
  list: UserItem | null;
  appointments: CalendarEvent[];
  suggestion: ItemSuggestion | null;
  onOpenList(id: string | null): void;
  onOpenCalendar(): void;
  onShowTasks(): void;
  onToggle(item: UserItem): void;
  onChange(item: UserItem, fields: Record<string, unknown>): void;
  onReorder(order: UserItem[]): void;
  onDecide(id: string, action: "accept" | "dismiss"): void;
  onPostpone(id: string): void;
  deleteActions(item: UserItem): RowActions;
}

export function V3ItemsTab(props: V3ItemsTabProps) {
  const { tab, now, name, tasks, data, deleteActions } = props;
  const taskRow = (t: UserItem) => (
    <TaskRow
      key={t.id}
      item={t}
      now={now}
      onToggle={() => props.onToggle(t)}
      onRename={(title) => props.onChange(t, { title })}
      {...deleteActions(t)}
    />
  );
  const noteCard = (n: UserItem) => (
    <NoteCard
      key={n.id}
      item={n}
      now={now}
      onSave={(changes) => props.onChange(n, changes)}
      {...deleteActions(n)}
    />
  );
  const appointmentRow = (e: CalendarEvent, withDay: boolean) => (
    <li key={e.id}>
      <button
        type="button"
        className="org-row"
        style={{ width: "100%" }}
        onClick={props.onOpenCalendar}
      >
        <span className="org-row-t">
          {withDay ? cardWhen(e) : `${e.allDay ? "Todo el día" : spokenTime(e.time)} · ${e.title}`}
        </span>
        {withDay && <span>{e.title}</span>}
      </button>
    </li>
  );

  switch (tab) {
    case "today": {
      const forNow = tasks.filter((t) => forToday(t, now));
      const todays = todaysAppointments(data.events.events, now);
      const newest = [...data.note].sort(
        (a, b) =>
          (momentOf(b.updated_at)?.getTime() ?? 0) - (momentOf(a.updated_at)?.getTime() ?? 0),
      )[0];
      const s = props.suggestion;
      return (
        <>
          {s && (
            <section className="org-vacio" aria-label={`${name} sugiere`}>
              <p className="org-nota">{`${name} sugiere`}</p>
              <p>{v3SuggestionText(s)}</p>
              <div className="org-fila">
                <button
                  type="button"
                  className="org-chip"
                  onClick={() => props.onDecide(s.id, "accept")}
                >
                  Sí, gracias
                </button>
                <button type="button" className="org-chip" onClick={() => props.onPostpone(s.id)}>
                  Recuérdamelo
                </button>
                <button
                  type="button"
                  className="org-chip"
                  onClick={() => props.onDecide(s.id, "dismiss")}
                >
                  No, gracias
                </button>
              </div>
            </section>
          )}
          <h2 className="org-section-h">Para hoy</h2>
          {forNow.length === 0 ? (
            <p className="org-nota">
              Nada vence hoy ni mañana. Lo que escribas arriba queda para hoy.
            </p>
          ) : (
            <ul className="org-list">{forNow.slice(0, TODAY_LIMIT).map(taskRow)}</ul>
          )}
          {forNow.length > TODAY_LIMIT && (
            <button type="button" className="org-chip" onClick={props.onShowTasks}>
              {`Ver las ${forNow.length} en Tareas`}
            </button>
          )}
          <h2 className="org-section-h">Citas de hoy</h2>
          {todays.length === 0 ? (
            <p className="org-nota">No tienes citas hoy</p>
          ) : (
            <ul className="org-list">{todays.map((e) => appointmentRow(e, false))}</ul>
          )}
          <h2 className="org-section-h">Nota más reciente</h2>
          {newest ? (
            <ul className="org-list">{noteCard(newest)}</ul>
          ) : (
            <p className="org-nota">Aún no tienes notas</p>
          )}
        </>
      );
    }
    case "tasks":
      return <ul className="org-list">{tasks.map(taskRow)}</ul>;
    case "notes":
      return <ul className="org-list">{data.note.map(noteCard)}</ul>;
    case "poems":
      return <ul className="org-list">{data.poem.map(noteCard)}</ul>;
    case "links":
      return data.link.length === 0 ? (
        <p className="org-nota">{`Aún no guardas enlaces. Pega uno arriba o díselo a ${name}: «guárdame este link».`}</p>
      ) : (
        <ul className="org-list">
          {data.link.map((l) => (
            <LinkRow key={l.id} item={l} now={now} {...deleteActions(l)} />
          ))}
        </ul>
      );
    case "dates":
      return props.appointments.length === 0 ? (
        <p className="org-nota">{`No tienes citas próximas. Agrégalas en tu Calendario o díselo a ${name}: «el martes a las 5, dentista».`}</p>
      ) : (
        <ul className="org-list">
          {props.appointments.filter((e) => dayOf(e.date)).map((e) => appointmentRow(e, true))}
        </ul>
      );
    case "lists":
      if (props.list) {
        return (
          <V3ListView
            list={props.list}
            onBack={() => props.onOpenList(null)}
            onRename={(title) => props.list && props.onChange(props.list, { title })}
            onToggle={props.onToggle}
            onReorder={props.onReorder}
            deleteActions={deleteActions}
          />
        );
      }
      return data.list.length === 0 ? (
        <p className="org-nota">
          Aún no tienes listas. Escribe el nombre de una arriba, como «Súper».
        </p>
      ) : (
        <ul className="org-list">
          {data.list.map((l) => {
            const pending = pendingElements(l);
            return (
              <li key={l.id}>
                <button
                  type="button"
                  className="org-row"
                  style={{ width: "100%" }}
                  onClick={() => props.onOpenList(l.id)}
                >
                  <span className="org-row-t">
                    <strong>{shownTitle(l)}</strong>
                    <span className="org-nota">
                      {" "}
                      {counted(pending.length, "pendiente", "pendientes")} · {l.children_count} en
                      total
                    </span>
                    <br />
                    <span className="org-nota">
                      {pending
                        .slice(0, 3)
                        .map((e) => shownTitle(e))
                        .join(", ")}
                    </span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      );
  }
}
