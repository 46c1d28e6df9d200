// The shared hooks against the fake box: optimistic changes come back when the box refuses them,
// and answers that arrive after a later question are dropped.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { createCloudApi } from "./cloudApi";
import { useFavorites } from "./useFavorites";
import { useRecentFiles } from "./useRecentFiles";
import { useStorageSummary } from "./useStorageSummary";
import { useTrash } from "./useTrash";

let box: FakeBox;
const api = createCloudApi();
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const REFUSED = { status: 500, body: { detail: "caída" } };

async function trashed(...paths: string[]) {
  for (const path of paths) await api.trashSend(path);
}

describe("rolling back refused changes", () => {
  it.each([
    ["restore", "POST", "files/trash/:id/restore"],
    ["purge", "DELETE", "files/trash/:id"],
    ["empty", "DELETE", "files/trash"],
  ] as const)("puts the trash back when %s fails", async (action, method, path) => {
    await trashed("C:\\documents\\Plan de viaje.md", "C:\\data\\ajustes.json");
    const { result } = renderHook(() => useTrash(api));
    await waitFor(() => expect(result.current.entries).toHaveLength(2));
    const before = result.current.entries;
    box.script(method, path, REFUSED);
    let outcome: unknown;
    await act(async () => {
      outcome =
        action === "empty"
          ? await result.current.empty()
          : await result.current[action](before[0].id);
    });
    expect(outcome === null || outcome === false).toBe(true);
    expect(result.current.entries).toEqual(before);
  });

  it("restores a trashed file beside one that took its place, and empties with the freed size", async () => {
    await trashed("C:\\data\\ajustes.json");
    await api.write("C:\\data\\ajustes.json", "{}");
    await trashed("C:\\images\\playa.png");
    const { result } = renderHook(() => useTrash(api));
    await waitFor(() => expect(result.current.entries).toHaveLength(2));
    const settings = result.current.entries.find((e) => e.name === "ajustes.json");
    await act(async () => {
      expect(await result.current.restore(settings?.id ?? "")).toBe(true);
    });
    const listing = await api.browse("C:\\data");
    expect(JSON.stringify(listing)).toContain("ajustes (1).json");
    await act(async () => {
      expect(await result.current.empty()).toBe(70); // the one-pixel PNG
    });
    await waitFor(() => expect(result.current.quota.count).toBe(0));
  });

  it("puts a favourite back when its removal fails", async () => {
    await api.favoriteAdd("C:\\documents", true);
    await api.favoriteAdd("C:\\video", true);
    const { result } = renderHook(() => useFavorites(api));
    await waitFor(() => expect(result.current.entries).toHaveLength(2));
    box.script("DELETE", "files/favorites", REFUSED);
    await act(async () => {
      expect(await result.current.remove("C:\\video")).toBe(false);
    });
    expect(result.current.entries.map((e) => e.original_path)).toEqual([
      "C:\\video",
      "C:\\documents",
    ]);
    await act(async () => {
      expect(await result.current.remove("C:\\video")).toBe(true);
    });
    expect(result.current.isFavorite("C:\\video")).toBe(false);
  });

  it("answers an empty set when the favourites check fails", async () => {
    await api.favoriteAdd("C:\\documents", true);
    const { result } = renderHook(() => useFavorites(api));
    expect(await result.current.checkBatch(["C:\\documents", "C:\\misc"])).toEqual(
      new Set(["C:\\documents"]),
    );
    box.script("POST", "files/favorites/check", REFUSED);
    expect(await result.current.checkBatch(["C:\\documents"])).toEqual(new Set());
  });

  it.each([
    ["removing one", "DELETE", "files/recent/by-path"],
    ["clearing", "DELETE", "files/recent"],
  ] as const)("puts the recents back when %s fails", async (action, method, path) => {
    await api.read("C:\\documents\\Plan de viaje.md");
    await api.read("C:\\data\\ajustes.json");
    const { result } = renderHook(() => useRecentFiles(api));
    await waitFor(() => expect(result.current.total).toBe(2));
    const before = result.current.entries;
    box.script(method, path, REFUSED);
    await act(async () => {
      if (action === "clearing") expect(await result.current.clearAll()).toBeNull();
      else expect(await result.current.removeOne(before[0].path)).toBe(false);
    });
    expect([result.current.entries, result.current.total]).toEqual([before, 2]);
  });

  it("sends include_dirs=false with folders hidden and no action for all", async () => {
    const { result } = renderHook(() => useRecentFiles(api));
    await waitFor(() => expect(result.current.loading).toBe(false));
    act(() => result.current.setFilter("upload"));
    act(() => result.current.setIncludeDirs(true));
    await waitFor(() => expect(box.requests("GET", "files/recent")).toHaveLength(3));
    expect(box.requests("GET", "files/recent").map((r) => r.query)).toEqual([
      { limit: "100", include_dirs: "false" },
      { limit: "100", action: "upload", include_dirs: "false" },
      { limit: "100", action: "upload" },
    ]);
  });
});

describe("late answers", () => {
  it("drops a deep trash search answered after a later one", async () => {
    await trashed("C:\\documents\\Recetas");
    const { result } = renderHook(() => useTrash(api));
    box.script("GET", "files/trash/search", { delayMs: 300, passthrough: true });
    const first = result.current.deepSearch("mole");
    const second = result.current.deepSearch("torti");
    expect(await first).toBeNull();
    expect((await second)?.nested.map((n) => n.relative_path)).toEqual(["tortillas.md"]);
    expect(await result.current.deepSearch("t")).toBeNull();
    expect(box.requests("GET", "files/trash/search")).toHaveLength(2);
  });

  it("restores one file out of a trashed folder, and the folder leaves once it is empty", async () => {
    await trashed("C:\\documents\\Recetas");
    const { result } = renderHook(() => useTrash(api));
    await waitFor(() => expect(result.current.entries).toHaveLength(1));
    const id = result.current.entries[0].id;
    expect((await result.current.listTree(id))?.map((e) => e.relative_path)).toEqual([
      "mole.txt",
      "tortillas.md",
    ]);
    await act(async () => {
      expect(await result.current.restorePartial(id, "mole.txt")).toBe(false);
    });
    expect((await result.current.listTree(id))?.map((e) => e.relative_path)).toEqual([
      "tortillas.md",
    ]);
    await act(async () => {
      expect(await result.current.restorePartial(id, "tortillas.md")).toBe(true);
    });
    expect(result.current.entries).toEqual([]);
    expect(box.requests("GET", `files/trash/${id}/tree`)).toHaveLength(1);
  });

  it("reads the summary once, and again only when asked to recalculate", async () => {
    const { result } = renderHook(() => useStorageSummary("v3", api));
    await waitFor(() => expect(result.current.summary).not.toBeNull());
    await act(() => result.current.refresh(true));
    expect(box.requests("GET", "files/storage/summary").map((r) => r.query)).toEqual([
      {},
      { refresh: "true" },
    ]);
    box.script("GET", "files/storage/summary", { status: 504, body: {} });
    await act(() => result.current.refresh(true));
    expect(result.current.error).toBe("Error 504");
    expect(result.current.summary).not.toBeNull();
  });
});
