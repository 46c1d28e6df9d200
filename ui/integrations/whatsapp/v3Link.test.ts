import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { V3RequestError } from "../../shell/v3kit";
import type { StreamEvent, StreamSlot } from "./eventStream";
import { expiresIn, V3LinkFlow, type LinkState } from "./v3Link";

interface Sent {
  path: string;
  body?: unknown;
}

function setUp(answers: Record<string, () => unknown> = {}, target?: { id: string; name: string }) {
  const sent: Sent[] = [];
  let emit: ((e: StreamEvent) => void) | null = null;
  const slot: StreamSlot & { starts: string[]; stops: number } = {
    starts: [],
    stops: 0,
    start(path, onEvent) {
      this.starts.push(path);
      emit = onEvent;
    },
    stop() {
      this.stops += 1;
      emit = null;
    },
    get open() {
      return emit !== null;
    },
  };
  const connected: string[] = [];
  let state: LinkState | null = null;
  const flow = new V3LinkFlow(
    {
      request: async (path, options) => {
        sent.push({ path, body: options?.body });
        const answer = answers[path];
        return answer ? answer() : { ok: true };
      },
      slot,
      timers: {
        setTimeout: (cb, ms) => setTimeout(cb, ms),
        clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
      },
      now: () => Date.now(),
      onChange: (s) => (state = s),
      onReload: () => undefined,
      onConnected: (id) => connected.push(id),
    },
    target,
  );
  const send = async (e: StreamEvent) => {
    emit?.(e);
    await vi.advanceTimersByTimeAsync(0);
  };
  return { flow, sent, slot, connected, send, view: () => state?.view ?? flow.current.view };
}

beforeEach(() => vi.useFakeTimers({ now: new Date(2025, 2, 12, 10, 0) }));
afterEach(() => vi.useRealTimers());

describe("the v3 link flow", () => {
  it("creates a new number as personal, sends the typed phone as digits and counts 160 s when the status fails", async () => {
    const t = setUp({
      "integrations/whatsapp/baileys": () => ({ id: "wa 9" }),
      "integrations/whatsapp/wa%209/pairing-status": () => {
        throw new V3RequestError("Error 500", 500);
      },
    });
    t.flow.edit({ phone: "+52 (55) 1234-5678", consent: true });
    await t.flow.next();
    expect(t.sent[0]).toEqual({
      path: "integrations/whatsapp/baileys",
      body: {
        name: "Mi WhatsApp",
        account_kind: "personal",
        consent_baileys_risk: true,
        consent_business_personal: false,
      },
    });
    expect(t.sent[1]).toEqual({
      path: "integrations/whatsapp/wa%209/pairing-code",
      body: { phone: "525512345678" },
    });
    expect(t.slot.starts).toEqual(["integrations/whatsapp/wa%209/qr"]);
    await t.send({ event: "code", data: { code: "ABCD1234" } });
    const view = t.view();
    expect(view.paso).toBe("codigo");
    if (view.paso === "codigo") expect(expiresIn(view.expiresAt, Date.now())).toBe("Vence en 2:40");
    await vi.advanceTimersByTimeAsync(160_000);
    expect(t.view()).toEqual({ paso: "vencido", via: "codigo" });
  });

  it("without a full phone goes by QR, and after a timeout offers the same way again", async () => {
    const t = setUp({}, { id: "w1", name: "Casa" });
    t.flow.edit({ phone: "5512" });
    await t.flow.next();
    expect(t.sent).toEqual([{ path: "integrations/whatsapp/w1/qr-reconnect", body: {} }]);
    await t.send({ event: "qr", data: { qr: "QR-1" } });
    expect(t.view()).toEqual({ paso: "qr", qr: "QR-1" });
    await t.send({ event: "timeout", data: {} });
    expect(t.view()).toEqual({ paso: "vencido", via: "qr" });
    expect(t.slot.open).toBe(false);
    t.flow.again();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.slot.starts).toHaveLength(2);
    expect(t.view()).toEqual({ paso: "esperando", via: "qr" });
  });

  it("connected stops the stream and names the number once", async () => {
    const t = setUp({}, { id: "w1", name: "Casa" });
    await t.flow.next();
    await t.send({ event: "connected", data: {} });
    expect(t.slot.open).toBe(false);
    expect(t.connected).toEqual(["w1"]);
  });

  it("does nothing before the consent", async () => {
    const t = setUp();
    await t.flow.next();
    expect(t.sent).toEqual([]);
  });
});
