import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { notificationScene } from "../../testing/notificationScene";
import { untilSettled } from "../../testing/untilSettled";
import type { RunsApi } from "./runsApi";

const scene = notificationScene();

afterEach(() => {
  vi.useRealTimers();
});

function stubApi() {
  const calls = { waiting: 0, cancelled: 0, usage: 0, allUsage: 0, metrics: 0 };
  const api = {
    waiting: async () => {
      calls.waiting += 1;
      return { runs: [], total: 0 };
    },
    cancelled: async () => {
      calls.cancelled += 1;
      return [];
    },
    usage: async () => {
      calls.usage += 1;
      return null;
    },
    allUsage: async () => {
      calls.allUsage += 1;
      return null;
    },
    metrics: async () => {
      calls.metrics += 1;
      return [];
    },
  } as unknown as RunsApi;
  return { api, calls };
}

describe("the polls of the runs views", () => {
  it("read on their own intervals, at once on a waiting approval, and stop when unmounted", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    // The hooks come from the same fresh modules as the scene's provider.
    const polls = await import("./usePoll");
    await scene.signIn("p-ana");
    const { api, calls } = stubApi();
    let connected = false;
    function Views() {
      connected = scene.notifications.useNotifications().isConnected;
      polls.useWaitingRuns(api);
      polls.useCancelledRuns(api, 20, polls.CANCELLED_EVERY_MS);
      polls.useAgentUsage(api, "a");
      polls.useAllUsage(api);
      polls.useMetrics(api, "a");
      return null;
    }
    const Provider = scene.providerFor("p-ana");
    const view = render(
      <Provider>
        <Views />
      </Provider>,
    );
    await untilSettled(() =>
      expect(calls).toEqual({ waiting: 1, cancelled: 1, usage: 1, allUsage: 1, metrics: 1 }),
    );

    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(calls).toEqual({ waiting: 3, cancelled: 2, usage: 3, allUsage: 3, metrics: 2 });

    await untilSettled(() => expect(connected).toBe(true));
    scene.box.notify({ type: "agent.waiting_approval", run_id: "r1" }, "p-ana");
    await untilSettled(() => expect(calls.waiting).toBe(4));

    view.unmount();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10 * 60_000);
    });
    expect(calls).toEqual({ waiting: 4, cancelled: 2, usage: 3, allUsage: 3, metrics: 2 });
  });
});
