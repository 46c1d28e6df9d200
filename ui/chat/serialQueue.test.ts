import { describe, expect, it } from "vitest";
import { createSerialQueue } from "./serialQueue";

describe("serial queue", () => {
  it("starts each task after the one before settled, a failed one included", async () => {
    const queue = createSerialQueue();
    const order: string[] = [];
    let releaseFirst: () => void = () => undefined;
    const first = queue.run(async () => {
      order.push("first starts");
      await new Promise<void>((resolve) => (releaseFirst = resolve));
      order.push("first fails");
      throw new Error("refused");
    });
    const second = queue.run(async () => {
      order.push("second runs");
      return 2;
    });
    await Promise.resolve();
    expect(order).toEqual(["first starts"]);
    releaseFirst();
    await expect(first).rejects.toThrow("refused");
    await expect(second).resolves.toBe(2);
    await queue.idle();
    expect(order).toEqual(["first starts", "first fails", "second runs"]);
  });
});
