// Desktop files read through the fake host and, for a PDF's text, the fake box, then attached and
// asked about as their action says; picked files through the browser's file reader.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { fakeHostForTest } from "../../testing/fakeHost";
import { setMeshBase } from "../client";
import { clearKioskToken } from "../kiosk";
import {
  attachDesktopFile,
  classicFileNotice,
  kioskReadableFile,
  readPickedFile,
  type NewAttachment,
} from "./desktopFiles";

let box: FakeBox;

beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
  clearKioskToken();
});

afterEach(async () => {
  await box.stop();
});

function recorder() {
  const attached: NewAttachment[] = [];
  const sent: string[] = [];
  return {
    attached,
    sent,
    target: {
      attachFile: (attachment: NewAttachment) => void attached.push(attachment),
      sendText: async (text: string) => void sent.push(text),
    },
  };
}

function hostWithFiles() {
  const host = fakeHostForTest();
  host.handle("desktop_read_file_base64", ({ path }) => `b64:${String(path)}`);
  host.handle("desktop_read_text_file", ({ path }) => `texto de ${String(path)}`);
  return host;
}

describe("a desktop file intent", () => {
  it.each<[string, string, string, NewAttachment, string[]]>([
    [
      "a PDF to summarize",
      "/docs/Informe.PDF",
      "summarize",
      {
        name: "Informe.PDF",
        kind: "text",
        mime: "application/pdf",
        base64: "b64:/docs/Informe.PDF",
        text: "PDF",
      },
      ["Resúmelo"],
    ],
    [
      "an image to explain",
      "/fotos/gato.jpeg",
      "explain",
      { name: "gato.jpeg", kind: "image", mime: "image/jpeg", base64: "b64:/fotos/gato.jpeg" },
      ["Explícame esto"],
    ],
    [
      "a text file to attach",
      "/notas/lista.txt",
      "attach",
      { name: "lista.txt", kind: "text", mime: "text/plain", text: "texto de /notas/lista.txt" },
      [],
    ],
    [
      "an unknown ending, read as text, to ask about",
      "/raro/datos.xyz",
      "ask",
      { name: "datos.xyz", kind: "text", mime: "text/plain", text: "texto de /raro/datos.xyz" },
      [],
    ],
  ])("%s is read, attached and asked about", async (_case, path, action, attachment, sent) => {
    const host = hostWithFiles();
    const { target, attached, sent: asked } = recorder();
    const name = path.slice(path.lastIndexOf("/") + 1);
    await attachDesktopFile({ path, name, action }, target);
    expect(attached).toEqual([attachment]);
    expect(asked).toEqual(sent);
    const pdf = attachment.mime === "application/pdf";
    expect(host.callsTo("desktop_read_file_base64").map((call) => call.args)).toEqual(
      attachment.base64 ? [{ path }] : [],
    );
    expect(box.requests("POST", "quick/extract-pdf").map((request) => request.body)).toEqual(
      pdf ? [{ base64: `b64:${path}`, name }] : [],
    );
  });

  it.each([
    ["the host cannot read it", "/docs/a.pdf", "no existe el archivo (os error 2)", null],
    ["the box cannot read the PDF", "/docs/a.pdf", null, "PDF dañado"],
  ])("attaches nothing and sends nothing when %s", async (_case, path, hostText, boxText) => {
    const host = hostWithFiles();
    if (hostText) host.fail("desktop_read_file_base64", hostText);
    if (boxText)
      box.script("POST", "quick/extract-pdf", { status: 422, body: detail.text(boxText) });
    const { target, attached, sent } = recorder();
    await expect(
      attachDesktopFile({ path, name: "a.pdf", action: "summarize" }, target),
    ).rejects.toSatisfy(
      (error) => classicFileNotice(error, "read", "a.pdf") === (hostText ?? boxText),
    );
    expect(attached).toEqual([]);
    expect(sent).toEqual([]);
  });
});

describe("the classic file notice", () => {
  it.each([
    ["a host text", "permiso denegado", "read", "permiso denegado"],
    ["an error with a message", new Error("PDF dañado"), "read", "PDF dañado"],
    ["nothing to say, read", new Error(""), "read", 'No pude leer "a.pdf".'],
    ["nothing to say, attach", undefined, "attach", 'No pude adjuntar "a.pdf".'],
  ] as const)("for %s", (_case, error, how, text) => {
    expect(classicFileNotice(error, how, "a.pdf")).toBe(text);
  });
});

describe("a picked file", () => {
  it.each<[string, File, Partial<NewAttachment>]>([
    [
      "an image keeps its type and its Base64",
      new File([new Uint8Array([1, 2, 3])], "foto.png", { type: "image/png" }),
      { kind: "image", mime: "image/png", base64: "AQID" },
    ],
    [
      "an image the browser gives no type takes its ending's",
      new File([new Uint8Array([1, 2, 3])], "foto.webp"),
      { kind: "image", mime: "image/webp", base64: "AQID" },
    ],
    [
      "a Markdown file is read as text",
      new File(["# Hola"], "nota.md", { type: "text/markdown" }),
      { kind: "text", mime: "text/markdown", text: "# Hola" },
    ],
  ])("%s", async (_case, file, expected) => {
    expect(await readPickedFile(file, async () => "nunca")).toMatchObject({
      name: file.name,
      ...expected,
    });
  });

  it("a PDF sends its Base64 to the box and keeps both", async () => {
    const file = new File([new Uint8Array([37, 80, 68, 70])], "carta.pdf", {
      type: "application/pdf",
    });
    const attachment = await readPickedFile(file);
    expect(attachment).toEqual({
      name: "carta.pdf",
      kind: "text",
      mime: "application/pdf",
      base64: "JVBERg==",
      text: "PDF",
    });
    expect(box.requests("POST", "quick/extract-pdf")[0].body).toEqual({
      base64: "JVBERg==",
      name: "carta.pdf",
    });
  });
});

describe("kioskReadableFile", () => {
  it.each([
    ["foto.PNG", true],
    ["doc.pdf", true],
    ["main.tsx", true],
    ["cabecera.h", true],
    ["notas.markdown", false],
    ["setup.exe", false],
    ["sin-punto", false],
  ])("%s: %s", (name, readable) => {
    expect(kioskReadableFile(name)).toBe(readable);
  });
});
