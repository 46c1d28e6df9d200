// The fake host behind real Chromium pages: each page opened through it is one window of the
// program. The page gets the same two globals as from the real bridge (installed by an init script
// before any of its own scripts run); its calls come back here through one binding, which knows the
// calling page and so its window label, exactly as the real host does.
import type { BrowserContext, Page } from "@playwright/test";
import { desktopContract, type DesktopContract } from "./contract";
import { FakeHost } from "./core";

const INVOKE_BINDING = "__velmoraFakeHostInvoke";
const DELIVER_FUNCTION = "__velmoraFakeHostDeliver";

type Envelope = { ok: true; value: unknown } | { ok: false; error: string };

/** Runs inside the page; it must not reach anything outside its own body. */
function installBridge(config: { label: string; invoke: string; deliver: string }): void {
  type Listener = (event: string, payload: unknown) => void;
  const listeners = new Set<Listener>();
  const page = window as unknown as Record<string, unknown>;
  const call = page[config.invoke] as (name: string, args: unknown) => Promise<Envelope>;
  page.__VELMORA_BRIDGE__ = Object.freeze({
    label: config.label,
    invoke: (name: string, args: unknown = {}) =>
      call(name, args).then((reply) => (reply.ok ? reply.value : Promise.reject(reply.error))),
  });
  page.__VELMORA_EVENTS__ = Object.freeze({
    subscribe(listener: Listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  });
  page[config.deliver] = (event: string, payload: unknown) => {
    for (const listener of [...listeners]) {
      try {
        listener(event, payload);
      } catch (error) {
        console.error(error);
      }
    }
  };
}

export class BrowserFakeHost extends FakeHost {
  private readonly labels = new Map<Page, string>();
  private readonly queues = new Map<string, () => Promise<void>>();

  private constructor(
    private readonly context: BrowserContext,
    contract: DesktopContract,
  ) {
    super(contract);
  }

  static async attach(context: BrowserContext): Promise<BrowserFakeHost> {
    const host = new BrowserFakeHost(context, desktopContract());
    await context.exposeBinding(
      INVOKE_BINDING,
      async ({ page }, name: string, args: unknown): Promise<Envelope> => {
        // A page the host did not open as a window has no grant at all.
        const label = host.labels.get(page) ?? "";
        try {
          return { ok: true, value: await host.invoke(label, name, args) };
        } catch (error) {
          return { ok: false, error: String(error) };
        }
      },
    );
    return host;
  }

  /**
   * Opens one window of the program: a new page of the context with its label, loaded at `path`
   * ("/index.html", "/index.html#island", ...). Events reach it in the order they were sent.
   */
  async openWindow(label: string, path: string): Promise<Page> {
    const page = await this.context.newPage();
    this.labels.set(page, label);
    await page.addInitScript(installBridge, {
      label,
      invoke: INVOKE_BINDING,
      deliver: DELIVER_FUNCTION,
    });
    let queue = Promise.resolve();
    this.subscribe(label, (event, payload) => {
      queue = queue.then(() =>
        page
          .evaluate(
            ([fn, e, p]) => {
              const deliver = (window as unknown as Record<string, unknown>)[fn];
              if (typeof deliver === "function") deliver(e, p);
            },
            [DELIVER_FUNCTION, event, payload] as const,
          )
          .catch(() => {
            // The page is gone or navigating; a real window would drop the event too.
          }),
      );
    });
    this.queues.set(label, () => queue);
    await page.goto(path);
    return page;
  }

  /** Resolves once every event sent so far has reached the pages. */
  async delivered(): Promise<void> {
    await Promise.all([...this.queues.values()].map((q) => q()));
  }
}
