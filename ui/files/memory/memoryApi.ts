// The memory pages' calls, all through the box exchange. The v3 page goes through `v3Request`,
// whose error carries the status; its file upload is a form and fails with the same error. The
// classic page reads the exchange's reply with its own refusal text, through `classicCall`.
import { boxExchange, type Answered, type BoxFailure } from "../../shell/client";
import { classicFailureText } from "../../shell/kit";
import { v3FailureText, v3Request, V3RequestError } from "../../shell/v3kit";
import { readChunks, readHits, type DocumentChunk, type RagHit } from "./documents";
import { readMemories, readMemory, type MemoryFact } from "./rules";

const memoryPath = (id: string) => `memories/${encodeURIComponent(id)}`;
const chunkPath = (id: string) => `rag/documents/${encodeURIComponent(id)}`;
export const documentsPage = (limit: number, offset?: number) =>
  `rag/documents?${new URLSearchParams(
    offset === undefined
      ? { limit: String(limit) }
      : { limit: String(limit), offset: String(offset) },
  )}`;

export interface CreateAnswer {
  duplicate: boolean;
  memory: MemoryFact | null;
}

const readCreate = (answer: unknown): CreateAnswer => {
  const raw = answer && typeof answer === "object" ? (answer as Record<string, unknown>) : {};
  return { duplicate: raw.status === "duplicate", memory: readMemory(raw.memory) };
};

export interface NewMemory {
  fact: string;
  category: string;
  importance: string;
  source: string;
  origin?: unknown;
}

export interface TtlAnswer {
  expires_at: string | null;
  ttl_source?: string;
}

const readTtl = (answer: unknown): TtlAnswer => {
  const raw = answer && typeof answer === "object" ? (answer as Record<string, unknown>) : {};
  return {
    expires_at: typeof raw.expires_at === "string" ? raw.expires_at : null,
    ...(typeof raw.ttl_source === "string" ? { ttl_source: raw.ttl_source } : {}),
  };
};

const chunksAdded = (answer: unknown) => {
  const n =
    answer && typeof answer === "object" ? (answer as { chunks_added?: unknown }).chunks_added : 0;
  return typeof n === "number" ? n : 0;
};

export const v3Memory = {
  list: async () => readMemories(await v3Request("memories/")),
  create: async (body: NewMemory) => readCreate(await v3Request("memories/", { body })),
  edit: (id: string, fact: string) =>
    v3Request(memoryPath(id), { metodo: "PATCH", body: { fact } }),
  ttl: async (id: string, days: number | null) =>
    readTtl(
      await v3Request(`${memoryPath(id)}/ttl`, { metodo: "PATCH", body: { ttl_days: days } }),
    ),
  remove: (id: string) => v3Request(memoryPath(id), { metodo: "DELETE" }),
  documents: async (offset: number, limit: number): Promise<DocumentChunk[]> =>
    readChunks(await v3Request(documentsPage(limit, offset))),
  removeChunk: (id: string) => v3Request(chunkPath(id), { metodo: "DELETE" }),
  ingestText: async (text: string, title: string) =>
    chunksAdded(await v3Request("rag/ingest/text", { body: { text, source: title, title } })),
  ingestFile: async (file: File) => {
    const form = new FormData();
    form.append("file", file, file.name);
    form.append("source", file.name);
    return chunksAdded(await sendForm("rag/ingest/file", form));
  },
  query: async (query: string): Promise<RagHit[]> =>
    readHits(await v3Request("rag/query", { body: { query, n_results: 5 } })),
  rules: async () => {
    const answer = await v3Request("settings/instructions");
    const rules =
      answer && typeof answer === "object" ? (answer as { rules?: unknown }).rules : null;
    return Array.isArray(rules) ? rules.filter((r): r is string => typeof r === "string") : [];
  },
  saveRules: (rules: string[]) =>
    v3Request("settings/instructions", { metodo: "PUT", body: { rules } }),
};

/** A form posted through the box exchange, failing as `v3Request` does. */
async function sendForm(path: string, form: FormData): Promise<unknown> {
  const reply = await boxExchange(path, { form });
  if (!reply.ok) throw new V3RequestError(v3FailureText(reply), reply.status);
  return reply.value;
}

/** A classic call's outcome: the parsed answer, or the box's detail or "Error <status>". */
export type ClassicResult = Answered | (BoxFailure & { error: string });

const classicRefusal = (body: unknown, status: number) => {
  const detail = body && typeof body === "object" ? (body as { detail?: unknown }).detail : null;
  return typeof detail === "string" && detail ? detail : `Error ${status}`;
};

export async function classicCall(
  path: string,
  init: { method?: string; body?: unknown; form?: FormData } = {},
): Promise<ClassicResult> {
  const reply = await boxExchange(path, init);
  return reply.ok ? reply : { ...reply, error: classicFailureText(reply, classicRefusal) };
}

export const classicPaths = { memoryPath, chunkPath, chunksAdded };
