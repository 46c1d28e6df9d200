// The reading of the business's web site: started on the box, then asked after every few seconds
// for a bounded while, since a big site may take the box minutes and the page must not ask forever.
import type { Reply } from "../api";
import type { FlowTimers } from "../linkFlow";
import { readSiteStatus, type SiteItem } from "./model";

export const CHECK_EVERY_MS = 3_000;
export const MAX_CHECKS = 40;
const NOTE_MS = 5_000;

export const SITE_PATHS = {
  resync: "business/website/resync",
  status: "business/website/resync-status",
  apply: "business/website/apply-products",
  remove: "business/website",
};

export interface SiteView {
  reading: boolean;
  note: { tone: "ok" | "bad" | "wait"; text: string } | null;
  items: SiteItem[];
  applying: boolean;
}

export interface SiteDeps {
  call(path: string, init?: { method?: string; body?: unknown }): Promise<Reply>;
  timers: FlowTimers;
  onChange(view: SiteView): void;
  /** The box's refusal text, for the page's one error line. */
  onError(text: string): void;
  /** The site the box now keeps. */
  onSaved(url: string): void;
  /** The configuration changed on the box (products added, site removed). */
  onReload(): void;
}

export class SiteSync {
  private view: SiteView = { reading: false, note: null, items: [], applying: false };
  private poll: unknown = null;
  private noteTimer: unknown = null;
  private ended = false;

  constructor(private readonly deps: SiteDeps) {}

  get current(): SiteView {
    return this.view;
  }

  private set(change: Partial<SiteView>) {
    if (this.ended) return;
    this.view = { ...this.view, ...change };
    this.deps.onChange(this.view);
  }

  private note(tone: "ok" | "bad" | "wait", text: string, forMs?: number) {
    if (this.noteTimer !== null) this.deps.timers.clearTimeout(this.noteTimer);
    this.noteTimer = null;
    this.set({ note: { tone, text } });
    if (forMs !== undefined) {
      this.noteTimer = this.deps.timers.setTimeout(() => {
        this.noteTimer = null;
        this.set({ note: null });
      }, forMs);
    }
  }

  async resync(url: string): Promise<void> {
    const site = url.trim();
    if (site === "" || this.view.reading) return;
    this.set({ reading: true, items: [] });
    this.note("wait", "Leyendo tu sitio… esto puede tardar ~1 min.");
    const reply = await this.deps.call(SITE_PATHS.resync, { body: { url: site } });
    if (!reply.ok) {
      this.set({ reading: false });
      this.note("bad", "No se pudo iniciar.");
      if (reply.detail) this.deps.onError(reply.detail);
      return;
    }
    const saved = (reply.body as { url?: unknown } | null)?.url;
    if (typeof saved === "string" && saved !== "") this.deps.onSaved(saved);
    this.schedule(1);
  }

  private schedule(check: number) {
    this.poll = this.deps.timers.setTimeout(() => void this.check(check), CHECK_EVERY_MS);
  }

  private async check(check: number): Promise<void> {
    this.poll = null;
    if (this.ended) return;
    const reply = await this.deps.call(SITE_PATHS.status);
    const { status, items } = readSiteStatus(reply.ok ? reply.body : null);
    if (status === "ready") {
      this.set({ reading: false, items });
      if (items.length === 0)
        this.note("ok", "Listo. Tu sitio no tiene productos nuevos.", NOTE_MS);
      else this.set({ note: null });
    } else if (status === "error") {
      this.set({ reading: false });
      this.note("bad", "No pude leer tu sitio. Revisa el enlace.");
    } else if (check >= MAX_CHECKS) {
      this.set({ reading: false });
      this.note("wait", "Sigue procesando en segundo plano.");
    } else {
      this.schedule(check + 1);
    }
  }

  discard(index: number) {
    this.set({ items: this.view.items.filter((_, i) => i !== index) });
  }

  discardAll() {
    this.set({ items: [] });
  }

  async apply(): Promise<void> {
    if (this.view.items.length === 0 || this.view.applying) return;
    this.set({ applying: true });
    const reply = await this.deps.call(SITE_PATHS.apply, { body: { items: this.view.items } });
    const added = (reply.ok && (reply.body as { added?: unknown } | null)?.added) || 0;
    if (reply.ok) {
      this.set({ applying: false, items: [] });
      this.note(
        "ok",
        `Agregué ${typeof added === "number" ? added : 0} producto(s) a tus servicios.`,
        NOTE_MS,
      );
    } else {
      // The found products stay, so a second try needs no new reading.
      this.set({ applying: false });
      this.note("bad", "No se pudo agregar.", NOTE_MS);
    }
    this.deps.onReload();
  }

  async remove(): Promise<void> {
    const reply = await this.deps.call(SITE_PATHS.remove, { method: "DELETE" });
    if (!reply.ok) {
      this.deps.onError(reply.detail ?? "Error al guardar");
      return;
    }
    this.set({ items: [], note: null });
    this.deps.onReload();
  }

  /** The page is on the screen (again, after a development remount). */
  arrive() {
    this.ended = false;
  }

  /** The page left: no more checks and no more changes. */
  end() {
    this.ended = true;
    if (this.poll !== null) this.deps.timers.clearTimeout(this.poll);
    if (this.noteTimer !== null) this.deps.timers.clearTimeout(this.noteTimer);
  }
}
