// Uploads to the cloud against the fake box over a real socket: what the box stores, how each of
// its refusals reads, and the limits that stop a file before anything is sent.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { serveLocalFiles } from "../../../tests/fake-host";
import { apiUrl, getAccessToken } from "../../shell/client";
import { fakeHostForTest } from "../../testing/fakeHost";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { readUploadBase64 } from "../bridge/commands";
import {
  decodeBase64,
  UPLOAD_LIMIT_BYTES,
  UPLOAD_TEXTS,
  uploadBlob,
  uploadLocalFile,
  type UploadDeps,
} from "./upload";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

const PAGE: UploadDeps = {
  token: getAccessToken,
  url: apiUrl,
  readBase64: readUploadBase64,
  makeXhr: () => new XMLHttpRequest(),
};

/** A blob that says it is this big, without holding the bytes. */
function blobOfSize(size: number): Blob {
  const blob = new Blob(["x"]);
  Object.defineProperty(blob, "size", { value: size });
  return blob;
}

/** A request object that records what it was asked to send and never answers on its own. */
function recordingXhr() {
  const sent: { body: unknown; headers: Record<string, string>; xhr: XMLHttpRequest }[] = [];
  const makeXhr = () => {
    const headers: Record<string, string> = {};
    const xhr = {
      upload: {},
      timeout: 0,
      open: () => undefined,
      setRequestHeader: (name: string, value: string) => (headers[name] = value),
      send: (body: unknown) => sent.push({ body, headers, xhr: xhr as unknown as XMLHttpRequest }),
    } as unknown as XMLHttpRequest;
    return xhr;
  };
  return { sent, makeXhr };
}

describe("uploadLocalFile", () => {
  it("reads the file through the host and the box keeps it under its name with its type", async () => {
    serveLocalFiles(fakeHostForTest("main"), { "/home/ana/Vídeos/viaje.mkv": "not really video" });
    const progress: number[] = [];
    const file = await uploadLocalFile("/home/ana/Vídeos/viaje.mkv", "viaje.mkv", (f) =>
      progress.push(f),
    );
    expect(file).toMatchObject({ rel_path: "viaje.mkv", name: "viaje.mkv", size: 16 });
    const stored = box.state.userFiles.get("viaje.mkv")?.bytes;
    expect(Buffer.from(stored ?? []).toString("utf8")).toBe("not really video");
    const [request] = box.requests("POST", "user-files/upload");
    expect(request?.headers["content-type"]).toMatch(/^multipart\/form-data/);
    expect(request?.headers["x-workspace-id"]).toBeUndefined();
    expect(file).toMatchObject({ mime: "video/x-matroska" });
    expect(progress.every((f) => f >= 0 && f <= 1)).toBe(true);
  });

  it.each([
    [
      "the host's own limit",
      { size: UPLOAD_LIMIT_BYTES + 1 },
      "El archivo es muy grande para subir (máx 150 MB).",
    ],
    [
      "a file that is not there",
      null,
      "El sistema no puede encontrar el archivo especificado. (os error 2)",
    ],
  ])("passes the host's refusal through: %s", async (_, file, text) => {
    serveLocalFiles(fakeHostForTest("main"), file ? { "/a/grande.mov": file } : {});
    await expect(uploadLocalFile("/a/grande.mov", "grande.mov")).rejects.toThrow(text);
    expect(box.requests("POST", "user-files/upload")).toHaveLength(0);
  });

  it("asks for a new sign-in before reading anything when signed out", async () => {
    const host = fakeHostForTest("main");
    serveLocalFiles(host, { "/a/b.png": "x" });
    await expect(
      uploadLocalFile("/a/b.png", "b.png", undefined, { ...PAGE, token: () => null }),
    ).rejects.toThrow(UPLOAD_TEXTS.expired);
    expect(host.callsTo("desktop_read_upload_base64")).toHaveLength(0);
  });
});

describe("uploadBlob", () => {
  it.each([
    [
      "401 with the box's detail",
      { status: 401, body: { detail: "Token caducado" } },
      "Token caducado",
    ],
    [
      "500 without a detail",
      { status: 500, body: { error: "x" } },
      "No se pudo subir (error 500).",
    ],
    [
      "an answer of 200 that is not JSON",
      { status: 200, chunks: ["<html>ok</html>"] },
      UPLOAD_TEXTS.badAnswer,
    ],
    ["a connection dropped", { abort: true }, UPLOAD_TEXTS.offline],
  ])("rejects %s with its text", async (_, step, text) => {
    box.script("POST", "user-files/upload", step);
    await expect(uploadBlob(new Blob(["hola"]), "hola.txt")).rejects.toThrow(text);
  });

  it("takes exactly 150 MB and refuses one byte more without sending it", async () => {
    const { sent, makeXhr } = recordingXhr();
    const deps = { ...PAGE, makeXhr };
    void uploadBlob(blobOfSize(UPLOAD_LIMIT_BYTES), "justo.mp4", undefined, deps);
    expect(UPLOAD_LIMIT_BYTES).toBe(157_286_400);
    expect(sent).toHaveLength(1);
    await expect(
      uploadBlob(blobOfSize(UPLOAD_LIMIT_BYTES + 1), "grande.mp4", undefined, deps),
    ).rejects.toThrow("Pesa más de 150 MB.");
    expect(sent).toHaveLength(1);
  });

  it("gives up after five minutes with its own text, and sends the token and JSON accept", async () => {
    const { sent, makeXhr } = recordingXhr();
    const outcome = uploadBlob(new Blob(["x"]), "x.txt", undefined, { ...PAGE, makeXhr });
    const [{ xhr, headers }] = sent as [(typeof sent)[number]];
    expect(xhr.timeout).toBe(300_000);
    expect(headers).toEqual({
      Authorization: `Bearer ${getAccessToken()}`,
      Accept: "application/json",
    });
    xhr.ontimeout?.(new ProgressEvent("timeout"));
    await expect(outcome).rejects.toThrow(UPLOAD_TEXTS.timedOut);
  });

  it("sends no token to an address that is not the box", async () => {
    const { sent, makeXhr } = recordingXhr();
    void uploadBlob(new Blob(["x"]), "x.txt", undefined, {
      ...PAGE,
      url: () => "https://elsewhere.example/upload",
      makeXhr,
    });
    expect(sent[0]?.headers.Authorization).toBeUndefined();
  });
});

describe("decodeBase64", () => {
  it.each([
    ["", []],
    ["AQID\nBA==", [1, 2, 3, 4]],
    ["AQID", [1, 2, 3]],
    ["AQIDBA==", [1, 2, 3, 4]],
    ["AQIDBAU=", [1, 2, 3, 4, 5]],
  ])("decodes %j", (text, bytes) => {
    expect(decodeBase64(text).flatMap((part) => [...part])).toEqual(bytes);
  });

  it("decodes across its slices", () => {
    const bytes = Uint8Array.from({ length: 3 * 1024 * 1024 + 5 }, (_, i) => (i * 7) % 256);
    const text = Buffer.from(bytes).toString("base64");
    const parts = decodeBase64(text);
    expect(parts.length).toBeGreaterThan(1);
    expect(Buffer.compare(Buffer.concat(parts), Buffer.from(bytes))).toBe(0);
  });
});
