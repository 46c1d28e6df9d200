// Waiting for the fake box on real time while the page's own timers are faked: vi.waitFor moves a
// faked clock on each check, which would fire the very polls a test is counting.
import { act } from "@testing-library/react";

const realTimeout = globalThis.setTimeout.bind(globalThis);

/**
 * Retries `check` every 10 ms of real time, rendering in between, until it passes (giving what it
 * returned) or 15 s run out: long enough for a first render on a machine that many runs share.
 */
export async function untilSettled<T>(check: () => T, limitMs = 15_000): Promise<T> {
  const end = performance.now() + limitMs;
  for (;;) {
    await act(async () => undefined);
    try {
      return check();
    } catch (error) {
      if (performance.now() > end) throw error;
      await new Promise((resolve) => realTimeout(resolve, 10));
    }
  }
}
