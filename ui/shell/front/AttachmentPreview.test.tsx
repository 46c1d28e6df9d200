// An attached file opened large: each kind as it should read, the PDF's two tabs with the box's
// rendering, asking again and the ways it closes.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AttachmentPreview, type AttachmentPreviewProps } from "./AttachmentPreview";

afterEach(cleanup);

function open(
  attachment: AttachmentPreviewProps["attachment"],
  renderPdf = vi.fn(async () => ["UE5H"]),
) {
  const onClose = vi.fn();
  const onAskAgain = vi.fn();
  render(
    <AttachmentPreview
      attachment={attachment}
      onClose={onClose}
      onAskAgain={onAskAgain}
      renderPdf={renderPdf}
    />,
  );
  return { onClose, onAskAgain, renderPdf };
}

const pdf = {
  name: "carta.pdf",
  kind: "text" as const,
  mime: "application/pdf",
  base64: "JVBERg==",
  text: "Querida Ana",
};

describe("AttachmentPreview", () => {
  it("shows an image whole on the dark backdrop", () => {
    open({ name: "gato.png", kind: "image", mime: "image/png", base64: "AQID" });
    expect(screen.getByRole("img", { name: "gato.png" }).getAttribute("src")).toBe(
      "data:image/png;base64,AQID",
    );
  });

  it.each([
    ["a text", "hola\n  mundo", "hola\n  mundo"],
    ["an empty text", "", "(Sin contenido de texto)"],
  ])("shows %s in monospace", (_case, text, shown) => {
    open({ name: "nota.txt", kind: "text", mime: "text/plain", text });
    const body = screen.getByText(
      (_, element) => element?.tagName === "PRE" && element.textContent === shown,
    );
    expect(body.className).toContain("font-mono");
  });

  it("renders a PDF's pages, and shows its text on the other tab", async () => {
    const { renderPdf } = open(pdf);
    expect(screen.getByText("Renderizando páginas…")).toBeTruthy();
    expect(await screen.findByRole("img", { name: "Página 1" })).toBeTruthy();
    expect(renderPdf).toHaveBeenCalledWith("JVBERg==");
    fireEvent.click(screen.getByRole("tab", { name: "Texto" }));
    expect(screen.getByText("Querida Ana")).toBeTruthy();
  });

  it.each([
    ["no pages", async () => []],
    ["a failed rendering", () => Promise.reject(new Error("No se pudo renderizar el PDF"))],
  ])("says so when the box gives %s", async (_case, renderPdf) => {
    open(pdf, vi.fn(renderPdf) as never);
    expect(await screen.findByText("No se pudo renderizar el PDF.")).toBeTruthy();
  });

  it("attaches the file again and closes", () => {
    const { onAskAgain, onClose } = open(pdf);
    fireEvent.click(screen.getByRole("button", { name: "Preguntar de nuevo" }));
    expect(onAskAgain).toHaveBeenCalledWith(pdf);
    expect(onClose).toHaveBeenCalled();
  });

  it("closes on Escape and on the backdrop, not on a click inside", async () => {
    const { onClose } = open(pdf);
    await act(async () => undefined);
    fireEvent.click(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("dialog").parentElement as HTMLElement);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  // The file's chip that opens it, as the chat shows one.
  function Chip() {
    const [shown, setShown] = useState(false);
    return (
      <>
        <button type="button" onClick={() => setShown(true)}>
          carta.pdf
        </button>
        {shown && (
          <AttachmentPreview
            attachment={pdf}
            onClose={() => setShown(false)}
            onAskAgain={() => undefined}
            renderPdf={async () => ["UE5H"]}
          />
        )}
      </>
    );
  }

  it.each([
    ["Escape", () => fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" })],
    ["Cerrar", () => fireEvent.click(screen.getByRole("button", { name: "Cerrar" }))],
  ])("starts on its first control and gives the focus back to the chip on %s", async (_, close) => {
    render(<Chip />);
    const chip = screen.getByRole("button", { name: "carta.pdf" });
    chip.focus();
    fireEvent.click(chip);
    await act(async () => undefined);
    expect(document.activeElement).toBe(screen.getByRole("tab", { name: "Vista" }));
    close();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(chip);
  });
});
