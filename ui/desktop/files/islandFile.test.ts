// Main's answer to the island's files, with the host's real file reads (the fake host's limits and
// refusals) and the fake box's PDF reader: what reaches the voice engine, what the island hears,
// and what is left behind when main is too slow or the user saves instead.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { serveLocalFiles } from "../../../tests/fake-host";
import { fakeHostForTest } from "../../testing/fakeHost";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import type { IslandFileOk } from "../island/protocol";
import { createIslandFileHandler, type IslandFileDeps } from "./islandFile";
import { HOST_FILE_READERS } from "./readDesktopFile";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
  serveLocalFiles(fakeHostForTest("main"), {
    "C:\\Fotos\\gato.JPG": "jpeg bytes",
    "/docs/contrato.pdf": "%PDF-1.4",
    "/docs/notas.txt": "Comprar pan",
    "/docs/informe.docx": "PK",
    "/docs/enorme.log": { size: 524_289 },
    "/docs/raro.bin.png": { size: 12_582_913 },
    "/docs/f0.txt": "x",
    "/docs/f1.txt": "x",
    "/docs/f2.txt": "x",
  });
});
afterEach(async () => {
  await closeBox(box);
});

function scene(overrides: Partial<IslandFileDeps> = {}) {
  const attached = new Map<string, Record<string, unknown>>();
  const asked: string[] = [];
  const answers: IslandFileOk[] = [];
  const flashes: string[] = [];
  const uploads: string[] = [];
  let clock = 1_000;
  const deps: IslandFileDeps = {
    voice: () => ({
      attachFile: (attachment) => attached.set(attachment.id, attachment),
      removeAttachment: (id) => attached.delete(id),
      sendText: async (text) => void asked.push(text),
    }),
    readers: HOST_FILE_READERS,
    upload: async (path) => void uploads.push(path),
    answer: (reply) => answers.push(reply),
    flash: (text) => flashes.push(text),
    now: () => clock,
    ...overrides,
  };
  const handler = createIslandFileHandler(deps);
  return {
    handler,
    attached,
    asked,
    answers,
    flashes,
    uploads,
    advance: (ms: number) => (clock += ms),
  };
}

describe("handleIslandFile attach", () => {
  it("attaches an image, a PDF and a text file with their kinds, and names them to the island", async () => {
    box.script("POST", "quick/extract-pdf", { body: { text: "Cláusula primera" } });
    const s = scene();
    await s.handler.handle({
      action: "attach",
      paths: ["C:\\Fotos\\gato.JPG", "/docs/contrato.pdf", "/docs/notas.txt"],
    });
    expect([...s.attached.values()]).toEqual([
      {
        id: "isla-1000-0",
        name: "gato.JPG",
        kind: "image",
        mime: "image/jpeg",
        base64: btoa("jpeg bytes"),
      },
      {
        id: "isla-1000-1",
        name: "contrato.pdf",
        kind: "text",
        mime: "application/pdf",
        base64: btoa("%PDF-1.4"),
        text: "Cláusula primera",
      },
      {
        id: "isla-1000-2",
        name: "notas.txt",
        kind: "text",
        mime: "text/plain",
        text: "Comprar pan",
      },
    ]);
    expect(s.answers).toEqual([
      { ok: true, names: ["gato.JPG", "contrato.pdf", "notas.txt"], error: null },
    ]);
  });

  it.each([
    [
      "a .docx is skipped and the first refusal kept",
      ["/docs/informe.docx", "/docs/notas.txt", "/docs/otro.xlsx"],
      { ok: true, names: ["notas.txt"], error: "No leo archivos .docx" },
    ],
    [
      "the host's refusal of a big text",
      ["/docs/enorme.log"],
      { ok: false, names: [], error: "El archivo es muy grande para leer como texto." },
    ],
    [
      "the host's refusal of a big picture",
      ["/docs/raro.bin.png"],
      { ok: false, names: [], error: "La imagen es muy grande." },
    ],
    [
      "a name ending in a separator",
      ["/docs/"],
      { ok: false, names: [], error: "No leo archivos sin extensión" },
    ],
    ["no paths at all", [], { ok: false, names: [], error: null }],
  ])("%s", async (_, paths, answer) => {
    const s = scene();
    await s.handler.handle({ action: "attach", paths });
    expect(s.answers).toEqual([answer]);
    expect([...s.attached.values()].map((a) => a.name)).toEqual(answer.names);
  });

  it.each([
    [
      "a refusal with its detail",
      { status: 413, body: { detail: "PDF demasiado grande" } },
      "PDF demasiado grande",
    ],
    [
      "an answer that is not JSON",
      { status: 502, chunks: ["Bad gateway"] },
      "No se pudo leer el PDF",
    ],
  ])("a PDF the box cannot read attaches nothing: %s", async (_, step, error) => {
    box.script("POST", "quick/extract-pdf", step);
    const s = scene();
    await s.handler.handle({ action: "attach", paths: ["/docs/contrato.pdf"] });
    expect(s.attached.size).toBe(0);
    expect(s.answers).toEqual([{ ok: false, names: [], error }]);
  });

  it("main slower than the island's wait takes its attachments back and says nothing", async () => {
    let clock = 0;
    const timed = scene({
      readers: {
        ...HOST_FILE_READERS,
        readText: async (path) => {
          clock += 6_000;
          return HOST_FILE_READERS.readText(path);
        },
      },
      now: () => clock,
    });
    await timed.handler.handle({
      action: "attach",
      paths: ["C:\\Fotos\\gato.JPG", "/docs/notas.txt"],
    });
    expect(timed.attached.size).toBe(0);
    expect(timed.answers).toEqual([]);
  });
});

describe("handleIslandFile choices", () => {
  it.each([
    ["resume", "Resúmelo"],
    ["explica", "Explícame lo importante"],
    ["que", "¿Qué es esto?"],
  ])("%s asks %j with the files still attached", async (action, question) => {
    const s = scene();
    await s.handler.handle({ action: "attach", paths: ["/docs/notas.txt"] });
    await s.handler.handle({ action, paths: ["/docs/notas.txt"] });
    expect(s.asked).toEqual([question]);
    expect(s.attached.size).toBe(1);
  });

  it("a new drop forgets the earlier files without taking them from the engine", async () => {
    const s = scene();
    await s.handler.handle({ action: "attach", paths: ["/docs/notas.txt"] });
    s.advance(10);
    await s.handler.handle({ action: "attach", paths: ["C:\\Fotos\\gato.JPG"] });
    await s.handler.handle({ action: "save", paths: ["C:\\Fotos\\gato.JPG"] });
    expect([...s.attached.keys()]).toEqual(["isla-1000-0"]);
  });

  it.each([
    [[true, true, true], "En Mi Nube"],
    [[true, false, true], "2 de 3 en Mi Nube"],
    [[false, false, false], "No se pudo guardar"],
    [[], "No se pudo guardar"],
  ])(
    "save with uploads %j takes the files off the engine and flashes %j",
    async (results, text) => {
      const paths = results.map((_, i) => `/docs/f${i}.txt`);
      const s = scene({
        upload: async (path) => {
          if (!results[paths.indexOf(path)]) throw new Error("No se pudo subir (error 500).");
        },
      });
      await s.handler.handle({ action: "attach", paths });
      await s.handler.handle({ action: "save", paths });
      expect(s.attached.size).toBe(0);
      expect(s.flashes).toEqual([text]);
    },
  );

  it("an unknown action does nothing", async () => {
    const s = scene();
    await s.handler.handle({ action: "borrar", paths: ["/docs/notas.txt"] });
    expect([s.asked, s.answers, s.flashes]).toEqual([[], [], []]);
  });
});
