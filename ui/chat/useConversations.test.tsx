import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { readStorage, writeStorage } from "../platform";
import { ACTIVE_CHAT_KEY } from "./activeChat";
import { closeBox, signedInBox } from "../testing/signedInBox";
import type { ChatMessage } from "./types";
import { VOICE_TURN_SAVED_EVENT } from "../voice";
import { useConversations, useSaveBeforeLogout } from "./useConversations";

let box: FakeBox;

beforeEach(async () => {
  box = await signedInBox();
  window.localStorage.clear();
});

afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const hola: ChatMessage[] = [{ id: "u1x", role: "user", content: "hola", timestamp: "10:00" }];

describe("useConversations", () => {
  it("loads the list on mount and again when the voice engine stored a turn", async () => {
    const { result } = renderHook(() => useConversations());
    await waitFor(() =>
      expect(result.current.conversations.map((c) => c.kind)).toEqual(["briefing"]),
    );
    expect(readStorage(ACTIVE_CHAT_KEY)).toBeNull();
    act(() => void window.dispatchEvent(new Event(VOICE_TURN_SAVED_EVENT)));
    await waitFor(() => expect(box.requests("GET", "conversations/")).toHaveLength(2));
  });

  it("saves to the box, stores the new id, and opens a new local conversation on request", async () => {
    writeStorage(ACTIVE_CHAT_KEY, "mi1local");
    const { result } = renderHook(() => useConversations());
    expect(result.current.currentId).toBe("mi1local");
    await waitFor(() => expect(box.requests("GET", "conversations/")).toHaveLength(1));
    await waitFor(() => expect(result.current.conversations).toHaveLength(1));
    await act(() => result.current.saveConversation(hola));
    const id = result.current.currentId;
    expect(readStorage(ACTIVE_CHAT_KEY)).toBe(id);
    expect(result.current.conversations[0]).toMatchObject({ id, title: "Sobre hola" });
    let fresh = "";
    act(() => {
      fresh = result.current.startNewConversation();
    });
    expect(fresh).toMatch(/^[0-9a-z]+$/);
    expect(result.current.currentId).toBe(fresh);
    expect(readStorage(ACTIVE_CHAT_KEY)).toBe(fresh);
  });

  it.each([
    [false, 1],
    [true, 0],
  ])("before logout with ghost mode %s saves %i time(s)", async (ghost, saves) => {
    const save = vi.fn(() => Promise.resolve());
    let registered: (() => unknown) | null = null;
    const setBeforeLogout = (callback: (() => unknown) | null) => (registered = callback);
    const { unmount } = renderHook(() =>
      useSaveBeforeLogout({
        setBeforeLogout,
        saveConversation: save,
        messages: hola,
        isGhostMode: ghost,
      }),
    );
    await (registered as (() => unknown) | null)?.();
    expect(save).toHaveBeenCalledTimes(saves);
    if (saves) expect(save).toHaveBeenCalledWith(hola);
    unmount();
    expect(registered).toBeNull();
  });
});
