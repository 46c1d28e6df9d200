// The inbox's calls, for both designs' pages: the list, its health, one item dealt with, the listed
// ones at once and the undo. Each gives the organiser's reply; the pages read what they need of it.
import { callBox, defaultFetcher, type Fetcher } from "../common/request";

export type PendingAction = "acted" | "dismissed" | "snooze";

export function createPendingsApi(request: Fetcher = defaultFetcher) {
  return {
    list: (limit: number) => callBox(request, "GET", `pendings?status=pending&limit=${limit}`),
    /** The last `days` days, or the box's own span. */
    health: (days?: number) =>
      callBox(
        request,
        "GET",
        days === undefined ? "pendings/salud" : `pendings/salud?dias=${days}`,
      ),
    act: (id: string, action: PendingAction) =>
      callBox(request, "POST", `pendings/${encodeURIComponent(id)}/${action}`, {}),
    attendAll: (ids: string[]) =>
      callBox(request, "POST", "pendings/resolve", { action: "acted", scope: "ids", ids }),
    /** Undoes the action of `token`, or without one the box's last action. */
    undo: (token?: string) =>
      callBox(request, "POST", "pendings/undo", token === undefined ? undefined : { token }),
  };
}

export type PendingsApi = ReturnType<typeof createPendingsApi>;
