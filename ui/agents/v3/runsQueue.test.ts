import { describe, expect, it } from "vitest";
import { createRunsQueue } from "./runsQueue";

/** A queue whose reads answer only when the test says, with what was read and what answered. */
function scene(limit = 2) {
  // Each id's reads answer in the order they were sent.
  const pending: { id: string; resolve: (value: string) => void }[] = [];
  const sent: string[] = [];
  const got: string[] = [];
  const queue = createRunsQueue<string>({
    limit,
    read: (id) =>
      new Promise((resolve) => {
        sent.push(id);
        pending.push({ id, resolve });
      }),
    onRead: (id, answer) => got.push(`${id}=${answer}`),
  });
  const answer = async (id: string) => {
    const at = pending.findIndex((p) => p.id === id);
    pending.splice(at, 1)[0]?.resolve(`runs of ${id}`);
    await Promise.resolve();
    await Promise.resolve();
  };
  return { queue, sent, got, answer, inFlight: () => pending.length };
}

describe("createRunsQueue", () => {
  it("reads the drawn cards a few at a time, each once", async () => {
    const s = scene(2);
    s.queue.want(["a", "b", "c", "a"]);
    expect(s.sent).toEqual(["a", "b"]);
    await s.answer("a");
    expect(s.sent).toEqual(["a", "b", "c"]);
    expect(s.inFlight()).toBe(2);
    s.queue.want(["a", "b", "c"]);
    await s.answer("b");
    await s.answer("c");
    expect(s.sent).toEqual(["a", "b", "c"]);
    expect(s.got).toEqual(["a=runs of a", "b=runs of b", "c=runs of c"]);
  });

  it("skips cards scrolled past before their turn, and reads them when they are drawn again", async () => {
    const s = scene(1);
    s.queue.want(["a", "b", "c"]);
    s.queue.want(["x", "y"]);
    await s.answer("a");
    expect(s.sent).toEqual(["a", "x"]);
    s.queue.want(["b"]);
    await s.answer("x");
    expect(s.sent).toEqual(["a", "x", "b"]);
  });

  it("drops answers sent before a reset and reads again after it", async () => {
    const s = scene(2);
    s.queue.want(["a"]);
    s.queue.reset();
    s.queue.want(["a"]);
    await s.answer("a");
    expect(s.got).toEqual([]);
    // The first read of "a" held one place; the second, sent after the reset, answers.
    expect(s.sent).toEqual(["a", "a"]);
    await s.answer("a");
    expect(s.got).toEqual(["a=runs of a"]);
  });
});
