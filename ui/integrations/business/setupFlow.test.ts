import { describe, expect, it } from "vitest";
import type { Reply } from "../api";
import type { StreamEvent, StreamSlot } from "../whatsapp/eventStream";
import { readTemplates, type Template } from "./model";
import { SetupFlow } from "./setupFlow";

const ok = (body: unknown = { ok: true }): Reply => ({ ok: true, status: 200, body });
const no = (status: number, detail: string | null = null): Reply => ({
  ok: false,
  status,
  body: null,
  detail,
});

const restaurant = readTemplates([
  {
    id: "restaurante",
    label: "Restaurante",
    icon: "Utensils",
    topics: [{ name: "menu" }, { name: "reservaciones" }, { name: "pedidos" }],
    scope_violation_reply: "Soy el asistente de {{business_name}}.",
    business_name_example: "La Fonda",
  },
])[0] as Template;

function setUp(answers: Record<string, () => Reply | Promise<Reply>> = {}) {
  const sent: { path: string; method: string; body?: unknown }[] = [];
  let emit: ((e: StreamEvent) => void) | null = null;
  const slot: StreamSlot & { starts: string[] } = {
    starts: [],
    start(path, onEvent) {
      this.starts.push(path);
      emit = onEvent;
    },
    stop() {
      emit = null;
    },
    get open() {
      return emit !== null;
    },
  };
  let completions = 0;
  const flow = new SetupFlow({
    call: async (path, init) => {
      sent.push({ path, method: init?.method ?? (init?.body ? "POST" : "GET"), body: init?.body });
      const answer = answers[path];
      return answer ? answer() : ok(path.endsWith("baileys") ? { id: "wa 7" } : { ok: true });
    },
    slot,
    zone: () => "America/Mexico_City",
    onComplete: () => (completions += 1),
    onChange: () => undefined,
  });
  const toConnect = (name = "  Fonda Rosa ") => {
    flow.begin();
    flow.choose(restaurant);
    flow.edit({ name });
    flow.next();
    flow.next();
    flow.next();
    flow.edit({ consentRisk: true, consentBusiness: true });
  };
  return {
    flow,
    sent,
    slot,
    toConnect,
    emit: (e: StreamEvent) => emit?.(e),
    completions: () => completions,
  };
}

describe("the business set-up", () => {
  it("walks the steps only with a name and at least one topic", () => {
    const { flow } = setUp();
    flow.begin();
    flow.choose(restaurant);
    expect(flow.current.topics).toEqual(["menu", "reservaciones", "pedidos"]);
    flow.edit({ name: "   " });
    flow.next();
    expect(flow.current.step).toBe("name");
    flow.edit({ name: "Fonda" });
    flow.next();
    flow.next();
    for (const t of ["menu", "reservaciones", "pedidos"]) flow.dropTopic(t);
    flow.next();
    expect(flow.current.step).toBe("topics");
  });

  it("creates the number, writes hours in the browser's zone, the topics and the reply, then reads the QR", async () => {
    const { flow, sent, slot, toConnect } = setUp();
    flow.begin();
    toConnect();
    flow.setDay("sun", { open: true });
    flow.setDay("sat", { open: false });
    flow.setDay("mon", { from: "08:30", to: "17:00" });
    await flow.connect();
    expect(sent.find((r) => r.path.endsWith("baileys"))?.body).toEqual({
      name: "Fonda Rosa",
      business_name: "Fonda Rosa",
      vertical_id: "restaurante",
      consent_baileys_risk: true,
      consent_business_personal: true,
    });
    const put = sent.find((r) => r.method === "PUT");
    expect(put?.path).toBe("integrations/whatsapp/wa%207/config");
    expect(put?.body).toEqual({
      business_name: "Fonda Rosa",
      scoped_topics: [{ name: "menu" }, { name: "reservaciones" }, { name: "pedidos" }],
      business_hours_json: {
        timezone: "America/Mexico_City",
        schedule: {
          mon: ["08:30-17:00"],
          tue: ["09:00-18:00"],
          wed: ["09:00-18:00"],
          thu: ["09:00-18:00"],
          fri: ["09:00-18:00"],
          sat: ["closed"],
          sun: ["09:00-18:00"],
        },
      },
      scope_violation_reply: "Soy el asistente de Fonda Rosa.",
    });
    expect(slot.starts).toEqual(["integrations/whatsapp/wa%207/qr"]);
    expect(flow.current.configFailed).toBe(false);
  });

  it("creates one number however often the button is pressed while the box is busy", async () => {
    let release: (r: Reply) => void = () => undefined;
    const { flow, sent, toConnect } = setUp({
      "integrations/whatsapp/baileys": () => new Promise<Reply>((r) => (release = r)),
    });
    toConnect();
    const first = flow.connect();
    expect(flow.canConnect).toBe(false);
    await flow.connect();
    release(ok({ id: "wa-1" }));
    await first;
    expect(sent.filter((r) => r.path.endsWith("baileys"))).toHaveLength(1);
    expect(flow.canConnect).toBe(false);
  });

  it.each([
    [no(422, "Ese número ya existe"), "Ese número ya existe"],
    [no(500), "No se pudo crear la integración"],
    [no(0), "Error al conectar"],
    [ok({}), "Error al conectar"],
  ])("stays on the connect step when creating fails (%#)", async (reply, message) => {
    const { flow, slot, toConnect } = setUp({ "integrations/whatsapp/baileys": () => reply });
    toConnect();
    await flow.connect();
    expect(flow.current).toMatchObject({ step: "connect", error: message, numberId: null });
    expect(slot.starts).toEqual([]);
    expect(flow.canConnect).toBe(true);
  });

  it("links despite a failed config write, says so once linked, and writes it again on retry", async () => {
    let answer = no(500);
    const { flow, sent, toConnect, emit, slot } = setUp({
      "integrations/whatsapp/wa%207/config": () => answer,
    });
    toConnect();
    await flow.connect();
    emit({ event: "qr", data: { qr: "abc" } });
    emit({ event: "connected", data: {} });
    expect(flow.current).toMatchObject({ step: "done", configFailed: true });
    expect(slot.open).toBe(false);
    answer = ok();
    await flow.retryConfig();
    expect(sent.filter((r) => r.method === "PUT")).toHaveLength(2);
    expect(flow.current.configFailed).toBe(false);
  });

  it("after an expired code asks the box for a new one on a fresh stream", async () => {
    const { flow, sent, slot, toConnect, emit } = setUp();
    toConnect();
    await flow.connect();
    emit({ event: "qr", data: { qr: "first" } });
    emit({ event: "timeout", data: {} });
    expect(flow.current).toMatchObject({ expired: true, qr: "first" });
    await flow.retryQr();
    expect(sent.at(-1)).toMatchObject({
      path: "integrations/whatsapp/wa%207/qr-reconnect",
      method: "POST",
    });
    expect(slot.starts).toHaveLength(2);
    emit({ event: "qr", data: { qr: "second" } });
    expect(flow.current).toMatchObject({ expired: false, qr: "second" });
  });

  it.each(["skip", "finish"])(
    "tells the box and ends once, even when the box refuses (%s)",
    async (way) => {
      const { flow, sent, toConnect, emit, completions } = setUp({
        "integrations/whatsapp/setup/complete": () => no(500),
      });
      if (way === "finish") {
        toConnect();
        await flow.connect();
        emit({ event: "connected", data: {} });
      }
      await Promise.all([flow.complete(), flow.complete()]);
      await flow.complete();
      expect(sent.filter((r) => r.path.endsWith("setup/complete"))).toHaveLength(1);
      expect(completions()).toBe(1);
    },
  );

  it("sends the test message to the typed digits and shows a refusal as one", async () => {
    let answer = no(409, "El número no está conectado");
    const { flow, sent, toConnect, emit } = setUp({
      "integrations/whatsapp/wa%207/test": () => answer,
    });
    toConnect();
    await flow.connect();
    emit({ event: "connected", data: {} });
    flow.edit({ testPhone: "+52 (55) 1234-5678" });
    await flow.sendTest();
    expect(sent.at(-1)?.body).toEqual({ to: "525512345678" });
    expect(flow.current).toMatchObject({
      testState: "failed",
      testError: "El número no está conectado",
    });
    answer = ok();
    await flow.sendTest();
    expect(flow.current.testState).toBe("sent");
  });

  it("leaving ends the stream and a late event changes nothing", async () => {
    const { flow, slot, toConnect, emit } = setUp();
    toConnect();
    await flow.connect();
    flow.leave();
    expect(slot.open).toBe(false);
    emit({ event: "connected", data: {} });
    expect(flow.current.step).toBe("connect");
  });
});
