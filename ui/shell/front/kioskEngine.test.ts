import { describe, expect, it } from "vitest";
import { findAttachment, voiceTurns } from "./kioskEngine";

describe("the engine's entries as conversation turns", () => {
  it("keep an image's thumbnail, leave a text's content out and drop file records that are none", () => {
    const turns = voiceTurns([
      {
        id: "att-t1",
        role: "user",
        content: "",
        attachments: [
          { id: "f1", kind: "image", name: "gato.png", mime: "image/png", base64: "AQID" },
          {
            id: "f2",
            kind: "text",
            name: "carta.pdf",
            mime: "application/pdf",
            base64: "JVBE",
            text: "Hola",
          },
        ],
      },
      {
        id: "a-t1",
        role: "assistant",
        content: "Listo",
        files: [
          { name: "resumen.md", ext: ".md", size: 12, rel_path: "docs/resumen.md" },
          { size: 3 },
        ],
      },
    ]);
    expect(turns).toEqual([
      {
        id: "att-t1",
        role: "user",
        content: "",
        attachments: [
          { name: "gato.png", type: "image/png", base64: "AQID" },
          { name: "carta.pdf", type: "application/pdf", base64: undefined },
        ],
        files: undefined,
      },
      {
        id: "a-t1",
        role: "assistant",
        content: "Listo",
        attachments: undefined,
        files: [{ name: "resumen.md", ext: ".md", size: 12, rel_path: "docs/resumen.md" }],
      },
    ]);
  });

  it("find a chip's file, the newest of its name first", () => {
    const older = { id: "f1", kind: "text" as const, name: "nota.txt", text: "uno" };
    const newer = { id: "f2", kind: "text" as const, name: "nota.txt", text: "dos" };
    const engine = {
      conversation: [{ id: "att-t1", role: "user" as const, content: "", attachments: [older] }],
      attachments: [newer],
    };
    expect(findAttachment(engine, "nota.txt")).toBe(newer);
    expect(findAttachment({ ...engine, attachments: [] }, "nota.txt")).toBe(older);
    expect(findAttachment(engine, "otra.txt")).toBeUndefined();
  });
});
