// The listings must refuse what the box refuses, or the picker's failure paths prove nothing.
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

const browse = async (path: string | null, auth = true) => {
  const query = path === null ? "" : `?${new URLSearchParams({ path })}`;
  const response = await fetch(`${box.url}/api/v1/files/browse${query}`, {
    headers: auth ? { Authorization: `Bearer ${token}` } : {},
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
};
const names = (body: Record<string, unknown>) =>
  (body.entries as { name: string }[]).map((entry) => entry.name);

describe("fake box file listings", () => {
  it.each([
    ["C:\\", "C:\\", 14],
    ["c:\\users\\ANA\\", "C:\\Users\\ana", 3],
    ["/home/ana/", "/home/ana", 5],
    ["/home/ana/Documentos", "/home/ana/Documentos", 2],
  ])("lists %j as the folder %j", async (asked, path, count) => {
    const { status, body } = await browse(asked);
    expect([status, body.path, names(body).length]).toEqual([200, path, count]);
  });

  it.each([
    ["no path", null, true, 422],
    ["no token", "C:\\", false, 401],
    ["a folder outside the roots", "/home/anabel", true, 403],
    ["POSIX letter case", "/home/ana/documentos", true, 404],
    ["a climb out of the tree", "C:\\Users\\..\\..\\", true, 404],
  ])("refuses %s", async (_case, path, auth, status) => {
    expect((await browse(path, auth)).status).toBe(status);
  });

  it("gives each entry the box's FileEntry fields", async () => {
    const { body } = await browse("C:\\Users\\ana");
    expect((body.entries as unknown[])[2]).toEqual({
      name: "notas.txt",
      path: "C:\\Users\\ana\\notas.txt",
      is_dir: false,
      size: 900,
      modified: "2026-11-03T10:15:00Z",
      extension: "txt",
      readable: true,
    });
  });
});
