// The classic chat's drop overlay in the main window of the fake host: one card per handed-over
// file, each with its own progress and its own time to go.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import { DropUploadOverlay } from "./DropUploadOverlay";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

interface Pending {
  path: string;
  progress(fraction: number): void;
  resolve(): void;
  reject(error: unknown): void;
}

function openOverlay() {
  fakeHostForTest("main");
  const pending: Pending[] = [];
  const upload = vi.fn(
    (path: string, _name: string, progress: (fraction: number) => void = () => undefined) =>
      new Promise<unknown>((resolve, reject) => {
        pending.push({ path, progress, resolve: () => resolve({}), reject });
      }),
  );
  render(<DropUploadOverlay upload={upload} />);
  const intent = (path: string, name = "") =>
    act(() => {
      window.dispatchEvent(
        new CustomEvent("file-intent", { detail: { path, name, action: "ask" } }),
      );
    });
  const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  const card = (name: string) => screen.queryByRole("listitem", { name });
  const inCard = (name: string) => within(screen.getByRole("listitem", { name }));
  return { pending, upload, intent, wait, card, inCard };
}

describe("the drop upload overlay", () => {
  it("says where to drop only while a drag is over the window", () => {
    openOverlay();
    const over = (value: boolean) =>
      act(() => {
        window.dispatchEvent(new CustomEvent("orb-drag-over", { detail: { over: value } }));
      });
    over(true);
    expect(screen.getByText("Suelta para subir a tu nube")).toBeTruthy();
    over(false);
    expect(screen.queryByText("Suelta para subir a tu nube")).toBeNull();
  });

  it("uploads two files at once, one card each; a success goes at 4 s, a failure at 8 s", async () => {
    const { pending, upload, intent, wait, card, inCard } = openOverlay();
    intent("/home/ana/playa.jpg");
    intent("/home/ana/informe.pdf", "informe.pdf");
    expect(upload.mock.calls.map((call) => call.slice(0, 2))).toEqual([
      ["/home/ana/playa.jpg", "playa.jpg"],
      ["/home/ana/informe.pdf", "informe.pdf"],
    ]);
    expect(inCard("playa.jpg").getByText("Preparando…")).toBeTruthy();
    expect(inCard("playa.jpg").getByRole("progressbar").style.width).toBe("8%");

    act(() => pending[0].progress(0.42));
    expect(inCard("playa.jpg").getByText("Subiendo… 42%")).toBeTruthy();
    await act(async () => {
      pending[0].resolve();
      pending[1].reject(new Error("Pesa más de 150 MB."));
    });
    expect(inCard("playa.jpg").getByText("Guardado en Mi Nube")).toBeTruthy();
    expect(inCard("informe.pdf").getByText("Pesa más de 150 MB.")).toBeTruthy();

    await wait(3999);
    expect(card("playa.jpg")).not.toBeNull();
    await wait(1);
    expect(card("playa.jpg")).toBeNull();
    await wait(3999);
    expect(card("informe.pdf")).not.toBeNull();
    await wait(1);
    expect(card("informe.pdf")).toBeNull();
  });

  it("shows a failure without a message as its own text, and a card can be dismissed", async () => {
    const { pending, intent, card, inCard } = openOverlay();
    intent("/tmp/a.txt");
    await act(async () => pending[0].reject("x"));
    expect(inCard("a.txt").getByText("No se pudo subir")).toBeTruthy();
    fireEvent.click(inCard("a.txt").getByRole("button", { name: "Descartar" }));
    expect(card("a.txt")).toBeNull();
  });
});
