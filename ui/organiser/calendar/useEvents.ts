// The calendar's list as both designs and the v3 items page read it: loaded on first use, changed
// through the box and read again from it.
import { useCallback } from "react";
import { ReadFailure, useBoxQuery } from "../../shell/kit";
import type { CalendarEvent } from "./events";
import { createEventsApi, type EventsApi } from "./eventsApi";

export interface UseEvents {
  events: CalendarEvent[];
  loading: boolean;
  error: string | null;
  refresh(): Promise<void>;
  /** Posts the event and appends the box's answer; null when the box refused. */
  addEvent(fields: Record<string, unknown>): Promise<CalendarEvent | null>;
  /** Changes the shown copy only; the v3 editor saves through its own call and reloads. */
  updateEvent(id: string, fields: Partial<CalendarEvent>): void;
  /** Removes the event at once, then on the box; reloads when the box refused. True when deleted. */
  deleteEvent(id: string): Promise<boolean>;
  api: EventsApi;
}

export const loadErrorText = (status: number) =>
  status > 0 ? `Error ${status}: no se pudieron cargar los eventos` : "Error al cargar eventos";

const NONE: CalendarEvent[] = [];

export function useEvents(api: EventsApi = defaultApi): UseEvents {
  const query = useBoxQuery({
    key: ["events"],
    source: api,
    read: async () => {
      const answer = await api.list();
      if (answer.ok) return answer.value;
      throw new ReadFailure(
        answer.status === 200 ? "Error al cargar eventos" : loadErrorText(answer.status),
      );
    },
  });
  const { refetch, setData, cancel } = query;
  const events = query.data ?? NONE;
  const loading = query.isPending;
  const error = query.error ? query.error.message : null;
  const setEvents = useCallback(
    (update: (now: CalendarEvent[]) => CalendarEvent[]) => setData((now) => update(now ?? NONE)),
    [setData],
  );
  const refresh = useCallback(async () => void (await refetch()), [refetch]);

  const addEvent = useCallback(
    async (fields: Record<string, unknown>) => {
      const answer = await api.create(fields);
      if (!answer.ok || !answer.value) return null;
      const created = answer.value;
      setEvents((now) => [...now, created]);
      return created;
    },
    [api, setEvents],
  );

  const updateEvent = useCallback(
    (id: string, fields: Partial<CalendarEvent>) =>
      setEvents((now) => now.map((e) => (e.id === id ? { ...e, ...fields } : e))),
    [setEvents],
  );

  const deleteEvent = useCallback(
    async (id: string) => {
      await cancel();
      setEvents((now) => now.filter((e) => e.id !== id));
      const answer = await api.remove(id);
      if (!answer.ok) await refresh();
      return answer.ok;
    },
    [api, refresh, setEvents, cancel],
  );

  return { events, loading, error, refresh, addEvent, updateEvent, deleteEvent, api };
}

const defaultApi = createEventsApi();
