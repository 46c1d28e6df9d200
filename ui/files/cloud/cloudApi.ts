// The cloud governance calls the classic screens make through `apiFetch`; the v3 screens use
// `v3Request` directly. Refusals read "HTTP <status>: " and the answer's first 200 characters.
import { apiFetch, apiUrl } from "../../shell/client";
import { listOf } from "../memory/rules";

export type CloudResult =
  { ok: true; status: number; value: unknown } | { ok: false; status: number; error: string };

export async function cloudCall(
  path: string,
  init: { method?: string; body?: unknown } = {},
): Promise<CloudResult> {
  const request: RequestInit = {
    method: init.method ?? (init.body !== undefined ? "POST" : "GET"),
  };
  if (init.body !== undefined) {
    request.headers = { "Content-Type": "application/json" };
    request.body = JSON.stringify(init.body);
  }
  const response = await apiFetch(apiUrl(path), request);
  const text = await response.text().catch(() => "");
  if (!response.ok) {
    return {
      ok: false,
      status: response.status,
      error: `HTTP ${response.status}: ${text.slice(0, 200)}`,
    };
  }
  let value: unknown = null;
  try {
    value = text ? (JSON.parse(text) as unknown) : null;
  } catch {
    value = text;
  }
  return { ok: true, status: response.status, value };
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
