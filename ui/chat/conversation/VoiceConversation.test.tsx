import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { attachmentLabel, VoiceConversation, type VoiceTurn } from "./VoiceConversation";

afterEach(cleanup);

const TURNS: VoiceTurn[] = [
  {
    id: "u1",
    role: "user",
    content: "Mira esto",
    attachments: [
      { name: "foto.jpg", type: "image/jpeg", base64: "AAAA" },
      { name: "captura", base64: "BBBB" },
      { name: "informe.final.pdf" },
      { name: "notas" },
    ],
  },
  {
    id: "a1",
    role: "assistant",
    content: "Listo: **hecho**",
    files: [{ name: "resumen.md", ext: ".md", size: 1500, rel_path: "docs/resumen.md" }],
  },
];

describe("VoiceConversation", () => {
  it.each([
    ["informe.final.pdf", "PDF"],
    ["notas", "DOC"],
    ["raro.", "DOC"],
  ])("labels %s as %s", (name, label) => {
    expect(attachmentLabel(name)).toBe(label);
  });

  it("shows image thumbnails with their type, tiles for the rest, and the assistant's Markdown with its files", () => {
    const remove = vi.fn();
    const preview = vi.fn();
    const { container } = render(
      <VoiceConversation turns={TURNS} onRemoveAttachment={remove} onPreviewAttachment={preview} />,
    );
    const thumbs = [...container.querySelectorAll("img")].map((img) => img.getAttribute("src"));
    expect(thumbs).toEqual(["data:image/jpeg;base64,AAAA", "data:image/png;base64,BBBB"]);
    expect(screen.getByText("PDF")).toBeTruthy();
    expect(screen.getByText("DOC")).toBeTruthy();
    expect(screen.getByText("Mira esto").className).toContain("bg-accent");
    expect(screen.getByText("hecho").tagName).toBe("STRONG");
    expect(screen.getByText("resumen.md")).toBeTruthy();

    fireEvent.click(screen.getAllByRole("button", { name: "Ampliar" })[1]);
    expect(preview).toHaveBeenCalledWith(TURNS[0].attachments?.[1]);
    fireEvent.click(screen.getAllByRole("button", { name: "Quitar adjunto" })[2]);
    expect(remove).toHaveBeenCalledWith("u1", 2);
  });

  it("offers no removal without a remove action", () => {
    render(<VoiceConversation turns={TURNS} />);
    expect(screen.queryByRole("button", { name: "Quitar adjunto" })).toBeNull();
  });
});
