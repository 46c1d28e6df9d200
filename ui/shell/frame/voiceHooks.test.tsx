import { cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { initialNceState, NCE_BUSY_LABEL, type NceStatus } from "../notifications";
import { VoiceBusyProvider, useVoiceBusyState } from "../../voice";
import { useNceVoiceSource } from "./voiceHooks";

afterEach(cleanup);

describe("useNceVoiceSource", () => {
  it("keeps the voice busy while the nightly run goes, and interrupting stops the run", () => {
    const stop = vi.fn(async () => undefined);
    const { result, rerender } = renderHook(
      ({ running }: { running: boolean }) => {
        useNceVoiceSource({ ...initialNceState, isRunning: running, stop } as NceStatus);
        return useVoiceBusyState();
      },
      {
        initialProps: { running: true },
        wrapper: ({ children }) => <VoiceBusyProvider>{children}</VoiceBusyProvider>,
      },
    );
    expect(result.current).toMatchObject({ externalBusy: true, busyLabel: NCE_BUSY_LABEL });
    result.current.interrupt();
    expect(stop).toHaveBeenCalledOnce();

    rerender({ running: false });
    expect(result.current).toMatchObject({ isBusy: false, busyLabel: "" });
  });
});
