// The classic link by code with stand-in calls and timers fired by hand: the 409, the countdown's
// end, the automatic verify and the manual check never closing the view twice.
import { describe, expect, it } from "vitest";
import { manualTimers } from "../testing/manualTimers";
import type { Reply } from "./api";
import {
  AUTO_CLOSE_MS,
  AUTO_VERIFY_MS,
  CHECK_FAILED_TEXT,
  EXPIRED_TEXT,
  LINKED_TEXT,
  LinkFlow,
  MANUAL_CLOSE_MS,
  MANUAL_TRY_MS,
  NOT_FOUND_TEXT,
  STILL_PENDING_TEXT,
  type LinkState,
} from "./linkFlow";

const ok = (body: unknown): Reply => ({ ok: true, status: 200, body });
const refused = (status: number, detail: string | null = null): Reply => ({
  ok: false,
  status,
  body: detail ? { detail } : null,
  detail,
});
const verified = (status: string) => ok({ status });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function scene(link: Reply, verifies: Reply[] = []) {
  const timers = manualTimers();
  let clock = 1_000_000;
  const calls = { link: 0, verify: 0, reload: 0 };
  const states: LinkState[] = [];
  const flow = new LinkFlow({
    link: () => {
      calls.link += 1;
      return Promise.resolve(link);
    },
    verify: () => {
      calls.verify += 1;
      return Promise.resolve(verifies.shift() ?? verified("pending"));
    },
    reload: () => {
      calls.reload += 1;
    },
    timers,
    now: () => clock,
    onChange: (state) => states.push(state),
  });
  const advance = async (ms: number) => {
    clock += ms;
    timers.fire(ms);
    await settle();
  };
  return { flow, timers, calls, states, advance, tick: () => advance(1_000) };
}

const closings = (states: LinkState[]) =>
  states.filter((s, at) => at > 0 && s.code === null && states[at - 1]?.code !== null).length;

describe("generating a code", () => {
  it("reloads the account state on a 409 instead of showing a code", async () => {
    const { flow, calls } = scene(refused(409, "Ya vinculada"));
    await flow.generate();
    expect(calls.reload).toBe(1);
    expect(flow.getState()).toMatchObject({ code: null, notice: null });
  });

  it.each([
    [refused(500, "Bot caído"), "Bot caído"],
    [refused(500), "Error del servidor (500)"],
    [refused(0), "No se pudo conectar con el servidor."],
    [ok({}), "No se pudo generar el código"],
  ])("says why no code came (%j)", async (reply, text) => {
    const { flow } = scene(reply);
    await flow.generate();
    expect(flow.getState().notice).toEqual({ tone: "bad", text });
  });

  it("counts down from expires_in and drops the code at zero", async () => {
    const { flow, tick, timers } = scene(ok({ code: "482913", expires_in: 3 }));
    await flow.generate();
    expect(flow.getState()).toMatchObject({ code: "482913", secondsLeft: 3 });
    await tick();
    expect(flow.getState().secondsLeft).toBe(2);
    await tick();
    await tick();
    expect(flow.getState()).toMatchObject({
      code: null,
      notice: { tone: "bad", text: EXPIRED_TEXT },
    });
    // Nothing polls for a code that is gone.
    expect(timers.delays()).toEqual([]);
  });
});

describe("verifying", () => {
  it("links on the automatic verify and closes the view 2 s later, once", async () => {
    const { flow, advance, calls, states } = scene(ok({ code: "1", expires_in: 300 }), [
      verified("pending"),
      verified("linked"),
    ]);
    await flow.generate();
    await advance(AUTO_VERIFY_MS);
    expect(flow.getState().linked).toBe(false);
    await advance(AUTO_VERIFY_MS);
    expect(flow.getState()).toMatchObject({ linked: true, code: "1" });
    await advance(AUTO_CLOSE_MS);
    expect(flow.getState()).toMatchObject({ code: null, notice: null, linked: true });
    expect(calls).toMatchObject({ verify: 2, reload: 1 });
    expect(closings(states)).toBe(1);
  });

  it("pauses the automatic verify while the manual check runs, and links once", async () => {
    const { flow, advance, timers, calls, states } = scene(ok({ code: "7", expires_in: 300 }), [
      verified("pending"),
      verified("linked"),
    ]);
    await flow.generate();
    flow.check();
    await settle();
    expect(flow.getState()).toMatchObject({ checking: true, pending: true });
    // Only the manual check's next try and the countdown wait; the automatic verify does not.
    expect(timers.delays()).not.toContain(AUTO_VERIFY_MS);
    await advance(MANUAL_TRY_MS);
    expect(flow.getState()).toMatchObject({
      linked: true,
      notice: { tone: "ok", text: LINKED_TEXT },
    });
    expect(timers.delays()).toEqual([MANUAL_CLOSE_MS]);
    await advance(MANUAL_CLOSE_MS);
    expect(calls).toMatchObject({ verify: 2, reload: 1 });
    expect(closings(states)).toBe(1);
  });

  it("drops an automatic answer that comes back after the manual check linked", async () => {
    let answerAuto: (reply: Reply) => void = () => undefined;
    const timers = manualTimers();
    let verifies = 0;
    let reloads = 0;
    const flow = new LinkFlow({
      link: () => Promise.resolve(ok({ code: "9", expires_in: 300 })),
      verify: () => {
        verifies += 1;
        if (verifies === 1) return new Promise<Reply>((resolve) => (answerAuto = resolve));
        return Promise.resolve(verified("linked"));
      },
      reload: () => {
        reloads += 1;
      },
      timers,
      now: () => 0,
      onChange: () => undefined,
    });
    await flow.generate();
    timers.fire(AUTO_VERIFY_MS); // the automatic verify is now waiting for its answer
    flow.check();
    await settle();
    expect(flow.getState().linked).toBe(true);
    answerAuto(verified("linked"));
    await settle();
    timers.fire(MANUAL_CLOSE_MS);
    expect(timers.delays()).toEqual([]);
    expect(reloads).toBe(1);
  });

  it.each([
    ["not_linked", [verified("not_linked")], NOT_FOUND_TEXT, 1],
    [
      "five pending answers",
      Array.from({ length: 5 }, () => verified("pending")),
      STILL_PENDING_TEXT,
      5,
    ],
    [
      "a failure on the last try",
      [...Array.from({ length: 4 }, () => verified("pending")), refused(0)],
      CHECK_FAILED_TEXT,
      5,
    ],
  ])("the manual check ends on %s", async (_case, answers, text, tries) => {
    const { flow, advance, calls, timers } = scene(ok({ code: "5", expires_in: 300 }), answers);
    await flow.generate();
    flow.check();
    await settle();
    for (let at = 1; at < tries; at += 1) await advance(MANUAL_TRY_MS);
    expect(calls.verify).toBe(tries);
    expect(flow.getState()).toMatchObject({ checking: false, linked: false, code: "5" });
    expect(flow.getState().notice?.text).toBe(text);
    // The automatic verify takes over again.
    expect(timers.delays()).toContain(AUTO_VERIFY_MS);
  });

  it("stops everything on Cancelar", async () => {
    const { flow, timers } = scene(ok({ code: "3", expires_in: 300 }));
    await flow.generate();
    flow.cancel();
    expect(flow.getState().code).toBeNull();
    expect(timers.delays()).toEqual([]);
  });
});
