import { describe, expect, it } from "vitest";
import {
  classicDrop,
  dueBeforeTomorrow,
  dueChip,
  forToday,
  readItem,
  renumbered,
  shownTitle,
  taskOrder,
  type UserItem,
} from "./items";
import { linkFromText, linkTarget } from "./links";
import {
  isPostponed,
  readPostponed,
  v3SuggestionText,
  classicSuggestionText,
  type ItemSuggestion,
} from "./suggestions";

const item = (fields: Partial<UserItem> & { id: string }): UserItem => ({
  kind: "task",
  title: "t",
  body: "",
  due_at: null,
  completed_at: null,
  tags: [],
  children: [],
  children_count: 0,
  sort_index: 0,
  metadata: {},
  created_at: null,
  updated_at: null,
  ...fields,
});

describe("which saved values become links", () => {
  it.each([
    ["https://x", "https://x/"],
    ["x.com/a", "https://x.com/a"],
    ["www.x.com", "https://www.x.com/"],
    ["mailto:a@b", "mailto:a@b"],
    ["tel:+5215512345678", "tel:+5215512345678"],
    ["javascript:alert(1)", null],
    ["JaVaScRiPt:alert(1)", null],
    ["java\tscript:alert(1)", null],
    [" javascript:alert(1)", null],
    ["data:text/html,<script>alert(1)</script>", null],
    ["file:///etc/passwd", null],
    ["vbscript:msgbox", null],
    ["", null],
  ])("%j", (value, href) => {
    expect(linkTarget(value)?.href ?? null).toBe(href);
  });

  it.each([
    ["x.com/a", "https://x.com/a", "x.com"],
    ["www.ejemplo.mx/receta?id=3", "https://www.ejemplo.mx/receta?id=3", "ejemplo.mx"],
    ["http://www.x.com", "http://www.x.com", "x.com"],
  ])("the quick add saves %j as %j titled %j", (text, url, title) => {
    expect(linkFromText(text)).toEqual({ url, title });
  });
});

describe("what is due", () => {
  // Tuesday 3 March 2026, 22:00 local (04:00 UTC on the 4th).
  const now = new Date(2026, 2, 3, 22, 0);
  const at = (d: number, h: number, m = 0) => new Date(2026, 2, d, h, m).toISOString();

  it.each([
    ["due yesterday", { due_at: at(2, 9) }, true, true],
    ["due tonight at 23:30", { due_at: at(3, 23, 30) }, true, true],
    ["due tomorrow", { due_at: at(4, 9) }, false, true],
    ["due the day after", { due_at: at(5, 9) }, false, false],
    ["done, due today", { due_at: at(3, 9), completed_at: at(3, 10) }, false, true],
    ["done yesterday, due yesterday", { due_at: at(2, 9), completed_at: at(2, 10) }, false, false],
    ["a list's element", { kind: "list_item", due_at: at(3, 9) }, false, true],
    ["no due time", {}, false, false],
  ])("%s: classic Hoy %s, v3 Para hoy %s", (_name, fields, classic, v3) => {
    const it = item({ id: "1", ...fields });
    expect([dueBeforeTomorrow(it, now), forToday(it, now)]).toEqual([classic, v3]);
  });

  it.each([
    [at(3, 9), "Atrasada"],
    [at(3, 23, 59), "Hoy"],
    [at(4, 8), "Mañana"],
    [at(6, 8), "viernes"],
    [at(20, 8), "20 mar"],
  ])("chip of %s is %s", (due, chip) => {
    expect(dueChip(new Date(due), now)).toBe(chip);
  });

  it("orders tasks by due time, then sort index, then newest", () => {
    const tasks = [
      item({ id: "old", created_at: at(1, 9) }),
      item({ id: "late", due_at: at(5, 9) }),
      item({ id: "new", created_at: at(2, 9) }),
      item({ id: "soon", due_at: at(4, 9) }),
      item({ id: "first", sort_index: -1 }),
    ];
    expect(tasks.sort(taskOrder).map((t) => t.id)).toEqual(["soon", "late", "first", "new", "old"]);
  });

  it("reads items without a title or with odd fields", () => {
    const odd = readItem({
      id: 4,
      kind: "note",
      tags: ["a", 3],
      metadata: [1],
      children: [{}, { id: 5 }],
    });
    expect(odd && shownTitle(odd)).toBe("(sin título)");
    expect(odd).toMatchObject({ id: "4", tags: ["a"], metadata: {}, children_count: 1 });
    expect(readItem({ title: "sin id" })).toBeNull();
  });
});

describe("reordering a list", () => {
  const pending = [
    item({ id: "a", sort_index: 0 }),
    item({ id: "b", sort_index: 1 }),
    item({ id: "c", sort_index: 2 }),
    item({ id: "d", sort_index: 3 }),
  ];
  it.each([
    ["on the first element: its index − 1", "c", "a", [{ id: "c", sort_index: -1 }]],
    ["in the middle: the midpoint", "d", "b", [{ id: "d", sort_index: 0.5 }]],
    ["one down: it moves after the next", "a", "b", [{ id: "a", sort_index: 1.5 }]],
    ["on the last element: its index + 1", "b", "d", [{ id: "b", sort_index: 4 }]],
    ["on itself: nothing", "b", "b", []],
  ])("%s", (_name, a, b, patches) => {
    expect(classicDrop(pending, a, b)).toEqual(patches);
  });

  it("numbers the pending elements again when drops run out of room", () => {
    let order = pending.map((p) => ({ ...p }));
    const apply = (patches: { id: string; sort_index: number }[]) => {
      for (const p of patches) {
        const moved = order.find((o) => o.id === p.id);
        if (moved) moved.sort_index = p.sort_index;
      }
      order = [...order].sort((x, y) => x.sort_index - y.sort_index);
    };
    // Dropping c and d between a and b in turn halves the gap until two indexes tie.
    let renumberedAt = -1;
    for (let round = 0; round < 12 && renumberedAt < 0; round += 1) {
      const patches = classicDrop(order, round % 2 ? "c" : "d", order[1].id);
      if (patches.length > 1) renumberedAt = round;
      apply(patches);
      expect(new Set(order.map((o) => o.sort_index)).size).toBe(order.length);
    }
    expect(renumberedAt).toBeGreaterThan(0);
    expect(order.map((o) => o.sort_index)).toEqual([0, 1, 2, 3]);
  });

  it("v3 saves exactly the elements whose position changed", () => {
    const shown = [pending[0], pending[2], pending[1], pending[3]];
    expect(renumbered(shown)).toEqual([
      { id: "c", sort_index: 1 },
      { id: "b", sort_index: 2 },
    ]);
  });
});

describe("suggestions", () => {
  const s = (kind: string, payload: Record<string, unknown>): ItemSuggestion => ({
    id: "s",
    kind,
    payload,
  });
  it.each([
    [
      s("recurring_list", { title_pattern: "Súper", weekday_label: "sábado", occurrences: 4 }),
      'Creas la lista "Súper" los sábado (4 veces). ¿Quieres que te la prepare automáticamente cada semana?',
      "Armas la lista «Súper» los sábados (4 veces últimamente). ¿Te la preparo cada sábado?",
    ],
    [
      s("recurring_list", { weekday_label: "lunes" }),
      'Creas la lista "lista" los lunes. ¿Quieres que te la prepare automáticamente cada semana?',
      null,
    ],
    [
      s("completion_lag", { tag: "casa", avg_lag_days: 3.6 }),
      'Tus tareas con etiqueta "casa" tardan en promedio 3.6 días. ¿Te recuerdo antes?',
      "Tus tareas de «casa» tardan unos 4 días en cerrarse. ¿Te las recuerdo antes?",
    ],
    [
      s("completion_lag", {}),
      'Tus tareas con etiqueta "" tardan en promedio  días. ¿Te recuerdo antes?',
      null,
    ],
    [
      s("metadata_gap", {}),
      "Algunas notas tuyas podrían beneficiarse de más contexto. Revísalas.",
      null,
    ],
    [s("mystery", {}), "Sugerencia disponible", null],
  ])("%j", (suggestion, classic, v3) => {
    expect([classicSuggestionText(suggestion), v3SuggestionText(suggestion)]).toEqual([
      classic,
      v3,
    ]);
  });

  it.each([
    ["{}", {}],
    ["no es json", {}],
    ["[1,2]", {}],
    ['{"a":"2026-03-03","b":5}', { a: "2026-03-03" }],
  ])("reads the postponed map %j", (raw, map) => {
    expect(readPostponed(raw)).toEqual(map);
  });

  it("hides a suggestion postponed today until tomorrow", () => {
    const map = { s1: "2026-03-03" };
    expect(isPostponed(map, "s1", "2026-03-03")).toBe(true);
    expect(isPostponed(map, "s1", "2026-03-04")).toBe(false);
    expect(isPostponed(map, "s2", "2026-03-03")).toBe(false);
  });
});
