// The conversation store as a hook: one store per mounted page, the list loaded on mount and
// again whenever the voice engine stored a turn.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { readActiveChatId, removeActiveChatId, writeActiveChatId } from "./activeChat";
import { createConversationsApi, type ConversationsApi } from "./chatApi";
import { ConversationStore, type OlderPage } from "./conversationStore";
import { newLocalConversationId } from "./ids";
import type { ChatMessage, ConversationSummary } from "./types";
import { VOICE_TURN_SAVED_EVENT } from "../voice";

export interface UseConversations {
  conversations: ConversationSummary[];
  currentId: string;
  saveConversation(messages: readonly ChatMessage[]): Promise<void>;
  deleteConversation(id: string): Promise<boolean>;
  selectConversation(summary: Pick<ConversationSummary, "id">): void;
  startNewConversation(): string;
  loadMessages(id: string): Promise<ChatMessage[]>;
  loadOlderMessages(id: string, oldestId: string): Promise<OlderPage | null>;
  generateTitle(id: string): Promise<string | null>;
  updateTitle(id: string, title: string): Promise<boolean>;
  isRehydrating: boolean;
  refreshList(): Promise<boolean>;
}

export function createConversationStore(api: ConversationsApi = createConversationsApi()) {
  return new ConversationStore({
    api,
    readActiveId: readActiveChatId,
    writeActiveId: writeActiveChatId,
    removeActiveId: removeActiveChatId,
    newLocalId: () => newLocalConversationId(),
    now: () => Date.now(),
    log: (what, failure) => console.warn(`conversations: ${what} failed`, failure),
  });
}

/** Lists, saves, reloads, renames and deletes the user's conversations on the box. */
export function useConversations(): UseConversations {
  const [store] = useState(createConversationStore);
  const state = useSyncExternalStore(store.subscribe, store.getState);
  useEffect(() => {
    void store.refreshList();
    const again = () => void store.refreshList();
    window.addEventListener(VOICE_TURN_SAVED_EVENT, again);
    return () => window.removeEventListener(VOICE_TURN_SAVED_EVENT, again);
  }, [store]);
  return {
    conversations: state.conversations,
    currentId: state.currentId,
    isRehydrating: state.isRehydrating,
    saveConversation: useCallback((messages) => store.save(messages), [store]),
    deleteConversation: useCallback((id) => store.deleteConversation(id), [store]),
    selectConversation: useCallback((summary) => store.selectConversation(summary), [store]),
    startNewConversation: useCallback(() => store.startNewConversation(), [store]),
    loadMessages: useCallback((id) => store.loadMessages(id), [store]),
    loadOlderMessages: useCallback((id, oldest) => store.loadOlderMessages(id, oldest), [store]),
    generateTitle: useCallback((id) => store.generateTitle(id), [store]),
    updateTitle: useCallback((id, title) => store.updateTitle(id, title), [store]),
    refreshList: useCallback(() => store.refreshList(), [store]),
  };
}

export interface SaveBeforeLogout {
  /** `setBeforeLogout` of `useAuth`. */
  setBeforeLogout(callback: (() => unknown) | null): void;
  saveConversation(messages: readonly ChatMessage[]): Promise<void>;
  messages: readonly ChatMessage[];
  isGhostMode: boolean;
}

/** Saves the open conversation before the session ends, unless it is a ghost chat. */
export function useSaveBeforeLogout({
  setBeforeLogout,
  saveConversation,
  messages,
  isGhostMode,
}: SaveBeforeLogout): void {
  const latest = useRef({ saveConversation, messages, isGhostMode });
  latest.current = { saveConversation, messages, isGhostMode };
  useEffect(() => {
    setBeforeLogout(() => {
      const { saveConversation: save, messages: list, isGhostMode: ghost } = latest.current;
      return ghost ? undefined : save(list);
    });
    return () => setBeforeLogout(null);
  }, [setBeforeLogout]);
}
