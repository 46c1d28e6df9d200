// Downloads and uploads against the fake box: the names a saved answer gets, and the chunked
// upload's walk through the box's offsets, refusals and cancels.
import { createHash } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { cloudControls, storedHash } from "../../tests/fakebox/routes/files";
import { apiFetch } from "../shell/client";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { CHUNK_BYTES, chunkedUpload, STALLED_TEXT } from "./chunkedUpload";
import { classicUploadAll, startCloudUpload } from "./cloudUpload";
import { savedName } from "./download";

describe("download names", () => {
  it.each([
    [
      "filename* with UTF-8 escapes beside a filename",
      `attachment; filename="Informe_.pdf"; filename*=UTF-8''Informe%20a%C3%B1o.pdf`,
      "x",
      "Informe año.pdf",
    ],
    ["a quoted filename", 'attachment; filename="Mis notas.txt"', "x", "Mis notas.txt"],
    ["a bare filename", "attachment; filename=notas.txt", "x", "notas.txt"],
    ["no header", null, "acta.md", "acta.md"],
    ["a climb out of the folder", 'attachment; filename="../../x"', "y", "x"],
    ["a Windows path", "attachment; filename*=UTF-8''C%3A%5CWindows%5Cevil.exe", "y", "evil.exe"],
    [
      "a broken escape, then the quoted form",
      `attachment; filename*=UTF-8''%E0%A4; filename="bien.txt"`,
      "y",
      "bien.txt",
    ],
    ["only dots", 'attachment; filename=".."', "", "descarga"],
    ["a folder without a header", null, "Recetas.zip", "Recetas.zip"],
    ["nothing at all", null, "", "descarga"],
  ])("%s", (_case, header, fallback, name) => {
    expect(savedName(header, fallback)).toBe(name);
  });
});

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

const MIB = 1024 * 1024;
const hashes = new WeakMap<Blob, string>();
function mediaFile(size: number, name = "viaje.mp4"): File {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 7 + (i >> 12)) & 0xff;
  const file = new File([bytes], name, { type: "video/mp4" });
  hashes.set(file, createHash("sha256").update(bytes).digest("hex"));
  return file;
}
const sha = async (file: Blob) => hashes.get(file);

const readBlob = (blob: Blob) =>
  new Promise<Uint8Array>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.readAsArrayBuffer(blob);
  });

/**
 * jsdom's forms cannot go through Node's fetch, so this stand-in writes the same form as the
 * multipart body a browser would send, then sends it through the page's own request function.
 */
async function sendFormsAsBrowsers(url: string, init: RequestInit = {}): Promise<Response> {
  if (!(init.body instanceof FormData)) return apiFetch(url, init);
  const boundary = "----velmora-test";
  const parts: Uint8Array[] = [];
  const encoder = new TextEncoder();
  for (const [name, value] of init.body.entries()) {
    if (typeof value === "string") {
      parts.push(
        encoder.encode(
          `--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`,
        ),
      );
    } else {
      parts.push(
        encoder.encode(
          `--${boundary}\r\nContent-Disposition: form-data; name="${name}"; filename="${value.name}"\r\nContent-Type: application/octet-stream\r\n\r\n`,
        ),
      );
      parts.push(await readBlob(value), encoder.encode("\r\n"));
    }
  }
  parts.push(encoder.encode(`--${boundary}--\r\n`));
  const body = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  parts.reduce((at, p) => (body.set(p, at), at + p.length), 0);
  return apiFetch(url, {
    ...init,
    body,
    headers: { "Content-Type": `multipart/form-data; boundary=${boundary}` },
  });
}
const putOffsets = () =>
  box.requests("PUT", "media/upload/up-1").map((r) => Number(r.headers["x-offset"]));

describe("the chunked upload", () => {
  it("sends 20 MiB as three chunks the box stores whole", async () => {
    const file = mediaFile(20 * MIB);
    const seen: number[] = [];
    const result = await chunkedUpload({
      file,
      name: file.name,
      design: "classic",
      onOffset: (o) => seen.push(o),
    });
    expect(result).toEqual({ ok: true, relPath: "video/viaje.mp4" });
    expect(putOffsets()).toEqual([0, 8_388_608, 16_777_216]);
    expect(box.requests("PUT", "media/upload/up-1").map((r) => r.body)).toEqual([
      { bytes: CHUNK_BYTES },
      { bytes: CHUNK_BYTES },
      { bytes: 4 * MIB },
    ]);
    expect(seen).toEqual([0, 8_388_608, 16_777_216, 20 * MIB]);
    expect(storedHash(box, "C:\\video\\viaje.mp4")).toBe(await sha(file));
  });

  it.each([
    [
      "X-Offset 0 starts again from the start",
      { "X-Offset": "0" },
      [0, 8_388_608, 0, 8_388_608, 16_777_216],
    ],
    ["no X-Offset repeats the same chunk", undefined, [0, 8_388_608, 8_388_608, 16_777_216]],
  ])("a 409 with %s", async (_case, headers, offsets) => {
    box.script(
      "PUT",
      "media/upload/:id",
      { passthrough: true },
      { status: 409, headers, body: {} },
    );
    const file = mediaFile(20 * MIB);
    const result = await chunkedUpload({ file, name: file.name, design: "classic" });
    expect(result.ok).toBe(true);
    expect(putOffsets()).toEqual(offsets);
    expect(storedHash(box, "C:\\video\\viaje.mp4")).toBe(await sha(file));
  });

  it("resumes in the v3 page where a dropped upload stopped, and the classic page starts over", async () => {
    const file = mediaFile(20 * MIB);
    box.script("PUT", "media/upload/:id", { passthrough: true }, { abort: true });
    const first = await chunkedUpload({ file, name: file.name, design: "v3" });
    expect(first).toEqual({ ok: false, error: "Se cortó la conexión" });
    const second = await chunkedUpload({ file, name: file.name, design: "v3" });
    expect(second.ok).toBe(true);
    expect(putOffsets()).toEqual([0, 8_388_608, 8_388_608, 16_777_216]);
    expect(storedHash(box, "C:\\video\\viaje.mp4")).toBe(await sha(file));

    box.clearLog();
    const again = mediaFile(9 * MIB, "otra.mp4");
    box.script("PUT", "media/upload/:id", { passthrough: true }, { abort: true });
    await chunkedUpload({ file: again, name: again.name, design: "classic" });
    await chunkedUpload({ file: again, name: again.name, design: "classic" });
    expect(
      box.requests("PUT", "media/upload/up-2").map((r) => Number(r.headers["x-offset"])),
    ).toEqual([0, 8_388_608, 0, 8_388_608]);
  });

  it("fails after five 409s without progress instead of sending forever", async () => {
    box.scriptAlways("PUT", "media/upload/:id", {
      status: 409,
      headers: { "X-Offset": "0" },
      body: {},
    });
    const file = mediaFile(9 * MIB);
    expect(await chunkedUpload({ file, name: file.name, design: "v3" })).toEqual({
      ok: false,
      error: STALLED_TEXT,
    });
    expect(putOffsets()).toHaveLength(5);
    expect(box.requests("POST", "media/upload/up-1/complete")).toHaveLength(0);
  });

  it.each([
    [
      "an init offset above the size",
      "POST",
      "media/upload/init",
      { body: { upload_id: "up-9", offset: 99 * MIB } },
    ],
    [
      "an init offset that is not a number",
      "POST",
      "media/upload/init",
      { body: { upload_id: "up-9", offset: "8MB" } },
    ],
    ["a chunk answer without an offset", "PUT", "media/upload/:id", { body: { status: "ok" } }],
    [
      "a 409 with a broken X-Offset",
      "PUT",
      "media/upload/:id",
      { status: 409, headers: { "X-Offset": "-1" }, body: {} },
    ],
  ])("never completes a partial file after %s", async (_case, method, path, step) => {
    box.script(method, path, step);
    const file = mediaFile(9 * MIB);
    const result = await chunkedUpload({ file, name: file.name, design: "v3" });
    expect(result.ok).toBe(false);
    expect(box.log.filter((r) => r.path.endsWith("/complete"))).toHaveLength(0);
  });

  it("stops sending chunks once cancelled", async () => {
    const file = mediaFile(20 * MIB);
    let cancelled = false;
    const result = await chunkedUpload({
      file,
      name: file.name,
      design: "v3",
      onOffset: (offset) => (cancelled = offset >= CHUNK_BYTES),
      isCancelled: () => cancelled,
    });
    expect(result).toEqual({ ok: false, error: "Cancelada", cancelled: true });
    expect(putOffsets()).toEqual([0]);
  });

  it("words the box's refusals in each design", async () => {
    box.script("POST", "media/upload/init", { status: 507, body: { detail: "Sin espacio" } });
    box.script("POST", "media/upload/init", { status: 507, body: { detail: "Sin espacio" } });
    const file = mediaFile(MIB);
    expect(await chunkedUpload({ file, name: file.name, design: "v3" })).toEqual({
      ok: false,
      error: "Sin espacio",
    });
    expect(await chunkedUpload({ file, name: file.name, design: "classic" })).toEqual({
      ok: false,
      error: 'init 507: {"detail":"Sin espacio"}',
    });
  });
});

describe("the v3 upload", () => {
  it("refuses a 200 MB PDF and sends nothing", async () => {
    const big = new File([new Uint8Array(1)], "manual.pdf");
    Object.defineProperty(big, "size", { value: 200_000_000 });
    const upload = startCloudUpload(big, "C:\\documents", () => undefined);
    expect(await upload.outcome).toEqual({
      ok: false,
      error: "Pesa 200 MB: arriba de 150 MB solo se suben videos y audios",
    });
    expect(box.log.filter((r) => r.method !== "OPTIONS")).toEqual([]);
  });

  it("sends a form with only the token, into the folder's own separator, and reports the bytes", async () => {
    const progress: number[] = [];
    const file = new File(["hola"], "saludo.txt");
    const upload = startCloudUpload(file, "C:\\documents", (bytes) => progress.push(bytes));
    expect(await upload.outcome).toEqual({
      ok: true,
      place: "C:\\documents\\saludo.txt",
      relPath: false,
    });
    const [sent] = box.requests("POST", "files/upload");
    expect(sent.headers.authorization).toMatch(/^Bearer /);
    expect(sent.headers["x-workspace-id"]).toBeUndefined();
    expect(progress.at(-1)).toBe(4);
    expect(cloudControls(box).tree.find("C:\\documents\\saludo.txt")?.size).toBe(4);
  });

  it("stops a form on its way when cancelled, and says so", async () => {
    const upload = startCloudUpload(new File(["x"], "a.txt"), "C:\\misc", () => undefined);
    upload.cancel();
    expect(await upload.outcome).toEqual({ ok: false, error: "Cancelada", cancelled: true });
  });

  it.each([
    ["a refusal with the box's text", { status: 409, body: { detail: "Ya existe" } }, "Ya existe"],
    ["a refusal without text", { status: 500, body: {} }, "No se pudo subir (error 500)"],
    ["a cut connection", { abort: true }, "Se cortó la conexión"],
  ])("fails with %s", async (_case, step, error) => {
    box.script("POST", "files/upload", step);
    const upload = startCloudUpload(new File(["x"], "a.txt"), "C:\\misc", () => undefined);
    expect(await upload.outcome).toEqual({ ok: false, error });
  });
});

describe("the classic batch", () => {
  it("sends text files as bytes without overwriting, and goes on past a failure", async () => {
    const failed = vi.fn();
    const summary = vi.fn();
    const latin1 = new File([new Uint8Array([0x63, 0x61, 0xf1, 0x61])], "caña.txt");
    const taken = new File(["x"], "Plan de viaje.md");
    const sent = await classicUploadAll(
      [latin1, taken],
      "C:\\documents",
      { failed, summary },
      undefined,
      sendFormsAsBrowsers,
    );
    expect(sent).toBe(1);
    expect(failed).toHaveBeenCalledWith(
      "Error al subir Plan de viaje.md: Ya existe un elemento con ese nombre",
    );
    expect(summary).toHaveBeenCalledWith("1/2 archivo(s) subido(s)");
    expect(box.requests("POST", "files/write")).toHaveLength(0);
    const stored = cloudControls(box).tree.find("C:\\documents\\caña.txt");
    expect(Array.from(stored?.bytes ?? [])).toEqual([0x63, 0x61, 0xf1, 0x61]);
  });
});
