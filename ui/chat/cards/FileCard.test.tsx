import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { boxForTests } from "../common/boxForTests";
import { storedBytes } from "../../../tests/fakebox/userFiles";
import type { ChatFileRef } from "../types";
import { FileCard } from "./FileCard";

let made: Blob[];

const fakeBox = boxForTests("signed-in");

beforeEach(() => {
  made = [];
  URL.createObjectURL = vi.fn((blob: Blob) => {
    made.push(blob);
    return `blob:test/${made.length}`;
  });
  URL.revokeObjectURL = vi.fn();
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const ref = (name: string, extra: Partial<ChatFileRef> = {}): ChatFileRef => ({
  name,
  ext: name.slice(name.lastIndexOf(".")),
  size: 2048,
  rel_path: `documentos/${name}`,
  ...extra,
});

describe("FileCard", () => {
  it("shows the extension, the name and the size, and opens a studio document", () => {
    const open = vi.fn();
    render(<FileCard file={ref("plan-semana.md")} onOpenInStudio={open} />);
    expect(screen.getByText("md")).toBeTruthy();
    expect(screen.getByText("plan-semana.md")).toBeTruthy();
    expect(screen.getByText("2.0 KB")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Previa" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Studio" }));
    expect(open).toHaveBeenCalledWith(ref("plan-semana.md"));
  });

  it("offers a .docx only the download", () => {
    render(<FileCard file={ref("carta.docx")} onOpenInStudio={() => undefined} />);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Descargar"]);
  });

  it("previews a CSV as a table, fetched once however often it is toggled", async () => {
    render(<FileCard file={ref("gastos.csv")} />);
    const toggle = screen.getByRole("button", { name: "Previa" });
    fireEvent.click(toggle);
    expect(await screen.findByRole("columnheader", { name: "concepto" })).toBeTruthy();
    expect(screen.getAllByRole("row")).toHaveLength(3);
    expect(screen.getByRole("cell", { name: "Luz" })).toBeTruthy();
    fireEvent.click(toggle);
    expect(screen.queryByRole("table")).toBeNull();
    fireEvent.click(toggle);
    expect(await screen.findByRole("table")).toBeTruthy();
    expect(fakeBox.current.requests("GET", "user-files/preview")).toHaveLength(1);
  });

  it("reads a text preview from the download address when the file has one", async () => {
    fakeBox.current.route("GET", "files/dl/9", () => ({
      chunks: ['{"a":1}'],
      headers: { "Content-Type": "text/plain" },
    }));
    render(<FileCard file={ref("datos.json", { download_url: "/files/dl/9" })} />);
    fireEvent.click(screen.getByRole("button", { name: "Previa" }));
    expect((await screen.findByTestId("file-preview")).textContent).toBe('{\n  "a": 1\n}');
    expect(fakeBox.current.requests("GET", "user-files/preview")).toHaveLength(0);
  });

  it("types a PDF's bytes by its extension, even when the box calls them HTML", async () => {
    fakeBox.current.state.userFiles.set(
      "documentos/informe.pdf",
      storedBytes("informe.pdf", new TextEncoder().encode("<script>x</script>")),
    );
    fakeBox.current.script("GET", "user-files/download", {
      chunks: ["<script>x</script>"],
      headers: { "Content-Type": "text/html" },
    });
    render(<FileCard file={ref("informe.pdf")} />);
    fireEvent.click(screen.getByRole("button", { name: "Previa" }));
    const frame = await screen.findByTitle("informe.pdf");
    expect(frame.tagName).toBe("IFRAME");
    expect(made.map((b) => b.type)).toEqual(["application/pdf"]);
  });

  it("shows an image preview as an image of its own type", async () => {
    render(<FileCard file={ref("foto.png")} />);
    fireEvent.click(screen.getByRole("button", { name: "Previa" }));
    expect((await screen.findByRole("img", { name: "foto.png" })).getAttribute("src")).toBe(
      "blob:test/1",
    );
    expect(made[0].type).toBe("image/png");
  });

  it("shows no preview when its fetch fails", async () => {
    fakeBox.current.script("GET", "user-files/preview", { status: 500, body: { detail: "x" } });
    render(<FileCard file={ref("notas.txt")} />);
    fireEvent.click(screen.getByRole("button", { name: "Previa" }));
    await waitFor(() =>
      expect(fakeBox.current.requests("GET", "user-files/preview")).toHaveLength(1),
    );
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByTestId("file-preview")).toBeNull();
  });

  it("downloads the bytes under the file's name", async () => {
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this.download);
    });
    render(<FileCard file={ref("notas.txt")} />);
    fireEvent.click(screen.getByRole("button", { name: "Descargar" }));
    await waitFor(() => expect(clicked).toEqual(["notas.txt"]));
    expect(await made[0].text()).toBe("Comprar pan.\nLlamar a mamá.\n");
  });
});
