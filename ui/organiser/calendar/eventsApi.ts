// The calendar's calls to the box. Ids go into the path encoded; the list keeps its trailing slash.
import { callBox, defaultFetcher, type BoxResult, type Fetcher } from "../common/request";
import { readEvent, readEvents, type CalendarEvent } from "./events";

export interface EventsApi {
  list(): Promise<BoxResult<CalendarEvent[]>>;
  create(fields: Record<string, unknown>): Promise<BoxResult<CalendarEvent | null>>;
  update(id: string, fields: Record<string, unknown>): Promise<BoxResult<unknown>>;
  remove(id: string): Promise<BoxResult<unknown>>;
}

const eventPath = (id: string) => `events/${encodeURIComponent(id)}`;

export function createEventsApi(request: Fetcher = defaultFetcher): EventsApi {
  return {
    async list() {
      const answer = await callBox(request, "GET", "events/");
      if (!answer.ok) return answer;
      const events = readEvents(answer.value);
      return events
        ? { ok: true, value: events }
        : { ok: false, kind: "unreadable", status: 200, raw: "", text: null };
    },
    async create(fields) {
      const answer = await callBox(request, "POST", "events/", fields);
      return answer.ok ? { ok: true, value: readEvent(answer.value) } : answer;
    },
    update: (id, fields) => callBox(request, "PATCH", eventPath(id), fields),
    remove: (id) => callBox(request, "DELETE", eventPath(id)),
  };
}
