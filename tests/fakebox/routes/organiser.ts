// The organiser's routes the shells and the chat reach: the counters of what waits for the user,
// and the undo of the last item the assistant noted.
import { detail, isAnswer, requireUser, type FakeBox } from "../server";
import { bodyOf } from "./shell";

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

const noted = new WeakMap<FakeBox, Map<string, (string | number)[]>>();

/** The items each profile had noted, oldest first: what POST items/undo takes back, newest first. */
export function notedItems(box: FakeBox, profileId: string): (string | number)[] {
  let byProfile = noted.get(box);
  if (!byProfile) {
    byProfile = new Map();
    noted.set(box, byProfile);
  }
  let list = byProfile.get(profileId);
  if (!list) {
    list = [];
    byProfile.set(profileId, list);
  }
  return list;
}

export function installOrganiserRoutes(box: FakeBox): void {
  box.route("POST", "items/undo", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const session = bodyOf(ctx).session_id;
    if (typeof session !== "string" || session === "") {
      return { status: 422, body: detail.list("session_id requerido") };
    }
    const undone = notedItems(box, claims.sub).pop();
    return {
      body: undone === undefined ? { status: "nothing_to_undo" } : { status: "ok", id: undone },
    };
  });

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
