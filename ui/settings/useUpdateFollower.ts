import { useEffect, useState } from "react";
import { UpdateFollower, type UpdateFollowDeps, type UpdateFollowState } from "./updates";
import { readStatus, readUpdater } from "./updatesApi";

const PAGE_DEPS: Omit<UpdateFollowDeps, "onChange"> = {
  readUpdater: () => readUpdater(),
  readStatus: () => readStatus(),
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

const LOADING: UpdateFollowState = {
  view: { type: "loading" },
  status: null,
  polling: false,
  banner: null,
};

/** The classic update view's follower: one per mount, started with it and stopped with it. */
export function useUpdateFollower(
  deps: Omit<UpdateFollowDeps, "onChange"> = PAGE_DEPS,
): [UpdateFollowState, UpdateFollower | null] {
  const [state, setState] = useState(LOADING);
  const [follower, setFollower] = useState<UpdateFollower | null>(null);
  useEffect(() => {
    const mine = new UpdateFollower({ ...deps, onChange: setState });
    setFollower(mine);
    void mine.start();
    return () => mine.stop();
  }, [deps]);
  return [state, follower];
}
