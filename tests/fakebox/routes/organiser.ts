// The organiser's routes the shells read: the counters of what waits for the user.
import { detail, isAnswer, requireUser, type FakeBox } from "../server";

/** What GET pendings/conteo answers; tests set any value, numbers or not, to see it read. */
export interface PendingCountsState {
  pendientes: unknown;
  perdidos: unknown;
}

const counts = new WeakMap<FakeBox, PendingCountsState>();

/** The counters of one fake box, for a test to change. */
export function pendingCounts(box: FakeBox): PendingCountsState {
  let state = counts.get(box);
  if (!state) {
    state = { pendientes: 0, perdidos: 0 };
    counts.set(box, state);
  }
  return state;
}

export function installOrganiserRoutes(box: FakeBox): void {
  // Pending items and missed messages are an owner's and an administrator's, as on the box.
  box.route("GET", "pendings/conteo", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const profile = box.state.profiles.find((p) => p.id === claims.sub);
    if (profile?.workspace_role !== "owner" && profile?.workspace_role !== "admin") {
      return { status: 403, body: detail.text("No tienes acceso a los pendientes") };
    }
    return { body: { ...pendingCounts(box) } };
  });
}
