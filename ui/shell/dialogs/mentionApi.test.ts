import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { clearSession, setMeshBase, setSessionTokens } from "../client";
import { manualTimers } from "../../testing/manualTimers";
import type { MentionRow } from "./mention";
import { loadMentionRows } from "./mentionApi";
import { createMentionLoader } from "./mentionLoader";

let box: FakeBox;
let fetched: string[];

beforeEach(async () => {
  window.sessionStorage.clear();
  box = await startFakeBox();
  setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  const realFetch = globalThis.fetch;
  fetched = [];
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    fetched.push(String(input));
    return realFetch(input, init);
  });
});

afterEach(async () => {
  vi.restoreAllMocks();
  await clearSession();
  setMeshBase("");
  await box.stop();
});

const labels = (rows: MentionRow[]) => rows.map((row) => row.label);
const browseUrls = () => fetched.filter((url) => url.includes("/files/browse"));

describe("loadMentionRows against the box", () => {
  it.each([
    ["", ["C:\\", "/home/ana"]],
    ["c:", ["C:\\"]],
    ["d:", []],
  ])("lists the roots for %j", async (query, roots) => {
    expect(labels(await loadMentionRows(query))).toEqual(roots);
    expect(browseUrls()).toEqual([]);
  });

  it("browses the drive once for C:\\Us and keeps the names starting with us", async () => {
    const rows = await loadMentionRows("C:\\Us");
    expect(browseUrls()).toEqual([`${box.url}/api/v1/files/browse?path=C%3A%5C`]);
    expect(rows).toEqual([
      { label: "USB-copias", path: "C:\\USB-copias", isDirectory: true },
      { label: "Users", path: "C:\\Users", isDirectory: true },
      { label: "usuarios.csv", path: "C:\\usuarios.csv", isDirectory: false },
    ]);
  });

  it("browses the folder up to the last slash of a POSIX path", async () => {
    const rows = await loadMentionRows("/home/ana/Do");
    expect(box.requests("GET", "files/browse").map((r) => r.query.path)).toEqual(["/home/ana/"]);
    expect(labels(rows)).toEqual(["Documentos", "documento-final.pdf"]);
  });

  it("shows at most 18 of 20 matching files", async () => {
    const rows = await loadMentionRows("C:\\Users\\ana\\Fotos\\foto");
    expect(rows).toHaveLength(18);
    expect(rows[0]).toEqual({
      label: "foto-01.jpg",
      path: "C:\\Users\\ana\\Fotos\\foto-01.jpg",
      isDirectory: false,
    });
  });

  it.each([
    ["a folder outside the roots", "/etc/pa", 403],
    ["a folder that does not exist", "C:\\Nada\\x", 404],
  ])("lists nothing for %s", async (_case, query, status) => {
    expect(await loadMentionRows(query)).toEqual([]);
    expect(box.requests("GET", "files/browse")[0].status).toBe(status);
  });

  it("lists nothing when the box cannot be reached", async () => {
    box.script("GET", "files/roots", { abort: true });
    expect(await loadMentionRows("")).toEqual([]);
  });
});

describe("the picker's loader", () => {
  function loader() {
    const timers = manualTimers();
    const shown: [string, string[]][] = [];
    const loading: string[] = [];
    const created = createMentionLoader({
      load: loadMentionRows,
      onLoading: (query) => loading.push(query),
      onRows: (query, rows) => shown.push([query, labels(rows)]),
      timers,
    });
    return { created, timers, shown, loading };
  }

  it("asks once, 150 ms after the last of five quick letters", async () => {
    const { created, timers, shown, loading } = loader();
    for (const query of ["C", "C:", "C:\\", "C:\\U", "C:\\Us"]) created.update(query);
    expect(timers.delays()).toEqual([150]);
    timers.fire(150);
    expect(loading).toEqual(["C:\\Us"]);
    await vi.waitFor(() => expect(shown).toHaveLength(1));
    expect(shown[0]).toEqual(["C:\\Us", ["USB-copias", "Users", "usuarios.csv"]]);
    expect(box.requests("GET", "files/browse")).toHaveLength(1);
    expect(box.requests("GET", "files/roots")).toHaveLength(0);
  });

  it("drops a slow answer for an older query, even when it arrives last", async () => {
    const { created, timers, shown } = loader();
    box.script("GET", "files/browse", { delayMs: 300, passthrough: true });
    created.update("C:\\U");
    timers.fire(150);
    await vi.waitFor(() => expect(box.log.length).toBeGreaterThan(0));
    created.update("/home/ana/");
    timers.fire(150);
    await vi.waitFor(() => expect(shown).toHaveLength(1));
    await vi.waitFor(() =>
      expect(box.requests("GET", "files/browse").map((r) => r.status)).toEqual([200, 200]),
    );
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(shown.map(([query]) => query)).toEqual(["/home/ana/"]);
  });

  it("answers nothing after it was disposed", async () => {
    const { created, timers, shown } = loader();
    created.update("");
    timers.fire(150);
    created.dispose();
    await vi.waitFor(() => expect(box.requests("GET", "files/roots")[0]?.status).toBe(200));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(shown).toEqual([]);
    expect(timers.delays()).toEqual([]);
  });
});
