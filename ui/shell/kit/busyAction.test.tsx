import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { messageOr, useBusyAction } from "./busyAction";

function gate() {
  let open: (value?: string) => void = () => undefined;
  let shut: (error: unknown) => void = () => undefined;
  const promise = new Promise<string | undefined>((resolve, reject) => {
    open = resolve;
    shut = reject;
  });
  return { promise, open, shut };
}

describe("useBusyAction", () => {
  it.each([
    ["resolves with nothing", (g: ReturnType<typeof gate>) => g.open(), null, true],
    [
      "resolves with a text",
      (g: ReturnType<typeof gate>) => g.open("Sin conexión"),
      "Sin conexión",
      false,
    ],
    [
      "throws an error",
      (g: ReturnType<typeof gate>) => g.shut(new Error("Rechazado")),
      "Rechazado",
      false,
    ],
    [
      "throws without a message",
      (g: ReturnType<typeof gate>) => g.shut("x"),
      "Error al guardar",
      false,
    ],
  ])(
    "an action that %s is busy while it runs, keeps its failure and is followed once",
    async (_, end, failure, ok) => {
      let followed = 0;
      const { result } = renderHook(() =>
        useBusyAction(messageOr("Error al guardar"), { after: () => void (followed += 1) }),
      );
      const g = gate();
      let done: Promise<boolean> = Promise.resolve(false);
      act(() => void (done = result.current.run(() => g.promise)));
      expect([result.current.busy, followed]).toEqual([true, 0]);
      await act(async () => {
        end(g);
        expect(await done).toBe(ok);
        expect(followed).toBe(1);
      });
      expect(result.current.busy).toBe(false);
      expect(result.current.failure).toBe(failure);
    },
  );

  it("a second run while the first is busy does nothing, and the next run clears the failure", async () => {
    let followed = 0;
    const { result } = renderHook(() => useBusyAction(undefined, { after: () => void followed++ }));
    const first = gate();
    let calls = 0;
    let done: Promise<boolean> = Promise.resolve(false);
    act(() => {
      done = result.current.run(() => ((calls += 1), first.promise));
    });
    let second: boolean | undefined;
    await act(async () => {
      second = await result.current.run(async () => void (calls += 1));
    });
    expect([calls, second, followed]).toEqual([1, false, 0]);
    await act(async () => {
      first.open("No se pudo");
      await done;
    });
    expect([result.current.failure, followed]).toEqual(["No se pudo", 1]);
    const next = gate();
    act(() => void result.current.run(() => next.promise));
    expect(result.current.failure).toBeNull();
    await act(async () => next.open());
  });
});
