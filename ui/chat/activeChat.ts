// The open conversation's id, kept across starts so the chat reopens where the user left it.
import { readStorage, removeStorage, writeStorage } from "../platform";

export const ACTIVE_CHAT_KEY = "ai_active_chat_id";

export const readActiveChatId = () => readStorage(ACTIVE_CHAT_KEY);
export const writeActiveChatId = (id: string) => void writeStorage(ACTIVE_CHAT_KEY, id);
export const removeActiveChatId = () => removeStorage(ACTIVE_CHAT_KEY);
