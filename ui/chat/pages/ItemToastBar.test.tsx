// The item bar's countdown and undo under fake timers; the box is a recording stand-in, since
// fake timers would stall the fake box's sockets.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { undoItemChange } from "../chatApi";
import { ItemToastBar } from "./ItemToastBar";

const sent: { url: string; body: unknown }[] = [];
let answer: () => Response;
const box = async (url: string, init?: RequestInit) => {
  sent.push({ url, body: JSON.parse(String(init?.body)) });
  return answer();
};

beforeEach(() => {
  vi.useFakeTimers();
  sent.length = 0;
  window.sessionStorage.setItem("_items_session", "sesion-1");
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  window.sessionStorage.clear();
});

function mount(item: Record<string, unknown>) {
  const onClose = vi.fn();
  render(
    <ItemToastBar
      change={{ op: "item_created", item, ts: 0 }}
      undo={() => undoItemChange(box)}
      onClose={onClose}
    />,
  );
  return onClose;
}

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const undoButton = () => screen.queryByRole("button", { name: /^Deshacer/ });

describe("the item bar", () => {
  it("undoes at 7 s with the tab's session, says so and closes 1.5 s later", async () => {
    answer = () => Response.json({ status: "ok" });
    const onClose = mount({ id: 7, title: "Compras", kind: "list" });
    expect(screen.getByTestId("item-toast").textContent).toBe("📒Creado: ComprasDeshacer · 10s×");
    advance(7_000);
    expect(undoButton()?.textContent).toBe("Deshacer · 3s");
    await act(async () => {
      fireEvent.click(undoButton() as HTMLElement);
    });
    expect(sent).toEqual([
      { url: expect.stringMatching(/\/items\/undo$/), body: { session_id: "sesion-1" } },
    ]);
    expect(screen.getByText("Deshecho")).toBeTruthy();
    advance(1_499);
    expect(onClose).not.toHaveBeenCalled();
    advance(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a refusal", () => new Response(null, { status: 500 })],
    ["nothing to undo", () => Response.json({ status: "nothing_to_undo" })],
  ])("after %s shows no Deshecho and keeps the button until 10 s", async (_, refusal) => {
    answer = refusal;
    mount({ id: 7, text: "pan" });
    advance(2_000);
    await act(async () => {
      fireEvent.click(undoButton() as HTMLElement);
    });
    expect(screen.queryByText("Deshecho")).toBeNull();
    expect(screen.getByText("No se pudo deshacer")).toBeTruthy();
    advance(7_900);
    expect(undoButton()?.textContent).toBe("Deshacer · 1s");
    advance(100);
    expect(undoButton()).toBeNull();
    expect(screen.getByTestId("item-toast")).toBeTruthy();
  });

  it("offers no undo for an item without an id, and closes with ×", () => {
    const onClose = mount({});
    expect(screen.getByTestId("item-toast").textContent).toBe("📝Creado: (sin título)×");
    fireEvent.click(screen.getByRole("button", { name: "Cerrar" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
