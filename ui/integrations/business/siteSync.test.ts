import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Reply } from "../api";
import { MAX_CHECKS, SITE_PATHS, SiteSync } from "./siteSync";

const ok = (body: unknown): Reply => ({ ok: true, status: 200, body });
const no = (status: number, detail: string | null = null): Reply => ({
  ok: false,
  status,
  body: null,
  detail,
});

const TACOS = { name: "Tacos", description: "Orden", price: "95" };
const AGUA = { name: "Agua", description: "Litro", price: "40" };

function setUp(answers: Partial<Record<string, (body: unknown) => Reply>>) {
  const sent: { path: string; body?: unknown }[] = [];
  const seen = { errors: [] as string[], saved: [] as string[], reloads: 0 };
  const sync = new SiteSync({
    call: async (path, init) => {
      sent.push({ path, body: init?.body });
      return answers[path]?.(init?.body) ?? ok({});
    },
    timers: {
      setTimeout: (cb, ms) => setTimeout(cb, ms),
      clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    },
    onChange: () => undefined,
    onError: (t) => seen.errors.push(t),
    onSaved: (u) => seen.saved.push(u),
    onReload: () => (seen.reloads += 1),
  });
  const checks = () => sent.filter((r) => r.path === SITE_PATHS.status).length;
  return { sync, sent, seen, checks };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("reading the business's web site", () => {
  it("gives up asking after forty pending answers", async () => {
    const { sync, checks } = setUp({ [SITE_PATHS.status]: () => ok({ status: "pending" }) });
    await sync.resync("https://fonda.mx");
    expect(sync.current.note?.text).toBe("Leyendo tu sitio… esto puede tardar ~1 min.");
    await vi.advanceTimersByTimeAsync(3_000 * (MAX_CHECKS + 5));
    expect(checks()).toBe(MAX_CHECKS);
    expect(sync.current).toMatchObject({
      reading: false,
      note: { text: "Sigue procesando en segundo plano." },
    });
  });

  it("keeps asking through failed checks, which read as idle, until the site is ready", async () => {
    let answers = 0;
    const { sync, seen, checks } = setUp({
      [SITE_PATHS.resync]: () => ok({ url: "https://fonda.mx/" }),
      [SITE_PATHS.status]: () =>
        ++answers < 3 ? no(500) : ok({ status: "ready", new_items: [TACOS, AGUA] }),
    });
    await sync.resync(" https://fonda.mx ");
    await vi.advanceTimersByTimeAsync(3_000 * 10);
    expect(checks()).toBe(3);
    expect(seen.saved).toEqual(["https://fonda.mx/"]);
    expect(sync.current).toMatchObject({ reading: false, items: [TACOS, AGUA], note: null });
  });

  it.each([
    [{ status: "ready", new_items: [] }, "Listo. Tu sitio no tiene productos nuevos.", true],
    [{ status: "error" }, "No pude leer tu sitio. Revisa el enlace.", false],
  ])("says how the reading ended: %j", async (answer, text, fades) => {
    const { sync } = setUp({ [SITE_PATHS.status]: () => ok(answer) });
    await sync.resync("https://fonda.mx");
    await vi.advanceTimersByTimeAsync(3_000);
    expect(sync.current.note?.text).toBe(text);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sync.current.note === null).toBe(fades);
  });

  it("a refused start says so, hands the box's words to the page and asks nothing more", async () => {
    const { sync, seen, checks } = setUp({
      [SITE_PATHS.resync]: () => no(422, "El enlace del sitio no es válido"),
    });
    await sync.resync("fonda");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sync.current.note?.text).toBe("No se pudo iniciar.");
    expect(seen.errors).toEqual(["El enlace del sitio no es válido"]);
    expect(checks()).toBe(0);
  });

  it("adds only the products kept, and keeps them when the box refuses", async () => {
    let refuse = true;
    const { sync, sent, seen } = setUp({
      [SITE_PATHS.status]: () => ok({ status: "ready", new_items: [TACOS, AGUA] }),
      [SITE_PATHS.apply]: (body) =>
        refuse ? no(500) : ok({ added: (body as { items: unknown[] }).items.length }),
    });
    await sync.resync("https://fonda.mx");
    await vi.advanceTimersByTimeAsync(3_000);
    sync.discard(0);
    await sync.apply();
    expect(sync.current).toMatchObject({ items: [AGUA], note: { text: "No se pudo agregar." } });
    refuse = false;
    await sync.apply();
    expect(sent.filter((r) => r.path === SITE_PATHS.apply).map((r) => r.body)).toEqual([
      { items: [AGUA] },
      { items: [AGUA] },
    ]);
    expect(sync.current).toMatchObject({
      items: [],
      note: { text: "Agregué 1 producto(s) a tus servicios." },
    });
    expect(seen.reloads).toBe(2);
  });

  it("stops asking once the page is gone", async () => {
    const { sync, checks } = setUp({ [SITE_PATHS.status]: () => ok({ status: "pending" }) });
    await sync.resync("https://fonda.mx");
    await vi.advanceTimersByTimeAsync(3_000);
    sync.end();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(checks()).toBe(1);
  });
});
