// The assistant's knowledge on the fake box, per profile: memories with the duplicate check and
// expiries, a document base read in pages with distances for questions, and the standing
// instructions in both shapes the screens use. `memoryControls` lets a test switch the
// instructions off (404, a box that does not know them yet) or seed a larger document base.
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import { multipartParts } from "./voice";

export interface FakeMemory {
  id: string;
  fact: string;
  category: string;
  importance: string;
  source: string;
  origin?: Record<string, unknown>;
  created_at: string;
  expires_at: string | null;
  ttl_source?: string;
}

export interface FakeChunk {
  id: string;
  text: string;
  metadata: Record<string, unknown>;
}

interface Knowledge {
  memories: FakeMemory[];
  chunks: FakeChunk[];
  instructions: string;
  rules: string[];
}

export interface MemoryControls {
  of(profileId: string): Knowledge;
  /** The instructions' routes answer 404 while this is on. */
  instructionsMissing: boolean;
  /** Adds a document of `count` chunks to a profile's base. */
  seedDocument(profileId: string, title: string, count: number): void;
}

const controls = new WeakMap<FakeBox, MemoryControls>();

export function memoryControls(box: FakeBox): MemoryControls {
  const found = controls.get(box);
  if (!found) throw new Error("the memory routes are not installed on this box");
  return found;
}

const DAY = 86_400_000;
const bodyOf = (ctx: RequestContext): Record<string, unknown> =>
  ctx.body && typeof ctx.body === "object" ? (ctx.body as Record<string, unknown>) : {};
const str = (v: unknown, fallback = "") => (typeof v === "string" ? v : fallback);

function demoKnowledge(now: number): Knowledge {
  const iso = (ms: number) => new Date(now + ms).toISOString();
  return {
    memories: [
      {
        id: "m-1",
        fact: "Vivo en Guadalajara",
        category: "identity",
        importance: "high",
        source: "chat",
        origin: { kind: "conversation", channel: "voice", conversation_title: "Mudanza" },
        created_at: iso(-3 * DAY),
        expires_at: null,
      },
      {
        id: "m-2",
        fact: "Me encanta el café de olla",
        category: "preferences",
        importance: "normal",
        source: "manual",
        created_at: iso(-2 * 3_600_000),
        expires_at: null,
      },
      {
        id: "m-3",
        fact: "Esta semana tengo junta con el cliente de Monterrey",
        category: "work",
        importance: "normal",
        source: "telegram",
        created_at: iso(-DAY),
        expires_at: iso(5 * DAY),
        ttl_source: "llm_inferred",
      },
    ],
    chunks: [
      {
        id: "c-1",
        text: "El contrato de arrendamiento vence en marzo y se renueva por un año.",
        metadata: {
          source: "contrato.pdf",
          filename: "contrato.pdf",
          title: "contrato.pdf",
          doc_type: "pdf",
          ingested_at: iso(-5 * DAY),
          chunk_index: 0,
        },
      },
      {
        id: "c-2",
        text: "La renta mensual es de 12,000 pesos y se paga los días cinco.",
        metadata: {
          source: "contrato.pdf",
          filename: "contrato.pdf",
          title: "contrato.pdf",
          doc_type: "pdf",
          ingested_at: iso(-5 * DAY),
          chunk_index: 1,
        },
      },
    ],
    instructions: "",
    rules: ["Háblame de tú"],
  };
}

// A made-up distance: fewer shared words, farther away, from 0 to 2.
function distanceOf(query: string, text: string): number {
  const words = query
    .toLowerCase()
    .split(/\W+/u)
    .filter((w) => w.length > 3);
  if (words.length === 0) return 1.5;
  const lower = text.toLowerCase();
  const shared = words.filter((w) => lower.includes(w)).length;
  return Math.round((2 - (2 * shared) / words.length) * 1000) / 1000;
}

const READABLE = /\.(pdf|docx|txt|md)$/i;

export function installMemoryRoutes(box: FakeBox): void {
  const byProfile = new Map<string, Knowledge>();
  let nextId = 100;
  const of = (profileId: string) => {
    let found = byProfile.get(profileId);
    if (!found) {
      found = demoKnowledge(box.clock.now());
      byProfile.set(profileId, found);
    }
    return found;
  };
  const now = () => new Date(box.clock.now()).toISOString();

  const addChunks = (k: Knowledge, text: string, title: string, source: string, type: string) => {
    const pieces = text.match(/[\s\S]{1,400}/g) ?? [];
    pieces.forEach((piece, index) =>
      k.chunks.push({
        id: `c-${nextId++}`,
        text: piece,
        metadata: {
          source,
          title,
          filename: source,
          doc_type: type,
          ingested_at: now(),
          chunk_index: index,
        },
      }),
    );
    return pieces.length;
  };

  const mine: MemoryControls = {
    of,
    instructionsMissing: false,
    seedDocument(profileId, title, count) {
      const k = of(profileId);
      for (let i = 0; i < count; i += 1) {
        k.chunks.push({
          id: `c-${nextId++}`,
          text: `${title} parte ${i + 1}`,
          metadata: {
            source: title,
            title,
            filename: title,
            doc_type: "txt",
            ingested_at: now(),
            chunk_index: i,
          },
        });
      }
    },
  };
  controls.set(box, mine);

  type Handler = (ctx: RequestContext, k: Knowledge) => Answer | Promise<Answer>;
  const route = (method: string, path: string, handler: Handler) =>
    box.route(method, path, (ctx) => {
      const claims = requireUser(ctx);
      if (isAnswer(claims)) return claims;
      return handler(ctx, of(claims.sub));
    });

  const active = (k: Knowledge) =>
    k.memories.filter((m) => !m.expires_at || Date.parse(m.expires_at) > box.clock.now());

  route("GET", "memories/", (_ctx, k) => ({ body: active(k) }));

  route("POST", "memories/", (ctx, k) => {
    const body = bodyOf(ctx);
    const fact = str(body.fact).trim();
    if (!fact) return { status: 422, body: detail.text("El recuerdo no puede estar vacío") };
    const same = active(k).find((m) => m.fact.toLowerCase() === fact.toLowerCase());
    if (same) return { body: { status: "duplicate", memory: same } };
    const memory: FakeMemory = {
      id: `m-${nextId++}`,
      fact,
      category: str(body.category, "general"),
      importance: str(body.importance, "normal"),
      source: str(body.source, "chat"),
      ...(body.origin && typeof body.origin === "object"
        ? { origin: body.origin as Record<string, unknown> }
        : {}),
      created_at: now(),
      expires_at: null,
    };
    k.memories.unshift(memory);
    return { body: { status: "success", memory } };
  });

  const found = (ctx: RequestContext, k: Knowledge): FakeMemory | Answer =>
    k.memories.find((m) => m.id === ctx.params.id) ?? {
      status: 404,
      body: detail.text("Recuerdo no encontrado"),
    };
  const isMemory = (v: FakeMemory | Answer): v is FakeMemory => "fact" in v;

  route("PATCH", "memories/:id", (ctx, k) => {
    const memory = found(ctx, k);
    if (!isMemory(memory)) return memory;
    const body = bodyOf(ctx);
    for (const key of ["fact", "category", "importance"] as const) {
      if (typeof body[key] === "string") memory[key] = body[key];
    }
    return { body: { status: "success", memory } };
  });

  route("PATCH", "memories/:id/ttl", (ctx, k) => {
    const memory = found(ctx, k);
    if (!isMemory(memory)) return memory;
    const days = bodyOf(ctx).ttl_days;
    if (days === null) memory.expires_at = null;
    else if (typeof days === "number" && Number.isInteger(days) && days >= 1 && days <= 365) {
      memory.expires_at = new Date(box.clock.now() + days * DAY).toISOString();
    } else return { status: 422, body: detail.text("ttl_days debe ir de 1 a 365") };
    memory.ttl_source = "user";
    return { body: { status: "success", expires_at: memory.expires_at, ttl_source: "user" } };
  });

  route("DELETE", "memories/:id", (ctx, k) => {
    const memory = found(ctx, k);
    if (!isMemory(memory)) return memory;
    k.memories.splice(k.memories.indexOf(memory), 1);
    return { body: { status: "deleted" } };
  });

  route("GET", "rag/documents", (ctx, k) => {
    const limit = Number(ctx.query.get("limit") ?? "100");
    const offset = Number(ctx.query.get("offset") ?? "0");
    return { body: { documents: k.chunks.slice(offset, offset + limit), total: k.chunks.length } };
  });

  route("DELETE", "rag/documents/:id", (ctx, k) => {
    const at = k.chunks.findIndex((c) => c.id === ctx.params.id);
    if (at < 0) return { status: 404, body: detail.text("Fragmento no encontrado") };
    k.chunks.splice(at, 1);
    return { body: { status: "deleted" } };
  });

  route("POST", "rag/ingest/text", (ctx, k) => {
    const body = bodyOf(ctx);
    const text = str(body.text).trim();
    if (!text) return { status: 422, body: detail.text("El texto está vacío") };
    const source = str(body.source, "manual");
    return { body: { chunks_added: addChunks(k, text, str(body.title, source), source, "txt") } };
  });

  route("POST", "rag/ingest/file", (ctx, k) => {
    const file = multipartParts(ctx)?.find((p) => p.name === "file" && p.fileName !== null);
    if (!file?.fileName) return { status: 422, body: detail.list("Falta el archivo") };
    const name = file.fileName;
    if (!READABLE.test(name)) return { status: 415, body: detail.text("Tipo no soportado") };
    const content = file.data.toString("utf8");
    // A file whose text says so stands for a PDF the box cannot read.
    if (content.includes("%UNREADABLE%") || content.trim() === "") {
      return { status: 422, body: detail.text(`No se pudo extraer texto de ${name}`) };
    }
    const type = name.split(".").pop()?.toLowerCase() ?? "txt";
    return { body: { chunks_added: addChunks(k, content, name, name, type), filename: name } };
  });

  route("POST", "rag/query", (ctx, k) => {
    const body = bodyOf(ctx);
    const query = str(body.query);
    const n = typeof body.n_results === "number" ? body.n_results : 5;
    const results = k.chunks
      .map((c) => ({
        id: c.id,
        document: c.text,
        metadata: c.metadata,
        distance: distanceOf(query, c.text),
      }))
      .sort((a, b) => a.distance - b.distance)
      .slice(0, n)
      .map((hit) => ({ ...hit, passes_threshold: hit.distance < 1.2 }));
    return { body: { results } };
  });

  const missing = (): Answer => ({ status: 404, body: detail.text("Not Found") });

  route("GET", "settings/instructions", (_ctx, k) =>
    mine.instructionsMissing
      ? missing()
      : { body: { instructions: k.instructions, rules: k.rules } },
  );

  route("PUT", "settings/instructions", (ctx, k) => {
    if (mine.instructionsMissing) return missing();
    const body = bodyOf(ctx);
    if (Array.isArray(body.rules)) {
      k.rules = body.rules.filter((r): r is string => typeof r === "string");
      k.instructions = k.rules.join("\n");
    } else if (typeof body.instructions === "string") {
      k.instructions = body.instructions;
      k.rules = body.instructions.split("\n").filter((r) => r.trim() !== "");
    } else return { status: 422, body: detail.list("Field required") };
    return { body: { status: "success", instructions: k.instructions, rules: k.rules } };
  });
}
