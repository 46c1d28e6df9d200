// Both "Mis cosas" pages against the fake box: the tab's undo session on every classic write, the
// box's announcements, undo, and the v3 quick add and list order.
import { act, fireEvent, renderHook, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { organiser, seedItem } from "../../../tests/fakebox/routes/organiser";
import { NotificationProvider } from "../../shell/notifications";
import { ANA, mountSignedIn as mount, signedInPageBox } from "../../testing/signedInPage";
import { ItemsPage } from "./ItemsPage";
import { useItems } from "./useItems";
import { V3ItemsPage } from "./V3ItemsPage";

const box = signedInPageBox();
const wrapper = ({ children }: { children: ReactNode }) => (
  <NotificationProvider profileId="p-ana">{children}</NotificationProvider>
);
const writes = () =>
  box.current.log.filter(
    (e) => e.method !== "GET" && e.path.includes("/items/") && !e.path.endsWith("/undo"),
  );

describe("classic items", () => {
  it("carries the tab's session id on every write, and undoes the last one", async () => {
    const { result } = renderHook(() => useItems(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    const session = window.sessionStorage.getItem("_items_session");
    expect(session).toBeTruthy();
    const list = await act(() => result.current.create({ kind: "list", title: "Súper" }));
    if (!list) throw new Error("the box made the list");
    await act(() => result.current.addToList(list.id, "pan"));
    await act(() => result.current.complete(list.id));
    await act(() => result.current.uncomplete(list.id));
    await act(() => result.current.update(list.id, { title: "Mercado" }));
    const task = await act(() => result.current.create({ kind: "task", title: "Llamar" }));
    if (!task) throw new Error("the box made the task");
    await act(() => result.current.remove(task.id));
    expect(writes().map((w) => `${w.method} ${w.path.replace(/.*\/items\//, "")}`)).toEqual([
      "POST ",
      `POST ${list.id}/children`,
      `POST ${list.id}/complete`,
      `POST ${list.id}/uncomplete`,
      `PATCH ${list.id}`,
      "POST ",
      `DELETE ${task.id}`,
    ]);
    expect(new Set(writes().map((w) => w.query.session_id))).toEqual(new Set([session]));
    expect(await act(() => result.current.undoLast())).toBe("ok");
    await waitFor(() => expect(result.current.items.map((i) => i.title)).toContain("Llamar"));
  });

  it("tells a fresh tab there is nothing to undo", async () => {
    mount(<ItemsPage />);
    fireEvent.click(await screen.findByRole("button", { name: "Deshacer" }));
    expect(await screen.findByText("No hay nada que deshacer en esta sesión")).toBeTruthy();
    expect(box.current.requests("POST", "items/undo")[0].body).toEqual({
      session_id: window.sessionStorage.getItem("_items_session"),
    });
  });

  it("shows what the box announces without a reload, and Deshacer removes what was created", async () => {
    mount(<ItemsPage />);
    fireEvent.click(await screen.findByRole("tab", { name: "Notas" }));
    await screen.findByText("No tienes notas todavía");
    await box.current.waitForSocket(1);
    const note = seedItem(box.current, "p-ana", { kind: "note", title: "De la caja" });
    box.current.notify(
      { type: "item_changed", op: "item_created", item: { id: note.id } },
      "p-ana",
    );
    expect(await screen.findByText("De la caja")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Nuevo" }));
    const dialog = screen.getByRole("dialog", { name: "Crear nuevo" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Crear" }));
    expect(await within(dialog).findByText("El título no puede estar vacío")).toBeTruthy();
    fireEvent.change(within(dialog).getByLabelText("Título"), { target: { value: "Mía" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Crear" }));
    expect(await screen.findByText("Mía")).toBeTruthy();
    expect(box.current.requests("POST", "items/")[0].body).toEqual({
      kind: "note",
      title: "Mía",
      due_at: null,
      source: "web",
    });
    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    await waitFor(() => expect(screen.queryByText("Mía")).toBeNull());
    expect(screen.getByText("De la caja")).toBeTruthy();
  });
});

describe("v3 items", () => {
  it("loads five kinds at once, saves a pasted link with the host as title", async () => {
    mount(<V3ItemsPage auth={ANA} />);
    await waitFor(() => expect(box.current.requests("GET", "items/")).toHaveLength(5));
    expect(box.current.requests("GET", "items/").map((r) => r.query)).toEqual(
      expect.arrayContaining([
        { kind: "task", limit: "200", completed: "false" },
        { kind: "link", limit: "200" },
      ]),
    );
    fireEvent.click(screen.getByRole("tab", { name: /Links/ }));
    const add = screen.getByPlaceholderText("Pega un enlace…");
    fireEvent.change(add, { target: { value: "www.ejemplo.mx/receta" } });
    fireEvent.keyDown(add, { key: "Enter" });
    await screen.findByText("Guardé el enlace");
    expect(box.current.requests("POST", "items/")[0].body).toMatchObject({
      kind: "link",
      title: "ejemplo.mx",
      metadata: { url: "https://www.ejemplo.mx/receta" },
    });
    expect(await screen.findByRole("link", { name: "ejemplo.mx" })).toHaveProperty(
      "href",
      "https://www.ejemplo.mx/receta",
    );
  });

  it("patches only the elements that moved, and says so when the box refuses", async () => {
    const list = seedItem(box.current, "p-ana", { kind: "list", title: "Súper" });
    for (const title of ["pan", "leche", "huevos"])
      seedItem(box.current, "p-ana", { parent_id: list.id, title });
    mount(<V3ItemsPage auth={ANA} />);
    fireEvent.click(await screen.findByRole("tab", { name: /Listas/ }));
    fireEvent.click(await screen.findByRole("button", { name: /Súper/ }));
    fireEvent.keyDown(
      screen.getByRole("button", { name: "Mover huevos (flechas arriba y abajo)" }),
      {
        key: "ArrowUp",
      },
    );
    const patches = () => box.current.log.filter((e) => e.method === "PATCH");
    await waitFor(() => expect(patches()).toHaveLength(2));
    const byTitle = (id: string) =>
      organiser(box.current)
        .items.get("p-ana")
        ?.find((i) => String(i.id) === id)?.title;
    expect(patches().map((p) => [byTitle(p.path.split("/").pop() ?? ""), p.body])).toEqual([
      ["huevos", { sort_index: 1 }],
      ["leche", { sort_index: 2 }],
    ]);
    box.current.scriptAlways("PATCH", "items/:id", { status: 500 });
    fireEvent.keyDown(screen.getByRole("button", { name: "Mover pan (flechas arriba y abajo)" }), {
      key: "ArrowDown",
    });
    expect(await screen.findByText("No pude guardar el orden")).toBeTruthy();
  });

  it("deletes a list and makes it again with its elements from the toast", async () => {
    const list = seedItem(box.current, "p-ana", { kind: "list", title: "Súper" });
    seedItem(box.current, "p-ana", { parent_id: list.id, title: "pan" });
    mount(<V3ItemsPage auth={ANA} />);
    fireEvent.click(await screen.findByRole("tab", { name: /Listas/ }));
    fireEvent.click(await screen.findByRole("button", { name: /Súper/ }));
    fireEvent.click(screen.getAllByRole("button", { name: "Borrar" })[0]);
    fireEvent.click(screen.getByRole("button", { name: "Sí" }));
    const toast = await screen.findByText("Borré la lista «Súper»");
    fireEvent.click(
      within(toast.closest(".cf-toast") as HTMLElement).getByRole("button", { name: "Deshacer" }),
    );
    expect(await screen.findByText("Regresé la lista «Súper»")).toBeTruthy();
    const items = organiser(box.current).items.get("p-ana") ?? [];
    expect(items.map((i) => [i.kind, i.title])).toEqual([
      ["list", "Súper"],
      ["list_item", "pan"],
    ]);
    expect(items[0].id).not.toBe(list.id);
  });
});
