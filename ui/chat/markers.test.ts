import { describe, expect, it } from "vitest";
import { readMarkers, withAttachmentMarker, withFileMarkers, withoutMarkers } from "./markers";
import type { ChatFileRef } from "./types";

const created: ChatFileRef = {
  name: "Música.md",
  ext: ".md",
  size: 12,
  rel_path: "Documentos/Música.md",
};
const attached: ChatFileRef = {
  name: "foto.jpg",
  ext: ".jpg",
  size: 2048,
  rel_path: "Imágenes/foto.jpg",
  download_url: "/files/download?path=x",
  subfolder: "Imágenes",
};

const b64 = (text: string) => Buffer.from(text, "utf8").toString("base64");

describe("hidden markers", () => {
  it("write files and attachments as Base64 JSON lines and read them back", () => {
    const stored = withFileMarkers("Listo 🍝", [created], [attached]);
    expect(stored).toMatch(
      /^Listo 🍝\n<!--_FILES_:[A-Za-z0-9+/=]+-->\n<!--_AFILES_:[A-Za-z0-9+/=]+-->$/,
    );
    expect(readMarkers(stored)).toEqual({
      content: "Listo 🍝",
      createdFiles: [created],
      attachedFiles: [attached],
    });
    const user = withAttachmentMarker("¿Qué es?", [
      { name: "a.png", type: "image", thumb: "iVBOR" },
      { name: "b.pdf", type: "document" },
    ]);
    expect(readMarkers(user)).toEqual({
      content: "¿Qué es?",
      attachments: [
        { name: "a.png", type: "image", thumb: "iVBOR" },
        { name: "b.pdf", type: "document" },
      ],
    });
  });

  it("write nothing for empty lists", () => {
    expect(withFileMarkers("a", [], undefined)).toBe("a");
    expect(withAttachmentMarker("a", [])).toBe("a");
  });

  it.each([
    ["Base64 that does not decode", "<!--_FILES_:abcde-->"],
    ["Base64 of text that is not JSON", `<!--_FILES_:${b64("<img src=x onerror=alert(1)>")}-->`],
    ["JSON that is not a list", `<!--_AFILES_:${b64('{"name":"x"}')}-->`],
    ["a list without file objects", `<!--_FILES_:${b64('[1,"x",null,{"size":3}]')}-->`],
    ["bytes that are not UTF-8", `<!--_ATT_:${Buffer.from([0xff, 0xfe]).toString("base64")}-->`],
  ])("drop a marker holding %s and show the text without files", (_, marker) => {
    expect(readMarkers(`Hola\n${marker}`)).toEqual({ content: "Hola" });
  });

  it("leave a comment whose content is outside the Base64 alphabet as text", () => {
    const text = "Hola <!--_FILES_:no es base64!-->";
    expect(readMarkers(text)).toEqual({ content: text });
  });

  it("are all removed from the history text", () => {
    const stored = withAttachmentMarker(withFileMarkers("Hola", [created], [attached]), [
      { name: "a.png", type: "image" },
    ]);
    expect(withoutMarkers(stored)).toBe("Hola");
  });
});
