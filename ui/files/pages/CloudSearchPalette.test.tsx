// The cloud search palette against the fake box: the keys that open and move it, late answers
// dropped, and each replaced preview's object address released.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { CloudSearchPalette } from "./CloudSearchPalette";

let box: FakeBox;
const made: string[] = [];
const revoked: string[] = [];
beforeEach(async () => {
  box = await signedInBox();
  made.length = 0;
  revoked.length = 0;
  let n = 0;
  // jsdom has no object addresses; these stand-ins name each one and note its release.
  URL.createObjectURL = vi.fn(() => {
    n += 1;
    made.push(`blob:preview-${n}`);
    return `blob:preview-${n}`;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const field = () => screen.getByRole("textbox", { name: "Buscar en tu nube" });
const options = () => screen.queryAllByRole("option").map((o) => o.textContent ?? "");

describe("the cloud search palette", () => {
  it.each([
    ["Ctrl+K", { ctrlKey: true, key: "k" }],
    ["Cmd+K", { metaKey: true, key: "K" }],
  ])("opens with %s, cleared and focused, and closes with Escape", async (_keys, keys) => {
    render(<CloudSearchPalette />);
    fireEvent.keyDown(window, keys);
    await waitFor(() => expect(document.activeElement).toBe(field()));
    fireEvent.change(field(), { target: { value: "viaje" } });
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.keyDown(window, keys);
    expect(field()).toHaveProperty("value", "");
  });

  it("shows only the latest search's hits, selects the first, and words an empty one", async () => {
    render(<CloudSearchPalette />);
    fireEvent.keyDown(window, { ctrlKey: true, key: "k" });
    box.script("GET", "cloud/search", { delayMs: 600, passthrough: true });
    fireEvent.change(field(), { target: { value: "mole" } });
    await waitFor(() => expect(box.requests("GET", "cloud/search")).toHaveLength(1), {
      timeout: 2000,
    });
    fireEvent.change(field(), { target: { value: "Oaxaca" } });
    await waitFor(() => expect(options()).toHaveLength(1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(options()[0]).toContain("Plan de viaje.md");
    // Where the file is, as the user's cloud names it: no folder's own name, no raw score.
    expect(options()[0]).toContain("Mi Nube/Documentos/Plan de viaje.md");
    expect(options()[0]).not.toMatch(/documents|\d\.\d/);
    expect(screen.getByRole("option", { selected: true }).textContent).toContain(
      "Plan de viaje.md",
    );
    expect(box.requests("GET", "cloud/search").map((r) => r.query)).toEqual([
      { q: "mole", limit: "8" },
      { q: "Oaxaca", limit: "8" },
    ]);
    fireEvent.change(field(), { target: { value: "zzzz" } });
    expect(
      await screen.findByText("Sin resultados para «zzzz». Prueba palabras del contenido."),
    ).toBeTruthy();
  });

  it("types previews by extension and releases each replaced one's address", async () => {
    render(<CloudSearchPalette />);
    fireEvent.keyDown(window, { ctrlKey: true, key: "k" });
    fireEvent.change(field(), { target: { value: "png" } });
    await waitFor(() => expect(options()).toHaveLength(2));
    await waitFor(() => expect(made).toEqual(["blob:preview-1"]));
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    await waitFor(() => expect(made).toEqual(["blob:preview-1", "blob:preview-2"]));
    expect(revoked).toEqual(["blob:preview-1"]);
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(revoked).toEqual(["blob:preview-1", "blob:preview-2"]);
    const blobs = vi.mocked(URL.createObjectURL).mock.calls.map(([blob]) => (blob as Blob).type);
    expect(blobs).toEqual(["image/png", "image/png"]);
  });

  it("shows a text file's start and its indexed match", async () => {
    render(<CloudSearchPalette />);
    fireEvent.keyDown(window, { ctrlKey: true, key: "k" });
    fireEvent.change(field(), { target: { value: "Monte" } });
    expect(await screen.findByText("Match indexado")).toBeTruthy();
    expect(await screen.findByText(/# Viaje a Oaxaca/)).toBeTruthy();
  });
});
