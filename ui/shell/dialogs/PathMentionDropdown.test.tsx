import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { clearSession, setMeshBase, setSessionTokens } from "../client";
import { PathMentionDropdown, type PathMentionHandle } from "./PathMentionDropdown";

let box: FakeBox;

beforeEach(async () => {
  window.sessionStorage.clear();
  box = await startFakeBox();
  setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
});

afterEach(async () => {
  cleanup();
  await clearSession();
  setMeshBase("");
  await box.stop();
});

function renderPicker(query: string) {
  const handle = createRef<PathMentionHandle>();
  const onSelect = vi.fn();
  const onClose = vi.fn();
  const tree = (q: string) => (
    <div>
      <input aria-label="Mensaje" defaultValue={`@${q}`} />
      <PathMentionDropdown ref={handle} query={q} onSelect={onSelect} onClose={onClose} />
    </div>
  );
  const view = render(tree(query));
  return { handle, onSelect, onClose, rerender: (q: string) => view.rerender(tree(q)) };
}

const rowNames = () =>
  within(screen.getByRole("listbox"))
    .getAllByRole("option")
    .map((row) => row.textContent);

describe("PathMentionDropdown", () => {
  it("lists the roots under its header and footer, and picks one from the keyboard", async () => {
    const { handle, onSelect } = renderPicker("");
    expect(screen.getByRole("status", { name: "Cargando" })).toBeTruthy();
    await waitFor(() => expect(rowNames()).toEqual(["C:\\", "/home/ana"]));
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByRole("listbox", { name: "Sistema de archivos" })).toBeTruthy();
    expect(
      screen.getByText(
        "↑↓ navegar \u00a0·\u00a0 Enter / Tab seleccionar \u00a0·\u00a0 Esc cerrar",
        {
          normalizer: (text) => text,
        },
      ),
    ).toBeTruthy();

    act(() => {
      handle.current?.navigateDown();
      handle.current?.navigateDown();
    });
    expect(screen.getByRole("option", { selected: true }).textContent).toBe("/home/ana");
    act(() => {
      expect(handle.current?.selectCurrent()).toBe(true);
    });
    expect(onSelect).toHaveBeenCalledWith("/home/ana", true);
  });

  it("completes inside a folder, keeps the input's focus, and starts each list at its top", async () => {
    const { handle, onSelect, rerender } = renderPicker("C:\\Us");
    await waitFor(() => expect(rowNames()).toEqual(["USB-copias", "Users", "usuarios.csv"]));
    expect(screen.getByRole("listbox", { name: "C:\\" })).toBeTruthy();
    act(() => handle.current?.navigateUp());
    expect(screen.getByRole("option", { selected: true }).textContent).toBe("USB-copias");
    act(() => handle.current?.navigateDown());

    const input = screen.getByRole("textbox", { name: "Mensaje" });
    input.focus();
    const row = screen.getByText("usuarios.csv");
    // A press that is not cancelled would move the focus off the chat input.
    expect(fireEvent.mouseDown(row)).toBe(false);
    fireEvent.click(row);
    expect(onSelect).toHaveBeenCalledWith("C:\\usuarios.csv", false);
    expect(document.activeElement).toBe(input);

    rerender("C:\\Users\\");
    await waitFor(() => expect(rowNames()).toEqual(["ana", "Public"]));
    expect(screen.getByRole("option", { selected: true }).textContent).toBe("ana");
  });

  it("disappears when nothing matches, and leaves Enter to the input then", async () => {
    const { handle, onClose, rerender } = renderPicker("/home/ana/");
    await waitFor(() => expect(rowNames()).toHaveLength(5));
    fireEvent.click(screen.getByRole("button", { name: "Cerrar" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender("/home/ana/zz");
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
    expect(handle.current?.selectCurrent()).toBe(false);
  });

  it("narrows the list at once while typing, and never offers another folder's rows", async () => {
    const { handle, onSelect, rerender } = renderPicker("C:\\Users\\ana\\");
    await waitFor(() => expect(rowNames()).toEqual(["Documentos", "Fotos", "notas.txt"]));
    box.scriptAlways("GET", "files/browse", { delayMs: 400, passthrough: true });
    rerender("C:\\Users\\ana\\no");
    expect(rowNames()).toEqual(["notas.txt"]);
    expect(screen.getByRole("status", { name: "Cargando" })).toBeTruthy();

    rerender("C:\\Users\\");
    expect(screen.queryAllByRole("option")).toEqual([]);
    expect(handle.current?.selectCurrent()).toBe(false);
    await waitFor(() => expect(rowNames()).toEqual(["ana", "Public"]));
    expect(onSelect).not.toHaveBeenCalled();
  });

  it("shows a box file name as text", async () => {
    box.scriptAlways("GET", "files/browse", {
      body: { path: "/x", entries: [{ name: "<img src=x onerror=alert(1)>", path: "/x/a" }] },
    });
    renderPicker("/x/");
    await waitFor(() => expect(rowNames()).toEqual(["<img src=x onerror=alert(1)>"]));
    expect(document.querySelector("img")).toBeNull();
  });
});
