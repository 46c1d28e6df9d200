// The classic trash against the fake box: a text that matches nothing at the top looks inside the
// trashed folders, once per text, and a short one does not.
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { signedInPageBox } from "../../../testing/signedInPage";
import { createCloudApi } from "../../cloudApi";
import { useTrash } from "../../useTrash";
import { ClassicTrash } from "./ClassicSections";
import type { ClassicToast } from "./useClassicToast";

const box = signedInPageBox();
const api = createCloudApi();

const toast: ClassicToast = { show: () => undefined, view: null };
function Trash() {
  return <ClassicTrash trash={useTrash(api)} toast={toast} />;
}
const searches = () => box.current.requests("GET", "files/trash/search").map((r) => r.query?.q);

describe("the classic trash's search inside folders", () => {
  it("looks inside once per text when nothing at the top matches, again after a restore from it, never for one letter", async () => {
    await api.trashSend("C:\\documents\\Recetas");
    render(<Trash />);
    await screen.findByText(/Recetas/);
    const field = screen.getByRole("textbox", { name: "Buscar en la papelera" });
    fireEvent.change(field, { target: { value: "m" } });
    await waitFor(() => expect(screen.queryByText(/Recetas/)).toBeNull());
    fireEvent.change(field, { target: { value: "mole" } });
    expect(await screen.findByText("Recetas/mole.txt")).toBeTruthy();
    // The list settles (its count, its quota) after the answer: nothing asks again meanwhile.
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(searches()).toEqual(["mole"]);
    // A file restored from the folders' results leaves them.
    const hit = screen.getByText("Recetas/mole.txt").closest("li") as HTMLElement;
    fireEvent.click(within(hit).getByRole("button", { name: "Restaurar" }));
    await waitFor(() => expect(screen.queryByText("Recetas/mole.txt")).toBeNull());
    expect(searches()).toEqual(["mole", "mole"]);
    fireEvent.change(field, { target: { value: "" } });
    await screen.findByText(/Recetas/);
    expect(screen.queryByText("Encontrado dentro de carpetas")).toBeNull();
  });
});
