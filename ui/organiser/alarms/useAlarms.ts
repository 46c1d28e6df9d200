// The alarm list as the box keeps it: loaded at mount, changed through the box.
import { useCallback } from "react";
import { ReadFailure, useBoxQuery } from "../../shell/kit";
import { callBox, defaultFetcher, type Fetcher } from "../common/request";
import { byScheduledAt, type Alarm } from "./alarms";

export const LOAD_FAILED = "Error cargando alarmas";
export const CREATE_FAILED = "Error creando alarma";

export interface UseAlarms {
  alarms: Alarm[];
  loading: boolean;
  error: string | null;
  reload(): Promise<void>;
  /** Creates an alarm from the sentence; throws the box's text when it refused. */
  create(sentence: string): Promise<Alarm>;
  toggle(alarm: Alarm): Promise<void>;
  remove(id: string): Promise<void>;
  snooze(id: string, minutes: number): Promise<void>;
  dismiss(id: string): Promise<void>;
}

const path = (id: string) => `alarms/${encodeURIComponent(id)}`;
const isAlarm = (value: unknown): value is Alarm =>
  !!value && typeof value === "object" && "id" in value && "scheduled_at" in value;

const NONE: Alarm[] = [];

export function useAlarms(request: Fetcher = defaultFetcher): UseAlarms {
  const query = useBoxQuery({
    key: ["alarms"],
    source: request,
    read: async () => {
      const answer = await callBox(request, "GET", "alarms?active_only=false");
      if (answer.ok && Array.isArray(answer.value)) return answer.value.filter(isAlarm);
      throw new ReadFailure(LOAD_FAILED);
    },
  });
  const { refetch, setData, cancel } = query;
  const alarms = query.data ?? NONE;
  const setAlarms = useCallback(
    (update: (now: Alarm[]) => Alarm[]) => setData((now) => update(now ?? NONE)),
    [setData],
  );
  const reload = useCallback(async () => void (await refetch()), [refetch]);

  const create = useCallback(
    async (sentence: string) => {
      const answer = await callBox(request, "POST", "alarms", {
        natural_language: sentence,
        label: "Alarma",
      });
      if (!answer.ok || !isAlarm(answer.value)) {
        throw new Error((!answer.ok && answer.text) || CREATE_FAILED);
      }
      const made = answer.value;
      setAlarms((now) => [...now, made].sort(byScheduledAt));
      return made;
    },
    [request, setAlarms],
  );

  const toggle = useCallback(
    async (alarm: Alarm) => {
      const answer = await callBox(request, "PUT", path(alarm.id), { is_active: !alarm.is_active });
      if (!answer.ok || !isAlarm(answer.value)) return void (await reload());
      const changed = answer.value;
      setAlarms((now) => now.map((a) => (a.id === changed.id ? changed : a)));
    },
    [request, reload, setAlarms],
  );

  // A refused delete must not leave a ringing alarm looking deleted: the list is read again.
  const remove = useCallback(
    async (id: string) => {
      await cancel();
      setAlarms((now) => now.filter((a) => a.id !== id));
      const answer = await callBox(request, "DELETE", path(id));
      if (!answer.ok) await reload();
    },
    [request, reload, setAlarms, cancel],
  );

  const snooze = useCallback(
    async (id: string, minutes: number) => {
      await callBox(request, "POST", `${path(id)}/snooze`, { minutes });
      await reload();
    },
    [request, reload],
  );

  const dismiss = useCallback(
    async (id: string) => {
      const answer = await callBox(request, "POST", `${path(id)}/dismiss`);
      if (!answer.ok || !isAlarm(answer.value)) return void (await reload());
      const changed = answer.value;
      setAlarms((now) =>
        now.map((a) => (a.id === changed.id ? changed : a)).filter((a) => a.is_active),
      );
    },
    [request, reload, setAlarms],
  );

  const loading = query.isFetching || query.isPending;
  const error = query.error ? query.error.message : null;
  return { alarms, loading, error, reload, create, toggle, remove, snooze, dismiss };
}
