import { describe, expect, it } from "vitest";
import { mapLimited } from "./limited";

describe("mapLimited", () => {
  it.each([
    [0, 3],
    [1, 3],
    [5, 1],
    [10, 3],
    [4, 10],
  ])("%i items, %i at a time: answers in order, never more in flight", async (count, limit) => {
    let inFlight = 0;
    let most = 0;
    const items = Array.from({ length: count }, (_, i) => i);
    const answers = await mapLimited(items, limit, async (i) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      // Later items answer sooner, so order comes from the places, not from the answers' arrival.
      await new Promise((resolve) => setTimeout(resolve, (count - i) % 3));
      inFlight -= 1;
      return i * 2;
    });
    expect(answers).toEqual(items.map((i) => i * 2));
    expect(most).toBeLessThanOrEqual(limit);
  });

  it("rejects as the first failure does", async () => {
    await expect(
      mapLimited([1, 2, 3], 2, (i) =>
        i === 2 ? Promise.reject(new Error("no")) : Promise.resolve(i),
      ),
    ).rejects.toThrow("no");
  });
});
