import { act, cleanup, render, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { VoiceBusyProvider, useVoiceBusySource, useVoiceBusyState } from "./VoiceBusyProvider";
import { voiceBusyState, type VoiceBusySource } from "./voiceBusy";
import type { VoiceState } from "./voiceEngine";

afterEach(cleanup);

const source = (id: string, isBusy: boolean, label = id): VoiceBusySource => ({
  id,
  label,
  isBusy,
  interrupt: vi.fn(),
});

describe("voiceBusyState", () => {
  const cases: {
    name: string;
    engine: VoiceState;
    sources: VoiceBusySource[];
    expected: { isBusy: boolean; voiceBusy: boolean; externalBusy: boolean; busyLabel: string };
  }[] = [
    {
      name: "nothing registered and an idle engine",
      engine: "idle",
      sources: [],
      expected: { isBusy: false, voiceBusy: false, externalBusy: false, busyLabel: "" },
    },
    {
      name: "a registered source that is not busy",
      engine: "idle",
      sources: [source("text-chat", false, "Chat de texto")],
      expected: { isBusy: false, voiceBusy: false, externalBusy: false, busyLabel: "" },
    },
    {
      name: "the first busy source gives the label",
      engine: "idle",
      sources: [source("a", false), source("b", true), source("c", true)],
      expected: { isBusy: true, voiceBusy: false, externalBusy: true, busyLabel: "b" },
    },
    {
      name: "listening",
      engine: "listening",
      sources: [],
      expected: { isBusy: true, voiceBusy: true, externalBusy: false, busyLabel: "Escuchando" },
    },
    {
      name: "the engine's label comes before a busy source's",
      engine: "processing",
      sources: [source("nce", true)],
      expected: { isBusy: true, voiceBusy: true, externalBusy: true, busyLabel: "Pensando" },
    },
    {
      name: "speaking",
      engine: "speaking",
      sources: [],
      expected: { isBusy: true, voiceBusy: true, externalBusy: false, busyLabel: "Respondiendo" },
    },
  ];
  it.each(cases)("$name", ({ engine, sources, expected }) => {
    expect(voiceBusyState({ state: engine, interrupt: vi.fn() }, sources)).toMatchObject(expected);
  });

  it.each([
    ["only the screen's own source", "idle", [source("text-chat", true, "Chat")], false, ""],
    [
      "another source",
      "idle",
      [source("text-chat", true), source("nce", true, "Noche")],
      true,
      "Noche",
    ],
    ["the engine", "listening", [source("text-chat", true)], true, "Escuchando"],
    ["nothing", "idle", [source("nce", false)], false, ""],
  ] as const)(
    "besides its own source, a screen is held by %s",
    (_, engine, sources, busy, label) => {
      const state = voiceBusyState({ state: engine, interrupt: vi.fn() }, sources);
      expect(state.besides("text-chat")).toEqual({ busy, label });
    },
  );

  it("interrupts the busy engine and every busy source, and leaves idle ones alone", () => {
    const engine = { state: "speaking" as const, interrupt: vi.fn() };
    const idle = source("idle", false);
    const [first, second] = [source("a", true), source("b", true)];
    voiceBusyState(engine, [first, idle, second]).interrupt();
    expect(engine.interrupt).toHaveBeenCalledOnce();
    expect(first.interrupt).toHaveBeenCalledOnce();
    expect(second.interrupt).toHaveBeenCalledOnce();
    expect(idle.interrupt).not.toHaveBeenCalled();

    const quiet = { state: "idle" as const, interrupt: vi.fn() };
    voiceBusyState(quiet, [first]).interrupt();
    expect(quiet.interrupt).not.toHaveBeenCalled();
  });
});

function Source(props: { id: string; label: string; busy: boolean; stop?: () => void }) {
  useVoiceBusySource(props.id, props.label, props.busy, props.stop);
  return null;
}

describe("the registry under VoiceBusyProvider", () => {
  function mount(children: ReactNode) {
    let state: ReturnType<typeof useVoiceBusyState> | null = null;
    function Reader() {
      state = useVoiceBusyState();
      return null;
    }
    const view = render(
      <VoiceBusyProvider>
        {children}
        <Reader />
      </VoiceBusyProvider>,
    );
    const read = () => {
      if (!state) throw new Error("the reader did not render");
      return state;
    };
    return {
      read,
      rerender: (next: ReactNode) =>
        view.rerender(
          <VoiceBusyProvider>
            {next}
            <Reader />
          </VoiceBusyProvider>,
        ),
    };
  }

  it("registers, replaces by id in place, and removes a source when its screen leaves", () => {
    const stop = vi.fn();
    const view = mount(
      <>
        <Source id="text-chat" label="Chat de texto" busy={false} />
        <Source id="voice-conversation" label="Plática" busy />
      </>,
    );
    expect(view.read().busyLabel).toBe("Plática");

    // The same id registered again replaces its entry and keeps its place ahead of the other.
    view.rerender(
      <>
        <Source id="text-chat" label="Chat de texto" busy stop={stop} />
        <Source id="voice-conversation" label="Plática" busy />
      </>,
    );
    expect(view.read()).toMatchObject({ externalBusy: true, busyLabel: "Chat de texto" });
    act(() => view.read().interrupt());
    expect(stop).toHaveBeenCalledOnce();

    view.rerender(<Source id="voice-conversation" label="Plática" busy={false} />);
    expect(view.read()).toMatchObject({ isBusy: false, busyLabel: "" });
  });

  it("counts the engine it is given, idle when given none", () => {
    const interrupt = vi.fn();
    const { result } = renderHook(() => useVoiceBusyState(), {
      wrapper: ({ children }) => <VoiceBusyProvider>{children}</VoiceBusyProvider>,
    });
    expect(result.current.voiceBusy).toBe(false);
    const busy = renderHook(() => useVoiceBusyState(), {
      wrapper: ({ children }) => (
        <VoiceBusyProvider engine={{ state: "listening", interrupt }}>{children}</VoiceBusyProvider>
      ),
    });
    expect(busy.result.current).toMatchObject({ voiceBusy: true, busyLabel: "Escuchando" });
    busy.result.current.interrupt();
    expect(interrupt).toHaveBeenCalledOnce();
  });

  it("refuses to run outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useVoiceBusyState())).toThrow(/VoiceBusyProvider/);
  });
});
