// The cloud's governance calls, shared by both designs' screens: the quarantine inbox, the
// quota's usage, the destinations and the audit log. Each call ends in the box exchange's reply;
// each design words a failure its own way (`cloudFailureText` for the classic panels).
import { apiFetch, apiUrl, boxExchange, readReply, type BoxFailure } from "../../shell/client";
import { listOf } from "../memory/rules";
import { readAuditEntry, type AuditEntry } from "./rules";

/** The classic panels' refusal text: "HTTP <status>: " and the answer's first 200 characters. */
export function cloudFailureText(failure: BoxFailure, otherwise: string): string {
  return failure.kind === "refused"
    ? `HTTP ${failure.status}: ${failure.raw.slice(0, 200)}`
    : otherwise;
}

export interface Destination {
  id: string;
  kind: string;
  label: string;
  value_preview: string;
  is_active: boolean;
  max_files_per_day?: number;
  last_used_at?: string;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function readDestinations(answer: unknown): Destination[] {
  return listOf(answer, "destinations").flatMap((value) => {
    if (!value || typeof value !== "object") return [];
    const raw = value as Record<string, unknown>;
    const id = typeof raw.id === "number" ? String(raw.id) : str(raw.id);
    if (!id) return [];
    return [
      {
        id,
        kind: str(raw.kind),
        label: str(raw.label),
        value_preview: str(raw.value_preview),
        is_active: raw.is_active === true,
        ...(typeof raw.max_files_per_day === "number"
          ? { max_files_per_day: raw.max_files_per_day }
          : {}),
        ...(typeof raw.last_used_at === "string" ? { last_used_at: raw.last_used_at } : {}),
      },
    ];
  });
}

export interface InboxItem {
  rel_path: string;
  name: string;
  size_bytes: number;
  mtime: string;
  is_image: boolean;
  suggested_subfolder: string;
}

export function readInbox(answer: unknown): InboxItem[] {
  return listOf(answer, "items").flatMap((value) => {
    if (!value || typeof value !== "object") return [];
    const raw = value as Record<string, unknown>;
    if (typeof raw.rel_path !== "string") return [];
    return [
      {
        rel_path: raw.rel_path,
        name: str(raw.name) || raw.rel_path.split("/").pop() || raw.rel_path,
        size_bytes: typeof raw.size_bytes === "number" ? raw.size_bytes : 0,
        mtime: str(raw.mtime),
        is_image: raw.is_image === true,
        suggested_subfolder: str(raw.suggested_subfolder) || "misc",
      },
    ];
  });
}

export const destinationPath = (id: string) => `cloud/destinations/${encodeURIComponent(id)}`;
export const previewPath = (relPath: string) =>
  `cloud/inbox/preview?${new URLSearchParams({ rel_path: relPath })}`;

/** The preview's blob, typed by the file's extension and never by the answer. */
export async function inboxPreview(item: InboxItem): Promise<string | null> {
  const ext = item.name.split(".").pop()?.toLowerCase() ?? "";
  const types: Record<string, string> = {
    png: "image/png",
    jpg: "image/jpeg",
    jpeg: "image/jpeg",
    gif: "image/gif",
    webp: "image/webp",
  };
  const type = types[ext];
  if (!type) return null;
  try {
    const response = await apiFetch(apiUrl(previewPath(item.rel_path)));
    if (!response.ok) return null;
    const bytes = await response.arrayBuffer();
    return URL.createObjectURL(new Blob([bytes], { type }));
  } catch {
    return null;
  }
}

export interface Usage {
  used: number;
  quota: number;
  free: number;
  percent: number;
  useCase: string;
  breakdown: [string, number][];
}

export function readUsage(value: unknown): Usage {
  const raw = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  const breakdown =
    raw.breakdown && typeof raw.breakdown === "object"
      ? Object.entries(raw.breakdown as Record<string, unknown>).map(([k, v]): [string, number] => [
          k,
          num(v),
        ])
      : [];
  return {
    used: num(raw.used_bytes),
    quota: num(raw.quota_bytes),
    free: num(raw.free_bytes),
    percent: num(raw.percent_used),
    useCase: typeof raw.use_case === "string" ? raw.use_case : "",
    breakdown,
  };
}

export interface AuditStats {
  total: number;
  by_action: { action: string; count: number }[];
}

const readStats = (value: unknown): AuditStats => {
  const raw = (value ?? {}) as { total?: unknown; by_action?: unknown };
  return {
    total: typeof raw.total === "number" ? raw.total : 0,
    by_action: Array.isArray(raw.by_action)
      ? (raw.by_action as { action: string; count: number }[])
      : [],
  };
};

const readAudit = (value: unknown): AuditEntry[] =>
  (Array.isArray(value) ? value : ((value as { entries?: unknown[] } | null)?.entries ?? []))
    .map(readAuditEntry)
    .filter((e): e is AuditEntry => e !== null);

/** The chat id of the Telegram account already linked, to offer as a destination. */
const readLinkedChat = (value: unknown): string | null => {
  const chat = (value as { telegram_chat?: unknown } | null)?.telegram_chat;
  return typeof chat === "string" || typeof chat === "number" ? String(chat) : null;
};

const readDeleted = (value: unknown): number => {
  const deleted = (value as { deleted?: unknown } | null)?.deleted;
  return typeof deleted === "number" ? deleted : 0;
};

export interface NewDestination {
  kind: string;
  label: string;
  value: string;
  max_files_per_day?: number;
}

/** Where an approved file goes: a path the classic panel lets the user type, or the suggestion. */
export type InboxTarget = { target_path: string } | { target_subfolder: string };

export const cloudApi = {
  inbox: async () => readReply(await boxExchange("cloud/inbox"), readInbox),
  approve: (relPath: string, target: InboxTarget) =>
    boxExchange("cloud/inbox/approve", { body: { rel_path: relPath, ...target } }),
  discard: (relPath: string) => boxExchange("cloud/inbox/delete", { body: { rel_path: relPath } }),
  usage: async () => readReply(await boxExchange("cloud/usage"), readUsage),
  destinations: async () => readReply(await boxExchange("cloud/destinations"), readDestinations),
  setActive: (id: string, active: boolean) =>
    boxExchange(destinationPath(id), { method: "PATCH", body: { is_active: active } }),
  removeDestination: (id: string) => boxExchange(destinationPath(id), { method: "DELETE" }),
  linkedChat: async () =>
    readReply(await boxExchange("cloud/destinations/suggest"), readLinkedChat),
  addDestination: (destination: NewDestination) =>
    boxExchange("cloud/destinations", { body: destination }),
  audit: async (query: string) => readReply(await boxExchange(`cloud/audit?${query}`), readAudit),
  verify: () => boxExchange("cloud/audit/verify"),
  auditStats: async () => readReply(await boxExchange("cloud/audit/stats"), readStats),
  purgeOrphaned: async () =>
    readReply(await boxExchange("cloud/audit/purge_orphaned", { method: "POST" }), readDeleted),
};
