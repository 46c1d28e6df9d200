// The conversation store: the list of conversations, which one is open, and how each is kept on
// the box. Saves run strictly one after another, so a conversation is created on the box once and
// each message is posted once and in order. Every box call may fail; a failure leaves the local
// state as it was.
import { createSerialQueue } from "./serialQueue";
import { conversationFromBox, messagesFromBox, newestFirst, titleFromMessages } from "./boxRecords";
import { PAGE_SIZE, type BoxFailure, type ConversationsApi } from "./chatApi";
import { storableMessages } from "./chatRequest";
import { isBoxMessageId, isUuid } from "./ids";
import { withFileMarkers } from "./markers";
import type { ChatMessage, ConversationSummary } from "./types";

export interface ConversationState {
  conversations: ConversationSummary[];
  currentId: string;
  /** True while `loadMessages` runs. */
  isRehydrating: boolean;
  /** True once a list load succeeded: only then does anything go to the box. */
  synced: boolean;
}

export interface StoreDeps {
  api: ConversationsApi;
  readActiveId(): string | null;
  writeActiveId(id: string): void;
  removeActiveId(): void;
  newLocalId(): string;
  now(): number;
  log(what: string, failure: BoxFailure): void;
}

export interface OlderPage {
  /** The page's messages that were not shown yet, oldest first. */
  messages: ChatMessage[];
  /** A full page means there may be more before it. */
  hasMore: boolean;
}

export class ConversationStore {
  private state: ConversationState;
  private readonly listeners = new Set<() => void>();
  private readonly queue = createSerialQueue();
  /** How many messages of each box conversation the box already holds, counted from the start. */
  private readonly savedCounts = new Map<string, number>();
  /** Box ids of the messages handed out per conversation, so an overlapping page adds nothing twice. */
  private readonly knownIds = new Map<string, Set<string>>();
  private readonly promotions = new Map<string, string>();
  /** Conversations this store created on the box, which a list loaded earlier may not hold yet. */
  private readonly created = new Set<string>();
  private loadingOlder = false;
  private rehydrating = 0;

  constructor(private readonly deps: StoreDeps) {
    this.state = {
      conversations: [],
      currentId: deps.readActiveId() ?? deps.newLocalId(),
      isRehydrating: false,
      synced: false,
    };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): ConversationState => this.state;

  private set(patch: Partial<ConversationState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private entry(id: string): ConversationSummary | undefined {
    return this.state.conversations.find((c) => c.id === id);
  }

  private patchEntry(id: string, patch: Partial<ConversationSummary>): void {
    this.set({
      conversations: this.state.conversations.map((c) => (c.id === id ? { ...c, ...patch } : c)),
    });
  }

  /** Loads the list from the box; true when it loaded. */
  async refreshList(): Promise<boolean> {
    const result = await this.deps.api.list();
    if (!result.ok) {
      this.deps.log("list", result.failure);
      return false;
    }
    const fromBox = result.value
      .map(conversationFromBox)
      .filter((c): c is ConversationSummary => c !== null)
      .map((c) => ({ ...c, messages: this.entry(c.id)?.messages ?? [] }));
    const onBox = new Set(fromBox.map((c) => c.id));
    // Conversations kept only here, and ones created since the list was asked for, stay listed.
    const kept = this.state.conversations.filter(
      (c) => !onBox.has(c.id) && (!isUuid(c.id) || this.created.has(c.id)),
    );
    const patch: Partial<ConversationState> = {
      conversations: newestFirst([...kept, ...fromBox]),
      synced: true,
    };
    const open = this.state.currentId;
    if (fromBox.length > 0 && isUuid(open) && !onBox.has(open) && !this.created.has(open)) {
      patch.currentId = this.deps.newLocalId();
      this.deps.removeActiveId();
    }
    this.set(patch);
    return true;
  }

  /** Queues a save of the open conversation as it is now; resolves when this save has run. */
  save(messages: readonly ChatMessage[]): Promise<void> {
    const id = this.state.currentId;
    const list = [...messages];
    return this.queue.run(() => this.saveNow(id, list));
  }

  private async saveNow(id: string, messages: ChatMessage[]): Promise<void> {
    const storable = storableMessages(messages);
    if (!storable.some((m) => m.role === "user")) return;
    const synced = this.state.synced;
    let target = id;
    let promoted = false;
    let posted = 0;
    let title: string | null = null;
    if (synced && !isUuid(id)) {
      let uuid = this.promotions.get(id);
      if (!uuid) {
        title = titleFromMessages(storable);
        const created = await this.deps.api.create(title);
        if (created.ok) {
          uuid = created.value;
          promoted = true;
          this.promotions.set(id, uuid);
          this.created.add(uuid);
          this.savedCounts.set(uuid, this.savedCounts.get(id) ?? 0);
          this.savedCounts.delete(id);
        } else this.deps.log("create", created.failure);
      }
      if (uuid) {
        target = uuid;
        if (this.state.currentId === id) {
          this.deps.writeActiveId(uuid);
          this.set({ currentId: uuid });
        }
      }
    }
    if (synced && isUuid(target)) {
      // The count moves with each message the box took, so after a failure the next save posts
      // exactly the ones still missing.
      for (let i = this.savedCounts.get(target) ?? 0; i < storable.length; i += 1) {
        const message = storable[i];
        const content = withFileMarkers(
          message.content,
          message.createdFiles,
          message.attachedFiles,
        );
        const result = await this.deps.api.postMessage(target, message.role, content);
        if (!result.ok) {
          this.deps.log("message", result.failure);
          break;
        }
        this.savedCounts.set(target, i + 1);
        posted += 1;
      }
      if (promoted) {
        const named = await this.deps.api.generateTitle(target);
        if (named.ok && named.value) title = named.value;
        else if (!named.ok) this.deps.log("title", named.failure);
      }
    }
    if (synced && !promoted && posted === 0) return;
    this.keepLocally(id, target, messages, title);
  }

  private keepLocally(
    id: string,
    target: string,
    messages: ChatMessage[],
    title: string | null,
  ): void {
    const existing = this.entry(target) ?? this.entry(id);
    const others = this.state.conversations.filter((c) => c.id !== target && c.id !== id);
    const entry: ConversationSummary = existing
      ? { ...existing, id: target, messages, savedAt: this.deps.now() }
      : {
          id: target,
          title: titleFromMessages(messages),
          messages,
          savedAt: this.deps.now(),
          kind: "normal",
        };
    if (title !== null) entry.title = title;
    this.set({ conversations: newestFirst([entry, ...others]) });
  }

  /** The messages of a conversation: from the box when it is there, else the local copy. */
  async loadMessages(id: string): Promise<ChatMessage[]> {
    const local = () => this.entry(id)?.messages ?? [];
    if (!isUuid(id) || !this.state.synced) return local();
    this.rehydrating += 1;
    this.set({ isRehydrating: true });
    try {
      const result = await this.deps.api.messages(id);
      if (!result.ok) {
        this.deps.log("messages", result.failure);
        return local();
      }
      const messages = messagesFromBox(result.value);
      this.savedCounts.set(id, messages.length);
      this.knownIds.set(id, new Set(messages.map((m) => m.id)));
      return messages;
    } finally {
      this.rehydrating -= 1;
      if (this.rehydrating === 0) this.set({ isRehydrating: false });
    }
  }

  /**
   * The page before the oldest shown message, or null when there is none to ask for, one is
   * already on its way, it failed, or the open conversation changed meanwhile.
   */
  async loadOlderMessages(id: string, oldestId: string): Promise<OlderPage | null> {
    if (!isUuid(id) || !this.state.synced || !isBoxMessageId(oldestId) || this.loadingOlder) {
      return null;
    }
    const open = this.state.currentId;
    this.loadingOlder = true;
    let result;
    try {
      result = await this.deps.api.messages(id, oldestId);
    } finally {
      this.loadingOlder = false;
    }
    if (!result.ok) {
      this.deps.log("older messages", result.failure);
      return null;
    }
    if (this.state.currentId !== open) return null;
    const known = this.knownIds.get(id) ?? new Set<string>();
    this.knownIds.set(id, known);
    const added = messagesFromBox(result.value).filter((m) => {
      if (known.has(m.id)) return false;
      known.add(m.id);
      return true;
    });
    this.savedCounts.set(id, (this.savedCounts.get(id) ?? 0) + added.length);
    return { messages: added, hasMore: result.value.length >= PAGE_SIZE };
  }

  /** Asks the box to title a conversation and shows the title; null when it gave none. */
  async generateTitle(id: string): Promise<string | null> {
    const result = await this.deps.api.generateTitle(id);
    if (!result.ok) {
      this.deps.log("title", result.failure);
      return null;
    }
    if (result.value) this.patchEntry(id, { title: result.value });
    return result.value;
  }

  /** Renames at once; a refusal from the box puts the old title back. */
  async updateTitle(id: string, title: string): Promise<boolean> {
    const before = this.entry(id)?.title;
    this.patchEntry(id, { title });
    if (!this.state.synced || !isUuid(id)) return true;
    const result = await this.deps.api.rename(id, title);
    if (result.ok) return true;
    this.deps.log("rename", result.failure);
    if (before !== undefined && this.entry(id)?.title === title)
      this.patchEntry(id, { title: before });
    return false;
  }

  /** Removes a conversation; the briefing is never removed, and a refusal keeps it listed. */
  async deleteConversation(id: string): Promise<boolean> {
    if (this.entry(id)?.kind === "briefing") return false;
    if (this.state.synced && isUuid(id)) {
      const result = await this.deps.api.remove(id);
      if (!result.ok) {
        this.deps.log("delete", result.failure);
        return false;
      }
    }
    this.savedCounts.delete(id);
    this.knownIds.delete(id);
    this.set({ conversations: this.state.conversations.filter((c) => c.id !== id) });
    return true;
  }

  selectConversation(summary: Pick<ConversationSummary, "id">): void {
    this.deps.writeActiveId(summary.id);
    this.set({ currentId: summary.id });
  }

  /** Opens a new local conversation and gives its id. */
  startNewConversation(): string {
    const id = this.deps.newLocalId();
    this.deps.writeActiveId(id);
    this.set({ currentId: id });
    return id;
  }

  /** Settles once every save queued so far has run. */
  settled(): Promise<void> {
    return this.queue.idle();
  }
}
