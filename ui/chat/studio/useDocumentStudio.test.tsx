import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { boxForTests } from "../common/boxForTests";
import { storedText } from "../../../tests/fakebox/userFiles";
import { readStorage } from "../../platform";
import { manualTimers } from "../../testing/manualTimers";
import type { ChatFileRef } from "../types";
import { isStudioDocument, readingMinutes } from "./studioText";
import {
  AUTOSAVE_DELAY_MS,
  LAST_DOCUMENT_KEY,
  UPDATE_FLASH_MS,
  useDocumentStudio,
  type DocumentStudioOptions,
} from "./useDocumentStudio";

const PLAN: ChatFileRef = {
  name: "plan-semana.md",
  ext: ".md",
  size: 200,
  rel_path: "documentos/plan-semana.md",
};
const NOTES: ChatFileRef = {
  name: "notas.txt",
  ext: ".txt",
  size: 30,
  rel_path: "documentos/notas.txt",
};

const fakeBox = boxForTests("signed-in");

const patches = () =>
  fakeBox.current
    .requests("PATCH", "user-files/content")
    .map((r) => (r.body as { change_summary: string }).change_summary);
const versionLoads = (path = PLAN.rel_path) =>
  fakeBox.current.requests("GET", "user-files/versions").filter((r) => r.query.path === path)
    .length;

async function openStudio(file: ChatFileRef = PLAN, options: DocumentStudioOptions = {}) {
  const timers = manualTimers();
  const hook = renderHook(() =>
    useDocumentStudio({ timers, isLightTheme: () => true, ...options }),
  );
  act(() => hook.result.current.openDocument(file));
  await waitFor(() => expect(hook.result.current.versions.length).toBeGreaterThan(0));
  return { ...hook, timers, studio: () => hook.result.current };
}

describe("which files the studio opens", () => {
  it.each<[string, string | undefined, boolean]>([
    [".md", undefined, true],
    [".TXT", undefined, true],
    [".html", undefined, true],
    [".md", "/files/dl/1", false],
    [".docx", undefined, false],
    [".json", undefined, false],
  ])("%s with download address %s: %s", (ext, download_url, opens) => {
    expect(isStudioDocument({ ext, download_url })).toBe(opens);
  });

  it("reads at least one minute, else words / 200 rounded", () => {
    expect([0, 99, 100, 299, 300, 1000].map(readingMinutes)).toEqual([1, 1, 1, 1, 2, 5]);
  });
});

describe("useDocumentStudio against the box", () => {
  it("opens a document in preview, remembers it, and loads its text, then its versions", async () => {
    const { studio } = await openStudio();
    expect(studio().viewMode).toBe("preview");
    expect(studio().content).toBe(fakeBox.current.state.userFiles.get(PLAN.rel_path)?.content);
    expect(studio().versions.map((v) => v.version)).toEqual([2, 1]);
    expect(studio().wordCount).toBeGreaterThan(10);
    expect(JSON.parse(readStorage(LAST_DOCUMENT_KEY) ?? "null")).toEqual(PLAN);
    const order = fakeBox.current.log.map((r) => r.path.replace("/api/v1/", ""));
    expect(order.indexOf("user-files/preview")).toBeLessThan(order.indexOf("user-files/versions"));
  });

  it("saves by hand before the autosave is due: one manual save, the versions reloaded", async () => {
    const { studio, timers } = await openStudio();
    act(() => studio().handleContentChange("# Nuevo"));
    expect(timers.delays()).toEqual([AUTOSAVE_DELAY_MS]);
    const loadsBefore = versionLoads();
    await act(() => studio().saveEdits(PLAN.rel_path, "# Nuevo"));
    expect(timers.delays()).toEqual([]);
    expect(patches()).toEqual(["Edición manual"]);
    expect(studio().isDirty).toBe(false);
    expect(versionLoads()).toBe(loadsBefore + 1);
    expect(studio().versions[0].change_summary).toBe("Edición manual");
  });

  it("autosaves the latest text 3 s after the last keystroke without reloading the versions", async () => {
    const { studio, timers } = await openStudio();
    act(() => studio().handleContentChange("uno"));
    act(() => studio().handleContentChange("uno dos"));
    expect(timers.delays()).toEqual([AUTOSAVE_DELAY_MS]);
    const loadsBefore = versionLoads();
    act(() => timers.fire(AUTOSAVE_DELAY_MS));
    await waitFor(() => expect(studio().isDirty).toBe(false));
    expect(patches()).toEqual(["Auto-guardado"]);
    expect(fakeBox.current.state.userFiles.get(PLAN.rel_path)?.content).toBe("uno dos");
    expect(versionLoads()).toBe(loadsBefore);
  });

  it.each([
    [
      "opening another document",
      (s: ReturnType<typeof useDocumentStudio>) => s.openDocument(NOTES),
    ],
    ["closing", (s: ReturnType<typeof useDocumentStudio>) => s.closeDocument()],
    [
      "an assistant update",
      (s: ReturnType<typeof useDocumentStudio>) =>
        void s.handleDocumentUpdated({ rel_path: PLAN.rel_path, content: "x" }),
    ],
    [
      "a restore",
      (s: ReturnType<typeof useDocumentStudio>) => void s.restoreVersion(PLAN.rel_path, 1),
    ],
  ])("cancels the pending autosave on %s", async (_, act2) => {
    const { studio, timers } = await openStudio();
    act(() => studio().handleContentChange("a medias"));
    act(() => act2(studio()));
    expect(timers.delays()).not.toContain(AUTOSAVE_DELAY_MS);
    await waitFor(() => expect(studio().isUpdating).toBe(false));
    expect(patches()).toEqual([]);
  });

  it("replaces unsaved edits with the assistant's update, marks them clean and reloads the versions", async () => {
    const { studio, timers } = await openStudio();
    act(() => studio().handleContentChange("mis cambios"));
    const loadsBefore = versionLoads();
    await act(() =>
      studio().handleDocumentUpdated({ rel_path: PLAN.rel_path, content: "# Del asistente" }),
    );
    expect(studio().content).toBe("# Del asistente");
    expect(studio().isDirty).toBe(false);
    expect(studio().isUpdating).toBe(false);
    expect(versionLoads()).toBe(loadsBefore + 1);
    expect(studio().isFlashing).toBe(true);
    act(() => timers.fire(UPDATE_FLASH_MS));
    expect(studio().isFlashing).toBe(false);
  });

  it("does not flash in the dark theme", async () => {
    const { studio, timers } = await openStudio(PLAN, { isLightTheme: () => false });
    await act(() => studio().handleDocumentUpdated({ rel_path: PLAN.rel_path, content: "x" }));
    expect(studio().isFlashing).toBe(false);
    expect(timers.delays()).toEqual([]);
  });

  it("leaves the open document alone when the update is for another file", async () => {
    const { studio } = await openStudio();
    act(() => studio().handleContentChange("mis cambios"));
    await act(() => studio().handleDocumentUpdated({ rel_path: NOTES.rel_path, content: "otro" }));
    expect(studio().content).toBe("mis cambios");
    expect(studio().isDirty).toBe(true);
  });

  it("keeps keystrokes typed during a slow save unsaved, so they are not lost", async () => {
    const { studio } = await openStudio();
    fakeBox.current.script("PATCH", "user-files/content", { delayMs: 150, passthrough: true });
    act(() => studio().handleContentChange("primera"));
    let saved!: Promise<boolean>;
    act(() => {
      saved = studio().saveEdits(PLAN.rel_path, "primera");
    });
    expect(studio().isSaving).toBe(true);
    act(() => studio().handleContentChange("primera y segunda"));
    await act(() => saved);
    expect(studio().isSaving).toBe(false);
    expect(studio().isDirty).toBe(true);
    expect(studio().content).toBe("primera y segunda");
  });

  it("keeps the dirty mark when the save fails and changes nothing when a restore fails", async () => {
    const { studio } = await openStudio();
    fakeBox.current.script("PATCH", "user-files/content", { status: 500, body: { detail: "x" } });
    act(() => studio().handleContentChange("sin guardar"));
    expect(await act(() => studio().saveEdits(PLAN.rel_path, "sin guardar"))).toBe(false);
    expect(studio().isDirty).toBe(true);
    const versions = studio().versions;
    fakeBox.current.script("POST", "user-files/versions/restore", {
      status: 404,
      body: { detail: "x" },
    });
    expect(await act(() => studio().restoreVersion(PLAN.rel_path, 1))).toBe(false);
    expect(studio().content).toBe("sin guardar");
    expect(studio().isDirty).toBe(true);
    expect(studio().versions).toBe(versions);
  });

  it("restores a version: the box's text again, clean, and the new list", async () => {
    const { studio } = await openStudio();
    const first = fakeBox.current.state.userFiles.get(PLAN.rel_path)?.versions.at(-1)?.content;
    act(() => studio().handleContentChange("borrador"));
    await act(() => studio().restoreVersion(PLAN.rel_path, 1));
    expect(studio().content).toBe(first);
    expect(studio().isDirty).toBe(false);
    expect(studio().versions.map((v) => v.version)).toEqual([3, 2, 1]);
  });

  it("shows no versions when the box's answer holds no list", async () => {
    fakeBox.current.state.userFiles.set("x/hoja.md", storedText("hoja.md", "hola"));
    fakeBox.current.scriptAlways("GET", "user-files/versions", { body: { versions: "ninguna" } });
    const timers = manualTimers();
    const { result } = renderHook(() => useDocumentStudio({ timers }));
    act(() =>
      result.current.openDocument({ name: "hoja.md", ext: ".md", size: 4, rel_path: "x/hoja.md" }),
    );
    await waitFor(() =>
      expect(fakeBox.current.requests("GET", "user-files/versions")).toHaveLength(1),
    );
    await waitFor(() => expect(result.current.content).toBe("hola"));
    expect(result.current.versions).toEqual([]);
  });

  it("closes to no document and keeps the last one for reopening", async () => {
    const { studio } = await openStudio();
    act(() => studio().closeDocument());
    expect(studio().activeDocument).toBeNull();
    expect(studio().content).toBe("");
    expect(studio().versions).toEqual([]);
    expect(studio().lastDocument).toEqual(PLAN);
    act(() => studio().clearLastDocument());
    expect(studio().lastDocument).toBeNull();
    expect(readStorage(LAST_DOCUMENT_KEY)).toBeNull();
  });

  it("ignores the text of a document the user has already left", async () => {
    fakeBox.current.script("GET", "user-files/preview", { delayMs: 150, passthrough: true });
    const timers = manualTimers();
    const { result } = renderHook(() => useDocumentStudio({ timers }));
    act(() => result.current.openDocument(PLAN));
    act(() => result.current.openDocument(NOTES));
    await waitFor(() => expect(result.current.versions).toEqual([]));
    await waitFor(() =>
      expect(fakeBox.current.requests("GET", "user-files/preview")).toHaveLength(2),
    );
    await new Promise((resolve) => setTimeout(resolve, 250));
    expect(result.current.activeDocument).toEqual(NOTES);
    expect(result.current.content).toBe("Comprar pan.\nLlamar a mamá.\n");
  });
});
