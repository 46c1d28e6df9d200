// The cloud files refuse what the box refuses and keep what the studio sends, or the studio's own
// failure paths prove nothing.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "../index";

let box: FakeBox;
let token: string;
beforeEach(async () => {
  box = await startFakeBox();
  token = box.state.issueAccess("p-ana", null);
});
afterEach(async () => {
  await box.stop();
});

const call = (method: string, path: string, body?: unknown, bearer: string | null = token) =>
  fetch(`${box.url}/api/v1/${path}`, {
    method,
    headers: {
      ...(bearer ? { Authorization: `Bearer ${bearer}` } : {}),
      ...(body ? { "Content-Type": "application/json" } : {}),
    },
    body: body ? JSON.stringify(body) : undefined,
  });

describe("fake box cloud files", () => {
  it.each([
    ["GET", "user-files/preview?path=documentos%2Fnotas.txt", undefined],
    ["GET", "user-files/versions?path=documentos%2Fnotas.txt", undefined],
    [
      "PATCH",
      "user-files/content",
      { path: "documentos/notas.txt", content: "x", change_summary: "y" },
    ],
    ["POST", "user-files/versions/restore", { path: "documentos/notas.txt", version: 1 }],
    ["GET", "user-files/download?path=documentos%2Fnotas.txt", undefined],
    ["POST", "user-files/upload", undefined],
  ])("refuses %s %s without a signed-in user", async (method, path, body) => {
    expect((await call(method, path, body, null)).status).toBe(401);
    expect((await call(method, path, body, box.state.issueKiosk().token)).status).toBe(401);
  });

  it("answers the text as the body, keeps a save as the newest version and restores one", async () => {
    const path = "documentos/notas.txt";
    const preview = await call("GET", `user-files/preview?${new URLSearchParams({ path })}`);
    expect(preview.headers.get("content-type")).toContain("text/plain");
    expect(await preview.text()).toBe("Comprar pan.\nLlamar a mamá.\n");
    await call("PATCH", "user-files/content", {
      path,
      content: "uno",
      change_summary: "Edición manual",
    });
    await call("PATCH", "user-files/content", {
      path,
      content: "dos",
      change_summary: "Auto-guardado",
    });
    const listed = (await (
      await call("GET", `user-files/versions?${new URLSearchParams({ path })}`)
    ).json()) as {
      versions: { version: number; change_summary: string; size: number }[];
    };
    expect(listed.versions.map((v) => [v.version, v.change_summary, v.size])).toEqual([
      [2, "Auto-guardado", 3],
      [1, "Edición manual", 3],
    ]);
    expect((await call("POST", "user-files/versions/restore", { path, version: 1 })).status).toBe(
      200,
    );
    expect(box.state.userFiles.get(path)?.content).toBe("uno");
    expect((await call("POST", "user-files/versions/restore", { path, version: 9 })).status).toBe(
      404,
    );
    expect((await call("GET", "user-files/preview?path=nada.md")).status).toBe(404);
  });

  it("downloads the bytes as an attachment and previews links with the kiosk token only", async () => {
    const download = await call("GET", "user-files/download?path=documentos%2Ffoto.png");
    expect(download.headers.get("content-type")).toBe("image/png");
    expect(download.headers.get("content-disposition")).toBe('attachment; filename="foto.png"');
    expect((await download.arrayBuffer()).byteLength).toBeGreaterThan(60);

    const query = new URLSearchParams({ url: "https://www.ejemplo.mx/nota" });
    expect((await call("GET", `quick/link-preview?${query}`, undefined, null)).status).toBe(401);
    const preview = await call(
      "GET",
      `quick/link-preview?${query}`,
      undefined,
      box.state.issueKiosk().token,
    );
    expect(await preview.json()).toEqual({
      title: "Página de ejemplo.mx",
      description: "",
      image: null,
    });
  });

  it("keeps an upload under its name and answers its record; a form without the file is refused", async () => {
    // Written by hand: the test page's own Blob does not travel in Node's fetch.
    const upload = (part: string) =>
      fetch(`${box.url}/api/v1/user-files/upload`, {
        method: "POST",
        headers: {
          Authorization: `Bearer ${token}`,
          "Content-Type": "multipart/form-data; boundary=XyZ",
        },
        body: `--XyZ\r\n${part}\r\n--XyZ--\r\n`,
      });
    const form =
      'Content-Disposition: form-data; name="file"; filename="nota nueva.txt"\r\n' +
      "Content-Type: text/plain\r\n\r\nhola";
    const answer = await upload(form);
    expect(await answer.json()).toEqual({
      file: {
        rel_path: "nota nueva.txt",
        name: "nota nueva.txt",
        ext: "txt",
        size: 4,
        mime: "text/plain",
      },
    });
    expect(Buffer.from(box.state.userFiles.get("nota nueva.txt")?.bytes ?? []).toString()).toBe(
      "hola",
    );
    expect((await upload('Content-Disposition: form-data; name="path"\r\n\r\nx')).status).toBe(422);
  });
});
