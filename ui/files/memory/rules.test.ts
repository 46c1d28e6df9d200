// The memory pages' own rules: the category guess, the expiry texts and the restored expiry, the
// origin line, the grouping of documents, paging and batches, closeness and the marked words.
import { render } from "@testing-library/react";
import { createElement } from "react";
import { describe, expect, it } from "vitest";
import {
  classicDocuments,
  closeness,
  inBatches,
  markedText,
  readAllChunks,
  typeTag,
  v3Documents,
  type DocumentChunk,
} from "./documents";
import {
  classicExpiryBadge,
  extendedTtl,
  guessCategory,
  originText,
  readMemories,
  restoredTtl,
  ttlDaysInput,
  v3ExpiryText,
} from "./rules";

const NOW = Date.parse("2026-05-10T12:00:00Z");
const at = (ms: number) => new Date(NOW + ms).toISOString();
const H = 3_600_000;
const D = 24 * H;

describe("category guess", () => {
  it.each([
    ["mi perro se llama Chispa", "relationships"],
    ["me encanta el café", "preferences"],
    ["me encanta mi trabajo", "work"],
    ["mi tía vive lejos", "relationships"],
    ["soy alérgico a la penicilina", "health"],
    ["el cielo es azul", "general"],
  ])("%s → %s", (fact, category) => expect(guessCategory(fact)).toBe(category));
});

describe("expiry", () => {
  it.each([
    [30 * 60_000, "Expira pronto", "Olvido en 1 día"],
    [5 * H, "Expira en 5h", "Olvido en 1 día"],
    // A moment after the change that set them: the figure the user chose, not one less.
    [5 * H - 1_000, "Expira en 5h", "Olvido en 1 día"],
    [2 * H, "Expira en 2h", "Olvido en 1 día"],
    [3 * D, "Temporal · 3d", "Olvido en 3 días"],
    [7 * D - 1_000, "Temporal · 7d", "Olvido en 7 días"],
    [D, "Temporal · 1d", "Olvido en 1 día"],
    [0, "Expirado", "Olvido en 1 día"],
    [-H, "Expirado", "Olvido en 1 día"],
  ])("%d ms left", (left, classic, v3) => {
    const memory = { expires_at: at(left), ttl_source: "user" };
    expect(classicExpiryBadge(memory, NOW)).toEqual({
      text: classic,
      title: "TTL definido por ti",
    });
    expect(v3ExpiryText(memory, NOW)).toBe(v3);
  });

  it("shows no badge for a permanent memory or an unreadable time", () => {
    expect(classicExpiryBadge({ expires_at: null }, NOW)).toBeNull();
    expect(classicExpiryBadge({ expires_at: "pronto" }, NOW)).toBeNull();
    expect(v3ExpiryText({ expires_at: null }, NOW)).toBe("Para siempre");
  });

  it("caps the extension and the restored time at 365 days", () => {
    expect(extendedTtl(360)).toBe(365);
    expect(extendedTtl(3)).toBe(10);
    expect(restoredTtl({ expires_at: at(10 * D - H) }, NOW)).toBe(10);
    expect(restoredTtl({ expires_at: at(500 * D) }, NOW)).toBe(365);
    expect(restoredTtl({ expires_at: null }, NOW)).toBeNull();
  });

  it.each([
    ["7", 7],
    ["365", 365],
    ["0", null],
    ["366", null],
    ["2.5", null],
    ["abc", null],
  ])("days field %s", (value, days) => expect(ttlDaysInput(value)).toBe(days));
});

describe("reading memories", () => {
  it("takes either shape and counts unknown values as general and normal", () => {
    const raw = [{ id: 1, fact: "x", category: "weird", importance: "huge", source: "chat" }];
    for (const answer of [raw, { memories: raw }]) {
      expect(readMemories(answer)).toMatchObject([
        { id: "1", category: "general", importance: "normal" },
      ]);
    }
  });
});

describe("origin line", () => {
  it.each([
    [
      { kind: "conversation", channel: "voice", conversation_title: "Cena" },
      "chat",
      "Por voz, en «Cena»",
    ],
    [{ kind: "conversation", conversation_title: "Cena" }, "chat", "De la plática «Cena»"],
    [
      { kind: "conversation", is_briefing: true, channel: "telegram" },
      "chat",
      "De Telegram, en «Tu día»",
    ],
    [
      { kind: "conversation", conversation_deleted: true },
      "chat",
      "Del chat · la plática ya no está",
    ],
    [{ kind: "agent", agent_name: "Cobros" }, "api", "Del agente «Cobros»"],
    [{ kind: "consolidation", merged_count: 3 }, "nce", "Junté 3 recuerdos parecidos"],
    [{ kind: "otro" }, "nce", "Lo aprendí de tu día"],
    [undefined, "manual", "Me lo dijiste tú"],
    [undefined, "fax", "De fax"],
    [undefined, "", "No sé de dónde"],
  ])("%o from %s", (origin, source, line) => expect(originText({ origin, source })).toBe(line));
});

const chunk = (id: number, meta: DocumentChunk["metadata"], text = "t"): DocumentChunk => ({
  id: String(id),
  text,
  metadata: meta,
});

describe("documents", () => {
  it("groups the classic base by source, largest first, and the v3 one by title, newest first", () => {
    const chunks = [
      chunk(1, { source: "a.md", title: "A", ingested_at: "2026-01-02T00:00:00Z" }),
      chunk(2, { filename: "b.pdf", title: "B.pdf", ingested_at: "2026-03-01T00:00:00Z" }),
      chunk(3, { filename: "b.pdf", title: "B.pdf" }),
      chunk(4, {}),
    ];
    expect(classicDocuments(chunks).map((g) => [g.name, g.chunks.length])).toEqual([
      ["b.pdf", 2],
      ["a.md", 1],
      ["desconocido", 1],
    ]);
    expect(v3Documents(chunks).map((g) => [g.name, g.tag])).toEqual([
      ["B.pdf", "PDF"],
      ["A", "TXT"],
      ["Sin título", "TXT"],
    ]);
    expect(typeTag({ name: "notas", chunks: [chunk(5, { doc_type: "markdown" })] })).toBe("MARK");
  });

  it.each([
    [1200, [0, 500, 1000], 1200],
    [1000, [0, 500, 1000], 1000],
    [6000, [0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500], 5000],
  ])("a base of %d chunks is read at offsets %o", async (total, offsets, kept) => {
    const asked: number[] = [];
    const all = await readAllChunks(async (offset, limit) => {
      asked.push(offset);
      const n = Math.max(0, Math.min(limit, total - offset));
      return Array.from({ length: n }, (_, i) => chunk(offset + i, {}));
    });
    expect(asked).toEqual(offsets);
    expect(all).toHaveLength(kept);
  });

  it("never has more than eight deletions in flight and counts the failures", async () => {
    let running = 0;
    let most = 0;
    const failed = await inBatches(
      Array.from({ length: 30 }, (_, i) => i),
      8,
      async (i) => {
        running += 1;
        most = Math.max(most, running);
        await new Promise((r) => setTimeout(r, 1));
        running -= 1;
        if (i % 10 === 0) throw new Error("no");
      },
    );
    expect(most).toBe(8);
    expect(failed).toBe(3);
  });
});

describe("hits", () => {
  it.each([
    [0, 100],
    [0.5, 75],
    [2, 0],
    [2.5, 0],
    [Number.NaN, 0],
  ])("distance %d is %d %% close", (distance, pct) => expect(closeness(distance)).toBe(pct));

  const marks = (text: string, query: string) => {
    const { container } = render(createElement("p", null, markedText(text, query)));
    return { marked: [...container.querySelectorAll("mark")].map((m) => m.textContent), container };
  };

  it.each([
    ["La canción del verano", "¿Qué cancion?", ["canción"]],
    ["Pago de la Renta, renta mensual", "renta del mes", ["Renta", "renta"]],
    ["(hola) mundo", "(hola", ["(hola"]],
    ["código c++ [x]", "c++ [x]", []],
    ["emoji 😀 fiesta", "fiesta", ["fiesta"]],
  ])("%s marked for %s", (text, query, expected) => {
    const { marked, container } = marks(text, query);
    expect(marked).toEqual(expected);
    expect(container.textContent).toBe(text);
  });

  it("keeps markup in a chunk as text", () => {
    const { container } = marks('<img src=x onerror="alert(1)"> error aquí', "error");
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toContain("<img src=x");
  });
});
