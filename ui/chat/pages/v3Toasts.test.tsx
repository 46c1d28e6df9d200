// The v3 chat's timed notices under fake timers: item toasts through the shared toast queue, and
// the upload rows with a scripted uploader.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useV3Toasts } from "../../shell/v3kit";
import type { ItemChange } from "../useChat";
import { useUploadRows, uploadRowText, type UploadProgress } from "./useUploadRows";
import { UNDO_FAILED_TEXT, UNDONE_TEXT, useV3ItemToasts } from "./useV3ItemToasts";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const shown = () => screen.queryAllByRole("status").map((toast) => toast.textContent);

let noteItem: (item: Record<string, unknown>) => void = () => undefined;
function ItemToasts({ undo }: { undo(): Promise<boolean> }) {
  const toasts = useV3Toasts({ abajo: 100 });
  const [change, setChange] = useState<ItemChange | null>(null);
  noteItem = (item) => setChange({ op: "item_created", item, ts: Date.now() });
  useV3ItemToasts(change, toasts.avisa, undo);
  return <>{toasts.vista}</>;
}

describe("item toasts", () => {
  it.each([
    [
      "an item with an id offers Deshacer for 8 s",
      { id: 7, title: "Compras" },
      "Anoté «Compras» en Mis cosas",
      true,
      8_000,
    ],
    [
      "an item without an id is a plain toast of 4 s",
      { text: "pan" },
      "Anoté «pan» en Mis cosas",
      false,
      4_000,
    ],
    ["an item with no words at all", { id: 3, title: "  " }, "Lo anoté en Mis cosas", true, 8_000],
  ])("%s", (_, item, text, button, lifetime) => {
    render(<ItemToasts undo={() => Promise.resolve(true)} />);
    act(() => noteItem(item));
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Deshacer" }) !== null).toBe(button);
    advance(lifetime - 1);
    expect(shown()).toHaveLength(1);
    advance(1);
    expect(shown()).toEqual([]);
  });

  it("shows one toast at a time, in the order they came", () => {
    render(<ItemToasts undo={() => Promise.resolve(true)} />);
    act(() => noteItem({ text: "uno" }));
    act(() => noteItem({ text: "dos" }));
    expect(shown()).toEqual(["Anoté «uno» en Mis cosas"]);
    advance(4_000);
    expect(shown()).toEqual(["Anoté «dos» en Mis cosas"]);
  });

  it.each([
    ["the box undid it", true, UNDONE_TEXT],
    ["the box refused", false, UNDO_FAILED_TEXT],
  ])("undo when %s", async (_, ok, text) => {
    const undo = vi.fn(() => Promise.resolve(ok));
    render(<ItemToasts undo={undo} />);
    act(() => noteItem({ id: 7, title: "Compras" }));
    advance(7_000);
    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    await act(async () => undefined);
    expect(undo).toHaveBeenCalledTimes(1);
    expect(shown()).toEqual([text]);
    advance(4_000);
    expect(shown()).toEqual([]);
  });
});

interface Scripted {
  name: string;
  progress: UploadProgress;
  resolve(): void;
  reject(error: unknown): void;
}

let upload: (name: string) => void = () => undefined;
const saved: string[] = [];
function Uploads() {
  const { rows, track } = useUploadRows((name) => saved.push(name));
  upload = (name) =>
    track(
      name,
      (progress) =>
        new Promise<void>((resolve, reject) => scripted.push({ name, progress, resolve, reject })),
    );
  return (
    <ul>
      {rows.map((row) => (
        <li key={row.id}>{`${row.name}: ${uploadRowText(row)}`}</li>
      ))}
    </ul>
  );
}
const scripted: Scripted[] = [];
const rows = () => screen.queryAllByRole("listitem").map((li) => li.textContent);

describe("upload rows", () => {
  beforeEach(() => {
    scripted.length = 0;
    saved.length = 0;
  });

  it("reads preparing, then the percentage, then saved, and goes 2.5 s later", async () => {
    render(<Uploads />);
    act(() => upload("foto.jpg"));
    expect(rows()).toEqual(["foto.jpg: Preparando…"]);
    act(() => scripted[0].progress(0.426));
    expect(rows()).toEqual(["foto.jpg: Subiendo 43 %"]);
    await act(async () => scripted[0].resolve());
    expect(rows()).toEqual(["foto.jpg: Guardado en Mi Nube"]);
    expect(saved).toEqual(["foto.jpg"]);
    act(() => scripted[0].progress(0.9));
    expect(rows()).toEqual(["foto.jpg: Guardado en Mi Nube"]);
    advance(2_499);
    expect(rows()).toHaveLength(1);
    advance(1);
    expect(rows()).toEqual([]);
  });

  it.each([
    ["its error", new Error("Pesa más de 150 MB."), "Pesa más de 150 MB."],
    ["an error without words", new Error(""), "No se pudo subir"],
    ["something that is no error", "caído", "No se pudo subir"],
  ])("a failure keeps the row with %s for 8 s", async (_, error, text) => {
    render(<Uploads />);
    act(() => upload("grande.mov"));
    await act(async () => scripted[0].reject(error));
    expect(rows()).toEqual([`grande.mov: ${text}`]);
    expect(saved).toEqual([]);
    advance(7_999);
    expect(rows()).toHaveLength(1);
    advance(1);
    expect(rows()).toEqual([]);
  });
});
