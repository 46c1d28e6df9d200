// The v3 tab's link flow outside React: the data step, a new number created personal, then the
// pairing code (with its countdown read from the box) or the QR over the one linking stream,
// "Otro código" after it ran out, and one close once the phone linked.
import type { FlowTimers } from "../linkFlow";
import { createdId, CREATE_PATH, numberPath, readTtl } from "./api";
import { qrPath, type StreamSlot } from "./eventStream";
import { digitsOf, MIN_PHONE_DIGITS } from "./model";

export type Way = "codigo" | "qr";

export type LinkView =
  | { paso: "datos" }
  | { paso: "esperando"; via: Way }
  | { paso: "codigo"; code: string; expiresAt: number }
  | { paso: "qr"; qr: string }
  | { paso: "vencido"; via: Way };

export interface LinkState {
  /** The number being re-linked, or null for a new one (until it is created). */
  id: string | null;
  relink: boolean;
  name: string;
  phone: string;
  consent: boolean;
  view: LinkView;
  busy: boolean;
  error: string | null;
}

export interface V3LinkDeps {
  request(path: string, options?: { metodo?: "POST" | "GET"; body?: unknown }): Promise<unknown>;
  slot: StreamSlot;
  timers: FlowTimers;
  now(): number;
  onChange(state: LinkState): void;
  /** The list changed (a number created). */
  onReload(): void;
  /** The phone linked this number. */
  onConnected(id: string): void;
}

export const NAME_MAX = 120;
export const DEFAULT_NAME = "Mi WhatsApp";

export function newLink(target?: { id: string; name: string }): LinkState {
  return {
    id: target?.id ?? null,
    relink: target !== undefined,
    name: target?.name ?? "",
    phone: "",
    consent: target !== undefined,
    view: { paso: "datos" },
    busy: false,
    error: null,
  };
}

const message = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

export class V3LinkFlow {
  private state: LinkState;
  private expiry: unknown = null;
  private generation = 0;

  constructor(
    private readonly deps: V3LinkDeps,
    target?: { id: string; name: string },
  ) {
    this.state = newLink(target);
  }

  get current(): LinkState {
    return this.state;
  }

  private set(change: Partial<LinkState>) {
    this.state = { ...this.state, ...change };
    this.deps.onChange(this.state);
  }

  edit(change: Partial<Pick<LinkState, "name" | "phone" | "consent">>) {
    this.set({
      ...change,
      ...(change.name !== undefined ? { name: change.name.slice(0, NAME_MAX) } : {}),
    });
  }

  /** "Siguiente": creates the number when it is new, then starts the way the phone field says. */
  async next(): Promise<void> {
    if (!this.state.consent || this.state.busy) return;
    let id = this.state.id;
    if (id === null) {
      this.set({ busy: true, error: null });
      try {
        id = createdId(
          await this.deps.request(CREATE_PATH, {
            body: {
              name: this.state.name.trim() || DEFAULT_NAME,
              account_kind: "personal",
              consent_baileys_risk: true,
              consent_business_personal: false,
            },
          }),
        );
      } catch (failure) {
        this.set({ busy: false, error: message(failure, "No pude agregar el número") });
        return;
      }
      if (id === null) {
        this.set({ busy: false, error: "No pude agregar el número" });
        return;
      }
      this.set({ id, busy: false });
      this.deps.onReload();
    }
    await this.begin(this.wayByPhone());
  }

  private wayByPhone(): Way {
    return digitsOf(this.state.phone).length >= MIN_PHONE_DIGITS ? "codigo" : "qr";
  }

  /** Starts one way again from the top: a new stream replaces any before it. */
  async begin(via: Way): Promise<void> {
    const id = this.state.id;
    if (id === null) return;
    this.generation += 1;
    const mine = this.generation;
    this.clearExpiry();
    this.deps.slot.stop();
    this.set({ view: { paso: "esperando", via }, error: null });
    if (via === "codigo") {
      try {
        await this.deps.request(numberPath(id, "pairing-code"), {
          body: { phone: digitsOf(this.state.phone) },
        });
      } catch (failure) {
        if (mine === this.generation)
          this.set({ view: { paso: "datos" }, error: message(failure, "No pude pedir el código") });
        return;
      }
    } else {
      await this.deps.request(numberPath(id, "qr-reconnect"), { body: {} }).catch(() => undefined);
    }
    if (mine !== this.generation) return;
    this.deps.slot.start(qrPath(id), ({ event, data }) => {
      if (mine !== this.generation) return;
      if (event === "qr" && via === "qr" && typeof data.qr === "string") {
        this.set({ view: { paso: "qr", qr: data.qr } });
      } else if (event === "code" && via === "codigo" && typeof data.code === "string") {
        void this.showCode(id, data.code, mine);
      } else if (event === "timeout") {
        this.expire(via);
      } else if (event === "connected") {
        this.finish(id);
      }
    });
  }

  private async showCode(id: string, code: string, mine: number) {
    let ttl: number;
    try {
      ttl = readTtl(await this.deps.request(numberPath(id, "pairing-status")));
    } catch {
      ttl = readTtl(null);
    }
    if (mine !== this.generation) return;
    this.clearExpiry();
    this.set({ view: { paso: "codigo", code, expiresAt: this.deps.now() + ttl * 1000 } });
    this.expiry = this.deps.timers.setTimeout(() => {
      if (mine === this.generation) this.expire("codigo");
    }, ttl * 1000);
  }

  private expire(via: Way) {
    this.generation += 1;
    this.clearExpiry();
    this.deps.slot.stop();
    this.set({ view: { paso: "vencido", via } });
  }

  private finish(id: string) {
    this.stop();
    this.deps.onConnected(id);
  }

  /** "Otro código": the same way again. */
  again() {
    const view = this.state.view;
    if (view.paso === "vencido") void this.begin(view.via);
  }

  /** "Mejor con un código": the code way when the phone has enough digits, else the data step. */
  preferCode() {
    if (this.wayByPhone() === "codigo") void this.begin("codigo");
    else {
      this.stop();
      this.set({ view: { paso: "datos" } });
    }
  }

  preferQr() {
    void this.begin("qr");
  }

  /** Ends the stream and every timer; the flow's state stays as it was. */
  stop() {
    this.generation += 1;
    this.clearExpiry();
    this.deps.slot.stop();
  }

  private clearExpiry() {
    if (this.expiry !== null) this.deps.timers.clearTimeout(this.expiry);
    this.expiry = null;
  }
}

/** "Vence en 2:40". */
export function expiresIn(expiresAt: number, now: number): string {
  const left = Math.max(0, Math.ceil((expiresAt - now) / 1000));
  return `Vence en ${Math.floor(left / 60)}:${String(left % 60).padStart(2, "0")}`;
}
