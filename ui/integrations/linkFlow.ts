// The classic account link by code, outside React: the code with its countdown, the automatic
// verify every 3 s, the manual check of up to 5 tries 2 s apart (which pauses the automatic one),
// and one close when the account turns linked, whichever of the two saw it first.
import type { LinkCode, Reply, VerifyStatus } from "./api";
import { readLinkCode, readVerify } from "./api";
import { codeLifetime } from "./rules";
import { linkCodeError } from "./texts";

export const AUTO_VERIFY_MS = 3_000;
export const MANUAL_TRY_MS = 2_000;
export const MANUAL_TRIES = 5;
export const AUTO_CLOSE_MS = 2_000;
export const MANUAL_CLOSE_MS = 1_500;
const TICK_MS = 1_000;

export interface FlowTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface LinkFlowDeps {
  link(): Promise<Reply>;
  verify(): Promise<Reply>;
  /** Reads the account state again (after a 409 and once linked). */
  reload(): void;
  timers: FlowTimers;
  now(): number;
  onChange(state: LinkState): void;
}

export type Notice = { tone: "ok" | "bad" | "wait"; text: string } | null;

export interface LinkState {
  code: string | null;
  secondsLeft: number;
  generating: boolean;
  /** The manual check is running. */
  checking: boolean;
  /** The manual check got "pending" at least once. */
  pending: boolean;
  /** The manual check ran at least once for this code. */
  checked: boolean;
  linked: boolean;
  notice: Notice;
}

const EMPTY: LinkState = {
  code: null,
  secondsLeft: 0,
  generating: false,
  checking: false,
  pending: false,
  checked: false,
  linked: false,
  notice: null,
};

export const EXPIRED_TEXT = "El código expiró. Genera uno nuevo.";
export const LINKED_TEXT = "Telegram vinculado correctamente";
export const NOT_FOUND_TEXT =
  "No se encontró el código. Puede que haya expirado — genera uno nuevo.";
export const CHECK_FAILED_TEXT = "Error de conexión al verificar. Intenta de nuevo.";
export const STILL_PENDING_TEXT =
  "El bot aún no ha procesado el comando. Asegúrate de haber enviado /vincular al bot correcto y vuelve a verificar.";

export class LinkFlow {
  private state: LinkState = EMPTY;
  private expiresAt = 0;
  private generation = 0;
  private autoTimer: unknown = null;
  private tickTimer: unknown = null;
  private closeTimer: unknown = null;
  private tryTimer: unknown = null;
  private autoBusy = false;

  constructor(private readonly deps: LinkFlowDeps) {}

  getState(): LinkState {
    return this.state;
  }

  private set(next: Partial<LinkState>) {
    this.state = { ...this.state, ...next };
    this.deps.onChange(this.state);
  }

  private clear(handle: unknown) {
    if (handle !== null) this.deps.timers.clearTimeout(handle);
  }

  private stopTimers() {
    this.clear(this.autoTimer);
    this.clear(this.tickTimer);
    this.clear(this.tryTimer);
    this.autoTimer = this.tickTimer = this.tryTimer = null;
  }

  async generate(): Promise<void> {
    if (this.state.generating) return;
    this.stopTimers();
    this.clear(this.closeTimer);
    this.closeTimer = null;
    this.generation += 1;
    const mine = this.generation;
    this.set({ ...EMPTY, generating: true });
    const reply = await this.deps.link();
    if (mine !== this.generation) return;
    if (!reply.ok) {
      if (reply.status === 409) {
        this.set({ generating: false });
        this.deps.reload();
        return;
      }
      this.set({ generating: false, notice: { tone: "bad", text: linkCodeError(reply) } });
      return;
    }
    const code: LinkCode | null = readLinkCode(reply.body);
    if (!code) {
      this.set({
        generating: false,
        notice: { tone: "bad", text: "No se pudo generar el código" },
      });
      return;
    }
    const lifetime = codeLifetime(code.expires_in);
    this.expiresAt = this.deps.now() + lifetime * 1000;
    this.set({ generating: false, code: code.code, secondsLeft: lifetime });
    this.tick();
    this.scheduleAuto();
  }

  private tick() {
    this.tickTimer = this.deps.timers.setTimeout(() => {
      this.tickTimer = null;
      if (!this.state.code || this.state.linked) return;
      const left = Math.max(0, Math.ceil((this.expiresAt - this.deps.now()) / 1000));
      if (left <= 0) {
        this.generation += 1;
        this.stopTimers();
        this.set({ ...EMPTY, notice: { tone: "bad", text: EXPIRED_TEXT } });
        return;
      }
      this.set({ secondsLeft: left });
      this.tick();
    }, TICK_MS);
  }

  private scheduleAuto() {
    this.clear(this.autoTimer);
    this.autoTimer = this.deps.timers.setTimeout(() => {
      this.autoTimer = null;
      void this.autoVerify();
    }, AUTO_VERIFY_MS);
  }

  private async autoVerify() {
    if (!this.state.code || this.state.linked || this.state.checking || this.autoBusy) return;
    const mine = this.generation;
    this.autoBusy = true;
    const reply = await this.deps.verify();
    this.autoBusy = false;
    if (mine !== this.generation || this.state.linked) return;
    if (reply.ok && readVerify(reply.body) === "linked") {
      this.linked(AUTO_CLOSE_MS, null);
      return;
    }
    // While the manual check runs it owns the verifies; it starts this poll again when it ends.
    if (this.state.code && !this.state.checking) this.scheduleAuto();
  }

  /** "Ya lo envié — verificar": up to five tries 2 s apart, the automatic verify paused meanwhile. */
  check(): void {
    if (!this.state.code || this.state.checking || this.state.linked) return;
    this.clear(this.autoTimer);
    this.autoTimer = null;
    this.set({ checking: true, checked: true, notice: null });
    void this.tryOnce(1, this.generation);
  }

  private async tryOnce(attempt: number, mine: number) {
    const reply = await this.deps.verify();
    if (mine !== this.generation || this.state.linked) return;
    const last = attempt >= MANUAL_TRIES;
    let status: VerifyStatus | "failed" = "failed";
    if (reply.ok) status = readVerify(reply.body);
    if (status === "linked") {
      this.linked(MANUAL_CLOSE_MS, { tone: "ok", text: LINKED_TEXT });
      return;
    }
    if (status === "not_linked") {
      this.endCheck({ tone: "bad", text: NOT_FOUND_TEXT });
      return;
    }
    if (last) {
      this.endCheck(
        status === "failed"
          ? { tone: "bad", text: CHECK_FAILED_TEXT }
          : { tone: "wait", text: STILL_PENDING_TEXT },
      );
      return;
    }
    if (status === "pending") this.set({ pending: true });
    this.tryTimer = this.deps.timers.setTimeout(() => {
      this.tryTimer = null;
      void this.tryOnce(attempt + 1, mine);
    }, MANUAL_TRY_MS);
  }

  private endCheck(notice: Notice) {
    this.set({ checking: false, notice });
    if (this.state.code) this.scheduleAuto();
  }

  private linked(closeAfter: number, notice: Notice) {
    this.stopTimers();
    this.set({ linked: true, checking: false, pending: false, notice });
    this.closeTimer = this.deps.timers.setTimeout(() => {
      this.closeTimer = null;
      this.generation += 1;
      // Still linked while the account state is read again, so the steps do not flash back.
      this.set({ ...EMPTY, linked: true, notice });
      this.deps.reload();
    }, closeAfter);
  }

  /** "Cancelar": the code goes and nothing polls any more. */
  cancel(): void {
    this.generation += 1;
    this.stopTimers();
    this.set({ ...EMPTY });
  }

  dispose(): void {
    this.generation += 1;
    this.stopTimers();
    this.clear(this.closeTimer);
    this.closeTimer = null;
  }
}
