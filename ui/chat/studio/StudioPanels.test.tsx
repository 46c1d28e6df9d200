import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { boxForTests } from "../common/boxForTests";
import { fakeHostForTest } from "../../testing/fakeHost";
import type { ChatFileRef } from "../types";
import { StudioPanel } from "./StudioPanel";
import { useDocumentStudio, type DocumentStudio } from "./useDocumentStudio";
import { V3StudioPanel } from "./V3StudioPanel";

let studio: DocumentStudio;

const PLAN: ChatFileRef = {
  name: "plan-semana.md",
  ext: ".md",
  size: 200,
  rel_path: "documentos/plan-semana.md",
};

function Harness({ design }: { design: "classic" | "v3" }) {
  studio = useDocumentStudio();
  const { openDocument } = studio;
  useEffect(() => openDocument(PLAN), [openDocument]);
  return design === "classic" ? <StudioPanel studio={studio} /> : <V3StudioPanel studio={studio} />;
}

const fakeBox = boxForTests("signed-in");

afterEach(() => {
  cleanup();
});

const summaries = () =>
  fakeBox.current
    .requests("PATCH", "user-files/content")
    .map((r) => (r.body as { change_summary: string }).change_summary);

async function openPanel(design: "classic" | "v3") {
  render(<Harness design={design} />);
  await waitFor(() => expect(studio.versions).toHaveLength(2));
}

function type(label: string, text: string) {
  fireEvent.change(screen.getByRole("textbox", { name: label }), { target: { value: text } });
}

describe("the classic studio panel", () => {
  it("shows the toolbar of a saved document, and saving by Ctrl+S once it has changes", async () => {
    await openPanel("classic");
    expect(screen.getByRole("button", { name: "Cerrar Document Studio" })).toBeTruthy();
    expect(screen.getByText("📝")).toBeTruthy();
    expect(screen.getByRole("status", { name: "Guardado" })).toBeTruthy();
    expect(screen.getByText(/^\d+ palabras · 1 min$/)).toBeTruthy();
    expect(screen.getByTitle("Historial de versiones").textContent).toBe("v3");
    expect(screen.queryByRole("button", { name: "Guardar" })).toBeNull();
    expect(screen.getByTitle("Copiar contenido al portapapeles").textContent).toBe("Copiar");
    expect(screen.getByTitle("Descargar documento").textContent).toBe("Descargar");

    fireEvent.click(screen.getByRole("button", { name: "Editar" }));
    type("Editor del documento", "uno dos tres");
    expect(screen.getByRole("status", { name: "Cambios sin guardar" })).toBeTruthy();
    expect(screen.getByTitle("Guardar cambios (Ctrl+S)")).toBeTruthy();
    expect(screen.getByText("3 palabras · 1 min")).toBeTruthy();
    expect(screen.getByRole("textbox").getAttribute("spellcheck")).toBe("false");
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    await waitFor(() => expect(screen.getByTitle("Historial de versiones").textContent).toBe("v4"));
    expect(summaries()).toEqual(["Edición manual"]);
    fireEvent.keyDown(window, { key: "s", metaKey: true });
    expect(summaries()).toEqual(["Edición manual"]);
  });

  it("lists the versions and restores the one chosen", async () => {
    await openPanel("classic");
    fireEvent.click(screen.getByTitle("Historial de versiones"));
    const menu = screen.getByRole("menu", { name: "Historial de versiones" });
    expect(within(menu).getByText("Versión actual")).toBeTruthy();
    const items = within(menu).getAllByRole("menuitem");
    expect(items.map((item) => item.textContent?.match(/^v\d+[^0-9]*/)?.[0])).toEqual([
      "v2Añadí la tabla de la semana",
      "v1Creado por el asistente",
    ]);
    expect(items[0].textContent).toMatch(/KB$/);
    fireEvent.click(items[1]);
    await waitFor(() =>
      expect(fakeBox.current.requests("POST", "user-files/versions/restore")).toHaveLength(1),
    );
    expect(fakeBox.current.requests("POST", "user-files/versions/restore")[0].body).toEqual({
      path: PLAN.rel_path,
      version: 1,
    });
    await waitFor(() => expect(studio.versions).toHaveLength(3));
  });

  it("starts the unsaved-changes question on «Cancelar», and Escape goes back to the studio", async () => {
    await openPanel("classic");
    fireEvent.click(screen.getByRole("button", { name: "Editar" }));
    type("Editor del documento", "cambio");
    const close = screen.getByRole("button", { name: "Cerrar Document Studio" });
    close.focus();
    fireEvent.click(close);
    const dialog = screen.getByRole("alertdialog", { name: "¿Cerrar sin guardar?" });
    expect(document.activeElement).toBe(within(dialog).getByRole("button", { name: "Cancelar" }));
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(studio.activeDocument).toEqual(PLAN);
    expect(document.activeElement).toBe(close);
  });

  it("asks before closing with unsaved changes: Cancelar keeps, Guardar saves and stays, Cerrar closes", async () => {
    await openPanel("classic");
    fireEvent.click(screen.getByRole("button", { name: "Editar" }));
    type("Editor del documento", "cambio");
    const close = () =>
      fireEvent.click(screen.getByRole("button", { name: "Cerrar Document Studio" }));

    close();
    const dialog = screen.getByRole("alertdialog", { name: "¿Cerrar sin guardar?" });
    expect(dialog.textContent).toContain(
      "Tienes cambios pendientes que no se han guardado en el servidor.",
    );
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancelar" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();

    close();
    fireEvent.click(
      within(screen.getByRole("alertdialog")).getByRole("button", { name: "Guardar" }),
    );
    await waitFor(() => expect(studio.isDirty).toBe(false));
    expect(summaries()).toEqual(["Edición manual"]);
    expect(studio.activeDocument).toEqual(PLAN);

    type("Editor del documento", "otro cambio");
    close();
    fireEvent.click(
      within(screen.getByRole("alertdialog")).getByRole("button", { name: "Cerrar" }),
    );
    expect(studio.activeDocument).toBeNull();
    expect(summaries()).toEqual(["Edición manual"]);
  });

  it("copies the text through the host and says so", async () => {
    const host = fakeHostForTest();
    await openPanel("classic");
    fireEvent.click(screen.getByTitle("Copiar contenido al portapapeles"));
    await waitFor(() =>
      expect(screen.getByTitle("Copiar contenido al portapapeles").textContent).toBe("¡Copiado!"),
    );
    expect(host.clipboard).toBe(fakeBox.current.state.userFiles.get(PLAN.rel_path)?.content);
  });
});

describe("the v3 studio panel", () => {
  it("names the version and its state, saves with Guardar while dirty and says so", async () => {
    await openPanel("v3");
    expect(screen.getByRole("region", { name: "Document Studio" })).toBeTruthy();
    expect(screen.getByText("Versión 2 · guardada")).toBeTruthy();
    const save = screen.getByRole("button", { name: /^Guardar/ });
    expect(save.textContent).toBe("Guardar Ctrl S");
    expect((save as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Dividido" }));
    type("Texto del documento", "nuevo texto");
    expect(screen.getByText("Versión 2 · con cambios sin guardar")).toBeTruthy();
    expect(screen.getByText("Sin guardar")).toBeTruthy();
    fireEvent.click(save);
    expect(await screen.findByText("Guardé una versión nueva")).toBeTruthy();
    expect(screen.getByText("Versión 3 · guardada")).toBeTruthy();
    expect(summaries()).toEqual(["Edición manual"]);
  });

  it("marks the newest version current and restores an older one with a notice", async () => {
    await openPanel("v3");
    fireEvent.click(screen.getByRole("button", { name: "Historial de versiones" }));
    const items = within(screen.getByRole("menu")).getAllByRole("menuitem");
    expect(items[0].textContent).toContain("Versión 2 · Añadí la tabla de la semana");
    expect(items[0].textContent).toContain("Actual");
    expect(items[1].textContent).not.toContain("Actual");
    fireEvent.click(items[1]);
    expect(await screen.findByText("Regresé a la versión 1")).toBeTruthy();
  });

  it("shows the update being applied, and no history without versions", async () => {
    fakeBox.current.scriptAlways("GET", "user-files/versions", { body: { versions: [] } });
    render(<Harness design="v3" />);
    await waitFor(() => expect(studio.content).not.toBe(""));
    expect(screen.getByText("Sin versiones · guardada")).toBeTruthy();
    expect(
      (screen.getByRole("button", { name: "Historial de versiones" }) as HTMLButtonElement)
        .disabled,
    ).toBe(true);

    fakeBox.current.unscript("GET", "user-files/versions");
    fakeBox.current.script("GET", "user-files/versions", { delayMs: 200, passthrough: true });
    let update!: Promise<void>;
    act(() => {
      update = studio.handleDocumentUpdated({ rel_path: PLAN.rel_path, content: "# Cambiado" });
    });
    expect(screen.getByRole("status").textContent).toBe("Aplicando los cambios…");
    await act(() => update);
    expect(screen.queryByText("Aplicando los cambios…")).toBeNull();
    expect(screen.getByText("Versión 2 · guardada")).toBeTruthy();
  });
});
