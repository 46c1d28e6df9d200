// The calendar's list as both designs and the v3 items page read it: loaded on first use, changed
// through the box and read again from it.
import { useCallback, useEffect, useRef, useState } from "react";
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

export function useEvents(api: EventsApi = defaultApi): UseEvents {
  const [events, setEvents] = useState<CalendarEvent[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);

  const refresh = useCallback(async () => {
    generation.current += 1;
    const mine = generation.current;
    const answer = await api.list();
    if (mine !== generation.current) return;
    if (answer.ok) {
      setEvents(answer.value);
      setError(null);
    } else {
      setError(answer.status === 200 ? "Error al cargar eventos" : loadErrorText(answer.status));
    }
    setLoading(false);
  }, [api]);

  useEffect(() => void refresh(), [refresh]);

  const addEvent = useCallback(
    async (fields: Record<string, unknown>) => {
      const answer = await api.create(fields);
      if (!answer.ok || !answer.value) return null;
      const created = answer.value;
      setEvents((now) => [...now, created]);
      return created;
    },
    [api],
  );

  const updateEvent = useCallback((id: string, fields: Partial<CalendarEvent>) => {
    setEvents((now) => now.map((e) => (e.id === id ? { ...e, ...fields } : e)));
  }, []);

  const deleteEvent = useCallback(
    async (id: string) => {
      generation.current += 1;
      setEvents((now) => now.filter((e) => e.id !== id));
      const answer = await api.remove(id);
      if (!answer.ok) await refresh();
      return answer.ok;
    },
    [api, refresh],
  );

  return { events, loading, error, refresh, addEvent, updateEvent, deleteEvent, api };
}

const defaultApi = createEventsApi();
