// The workspace against the fake box: the hook's notifications and actions, version names, the
// restore's query, and the task panel's start, versions and delegation.
import {
  fireEvent,
  render,
  renderHook,
  screen,
  waitFor,
  within,
  act,
} from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { planner, seedTask } from "../../../tests/fakebox/routes/organiser";
import { signedInPageBox } from "../../testing/signedInPage";
import { readSnapshot } from "./snapshots";
import { TaskPanel } from "./TaskPanel";
import { useWorkspace } from "./useWorkspace";

const box = signedInPageBox();
const ana = "p-ana";
const PROFILES = [
  { id: ana, name: "Ana", role: "admin" },
  { id: "p-luis", name: "Luis", role: "user" },
];

describe("version names", () => {
  it.each([
    ["20250301_101500_Avance_inicial", "Avance inicial", "2025-03-01"],
    ["20250301_101500_", "", "2025-03-01"],
    ["respaldo-viejo", "respaldo-viejo", null],
  ])("%s shows %s on %s", (name, message, date) =>
    expect(readSnapshot(name)).toEqual({ name, message, date }),
  );
});

describe("useWorkspace", () => {
  it("keeps a pushed notification once, gives one without id its own, and counts the unread", async () => {
    const { result } = renderHook(() => useWorkspace());
    await waitFor(() => expect(result.current.loading).toBe(false));
    act(() => result.current.handlePushNotification({ type: "task_assigned", id: "n1" }));
    act(() => result.current.handlePushNotification({ type: "task_assigned", id: "n1" }));
    act(() => result.current.handlePushNotification({ type: "task_assigned" }));
    expect(result.current.notifications).toHaveLength(2);
    expect(typeof result.current.notifications[0].id).toBe("string");
    expect(result.current.notifications[0].id).not.toBe("n1");
    expect(result.current.unreadCount).toBe(2);
  });

  it("restores a version whose message holds & and spaces, exactly as named", async () => {
    const task = seedTask(box.current, {
      assigned_to_id: ana,
      boss_id: "p-luis",
      status: "in_progress",
    });
    const name = "20250301_101500_Avance_inicial_&_más";
    planner(box.current).snapshots.set(task.id, [name]);
    const { result } = renderHook(() => useWorkspace());
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(await result.current.restoreSnapshot(task.id, name)).toBe(true);
    expect(planner(box.current).restored).toEqual([{ task: task.id, snap: name }]);
  });

  it("records the error text of a failed action", async () => {
    box.current.script("GET", "workspace/tasks", { status: 500 });
    const { result } = renderHook(() => useWorkspace());
    await waitFor(() => expect(result.current.error).toBe("Error al cargar tareas"));
  });
});

describe("the task panel", () => {
  const panel = (props: Partial<Parameters<typeof TaskPanel>[0]> = {}) =>
    render(<TaskPanel isAdmin profileId={ana} getAllProfiles={async () => PROFILES} {...props} />);

  it("starts a task, carries on into the task chat and saves a version it then lists", async () => {
    const task = seedTask(box.current, { assigned_to_id: ana, boss_id: "p-luis", title: "Fotos" });
    const onStartTask = vi.fn();
    panel({ onStartTask, prompt: () => "Avance inicial", confirm: () => true });
    fireEvent.click(await screen.findByRole("button", { name: "Trabajando" }));
    fireEvent.click(await screen.findByRole("button", { name: "Continuar" }));
    await waitFor(() =>
      expect(onStartTask).toHaveBeenCalledWith(expect.objectContaining({ id: task.id })),
    );
    expect(box.current.requests("POST", `workspace/tasks/${task.id}/index`)).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Snapshot" }));
    expect(await screen.findByText("Avance inicial")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Restaurar" }));
    expect(await screen.findByText("Versión restaurada con éxito")).toBeTruthy();
    expect(screen.getByText(/^De: Luis/)).toBeTruthy();
  });

  it("delegates to another profile only, and asks for user and title first", async () => {
    panel();
    fireEvent.click(await screen.findByRole("button", { name: "Delegar Tarea" }));
    const select = screen.getByRole("combobox", { name: "Asignar a" });
    await waitFor(() => expect(within(select).getAllByRole("option")).toHaveLength(2));
    expect(within(select).queryByText(/Ana/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Confirmar Delegación" }));
    expect(screen.getByRole("alert").textContent).toBe("Usuario y título son obligatorios");
    fireEvent.change(select, { target: { value: "p-luis" } });
    fireEvent.change(screen.getByPlaceholderText("Ej: Revisar reportes semanales"), {
      target: { value: "Inventario" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Confirmar Delegación" }));
    expect(await screen.findByText(/^Asignado a Luis/)).toBeTruthy();
    expect(box.current.requests("POST", "workspace/tasks")[0].body).toEqual({
      assigned_to_id: "p-luis",
      title: "Inventario",
      description: "",
      target_path: "",
    });
  });

  it("shows the box's refusal of a delegation", async () => {
    box.current.script("POST", "workspace/tasks", { status: 403, body: { detail: "no" } });
    panel();
    fireEvent.click(await screen.findByRole("button", { name: "Delegar Tarea" }));
    const select = screen.getByRole("combobox", { name: "Asignar a" });
    await waitFor(() => expect(within(select).getAllByRole("option")).toHaveLength(2));
    fireEvent.change(select, { target: { value: "p-luis" } });
    fireEvent.change(screen.getByPlaceholderText("Ej: Revisar reportes semanales"), {
      target: { value: "X" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Confirmar Delegación" }));
    expect(await screen.findByText("Error al asignar la tarea")).toBeTruthy();
  });
});
