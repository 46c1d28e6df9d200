import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  startFakeUpdater,
  updateControls,
  type FakeBox,
  type FakeUpdater,
  type UpdateControls,
} from "../../tests/fakebox";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { manualTimers } from "../testing/manualTimers";
import { untilSettled } from "../testing/untilSettled";
import {
  STATUS_REREAD_MS,
  UPDATE_POLL_MS,
  UpdateFollower,
  classicMegabytes,
  phaseLine,
  readUpdateStatus,
  readUpdaterProgress,
  v3Megabytes,
  type UpdateFollowState,
} from "./updates";
import { applyUpdate, readStatus, readUpdater, updaterUrl } from "./updatesApi";

describe("the update figures", () => {
  it("counts 734,003,200 bytes as 700 MB in classic and 734 MB in v3", () => {
    expect([classicMegabytes(734_003_200), v3Megabytes(734_003_200)]).toEqual([700, 734]);
    expect(classicMegabytes(1000)).toBe(1);
  });

  it.each([
    [{ phase: "sync", step: 2, total: 6 }, "Preparando los archivos — paso 2 de 6"],
    [{ phase: "backup", step: 0, total: 6 }, "Respaldando tus datos — paso 1 de 6"],
    [{ phase: "migrate", step: 3, total: 0 }, "Actualizando…"],
    [null, "Actualizando tu IA — esta pantalla se irá sola al terminar"],
  ])("writes the phase %j as %s", (answer, line) => {
    expect(phaseLine(answer ? readUpdaterProgress(answer) : null)).toBe(line);
  });

  it.each([
    ["no phase", { step: 1 }],
    ["a list", [1, 2]],
    ["text", "ok"],
    ["nothing", null],
  ])("reads %s from the updater as no answer", (_, answer) => {
    expect(readUpdaterProgress(answer)).toBeNull();
  });

  it("reads a status with the defaults it leaves out", () => {
    expect(readUpdateStatus({ available: { product_version: "2.5.0" } })).toMatchObject({
      currentVersion: null,
      available: { version: "2.5.0", sizeBytes: null, downtimeS: 300, highlights: [] },
      decision: null,
      last: null,
    });
    expect(readUpdateStatus("<html>")).toBeNull();
  });

  it("reads the updater on the box's host, with the IPv6 host in brackets", () => {
    expect(updaterUrl("http://192.168.1.20:8000/api/v1", 8079)).toBe(
      "http://192.168.1.20:8079/update/status",
    );
    expect(updaterUrl("http://[fd7a::1]:8000/api/v1", 8079)).toBe(
      "http://[fd7a::1]:8079/update/status",
    );
  });
});

/** Walks the fake run to a phase, failing instead of spinning when it never gets there. */
function advanceTo(area: UpdateControls, phase: string) {
  for (let i = 0; i < 10 && area.run?.phase !== phase; i += 1) area.advance();
  expect(area.run?.phase).toBe(phase);
}

describe("following an update against the fake box and its updater", () => {
  let box: FakeBox;
  let updater: FakeUpdater;
  beforeEach(async () => {
    box = await signedInBox();
    updater = await startFakeUpdater(box);
  });
  afterEach(async () => {
    await updater.stop();
    await closeBox(box);
  });

  function follower() {
    const timers = manualTimers();
    const seen: UpdateFollowState[] = [];
    const follow = new UpdateFollower({
      readUpdater: () => readUpdater(`${updater.url}/update/status`),
      readStatus: () => readStatus(),
      setTimeout: timers.setTimeout,
      clearTimeout: timers.clearTimeout,
      onChange: (state) => seen.push(state),
    });
    return { follow, timers, seen };
  }

  const settle = (follow: UpdateFollower, check: (state: UpdateFollowState) => void) =>
    untilSettled(() => check(follow.current));

  it("never polls when no update runs", async () => {
    const { follow, timers } = follower();
    await follow.start();
    expect(follow.current.view).toEqual({ type: "normal" });
    expect(follow.current.status?.available?.version).toBe("2.5.0");
    expect(timers.delays()).toEqual([]);
  });

  it("shows an active phase with its step and polls every 3 s", async () => {
    const area = updateControls(box);
    expect(await applyUpdate("now")).toEqual({ ok: true });
    area.advance();
    const { follow, timers } = follower();
    await follow.start();
    expect(follow.current.view).toMatchObject({
      type: "progress",
      progress: { phase: "sync", step: 2, total: 6, iaAvailable: true },
    });
    expect(timers.delays()).toEqual([UPDATE_POLL_MS]);
    area.advance();
    timers.fire(UPDATE_POLL_MS);
    await settle(follow, (state) =>
      expect(state.view).toMatchObject({ progress: { phase: "build", step: 3 } }),
    );
    expect(timers.delays()).toEqual([UPDATE_POLL_MS]);
    expect(updater.sawCredentials).toBe(false);
  });

  it("keeps polling on the plain screen while the updater and the API are both down", async () => {
    const area = updateControls(box);
    await applyUpdate("now");
    advanceTo(area, "swap");
    const { follow, timers } = follower();
    await follow.start();
    area.updaterDown = true;
    for (let turn = 0; turn < 2; turn += 1) {
      timers.fire(UPDATE_POLL_MS);
      await settle(follow, (state) =>
        expect(state.view).toEqual({ type: "progress", progress: null }),
      );
      await untilSettled(() => expect(timers.delays()).toEqual([UPDATE_POLL_MS]));
    }
    expect(follow.current.polling).toBe(true);
  });

  it("ends a done run on the banner once, and reads the status 4 s later", async () => {
    const area = updateControls(box);
    await applyUpdate("now");
    const { follow, timers, seen } = follower();
    await follow.start();
    advanceTo(area, "done");
    timers.fire(UPDATE_POLL_MS);
    await settle(follow, (state) => expect(state.banner).toBe("2.5.0"));
    expect(follow.current).toMatchObject({ polling: false, view: { type: "normal" } });
    expect(timers.delays()).toEqual([STATUS_REREAD_MS]);
    timers.fire(STATUS_REREAD_MS);
    await settle(follow, (state) => expect(state.status?.currentVersion).toBe("2.5.0"));
    follow.hideBanner();
    expect(follow.current.banner).toBeNull();
    expect(timers.delays()).toEqual([]);
    expect(seen.filter((state, i) => state.banner && !seen[i - 1]?.banner)).toHaveLength(1);
  });

  it("falls back to the status when the updater is silent, and ends on its finished phase", async () => {
    const area = updateControls(box);
    await applyUpdate("now");
    const { follow, timers } = follower();
    await follow.start();
    area.updaterDown = true;
    advanceTo(area, "done");
    timers.fire(UPDATE_POLL_MS);
    await settle(follow, (state) => expect(state.banner).toBe("2.5.0"));
    expect(timers.delays()).toEqual([]);
  });

  it("starts polling on a 409 when an update already runs", async () => {
    await applyUpdate("now");
    const { follow, timers } = follower();
    updateControls(box).updaterDown = true;
    // The status alone still reads "preparing", so the start already follows it.
    await follow.start();
    follow.stop();
    const second = follower();
    updateControls(box).run = null;
    await second.follow.start();
    expect(second.timers.delays()).toEqual([]);
    updateControls(box).run = { phase: "build", target: "2.5.0", from: "2.4.1" };
    const refused = await applyUpdate("now");
    expect(refused).toMatchObject({ ok: false, status: 409 });
    second.follow.poll();
    expect(second.timers.delays()).toEqual([UPDATE_POLL_MS]);
    expect(timers.delays()).toEqual([]);
  });
});
