// The WhatsApp routes must keep what the screens lean on: the code of a pairing request arriving
// over the live stream, cut into pieces, before "connected"; a stream the client leaves no longer
// counted as open; and undo bringing the last change back.
import { describe, expect, it } from "vitest";
import { readEvents } from "../../../ui/integrations/whatsapp/eventStream";
import { openStreams, seedNumber, seedSignal, whatsappControls } from "./whatsapp";
import { useBoxCalls } from "./boxCalls";

const boxCalls = useBoxCalls((box) => {
  Object.assign(whatsappControls(box), { eventGapMs: 20, autoLinkMs: 100 });
});

const { call } = boxCalls;
const headers = () => ({
  Authorization: `Bearer ${boxCalls.token}`,
  "Content-Type": "application/json",
});

const bodyOf = (response: Response) => {
  if (!response.body) throw new Error("the stream came without a body");
  return response.body;
};

describe("fake box WhatsApp", () => {
  it("hands the pairing code over the stream, then connected, and the stream ends", async () => {
    const number = seedNumber(boxCalls.box);
    const response = await fetch(
      `${boxCalls.box.url}/api/v1/integrations/whatsapp/${number.id}/qr`,
      {
        headers: headers(),
      },
    );
    const seen: string[] = [];
    const reading = readEvents(bodyOf(response), (e) => {
      seen.push(e.event === "code" ? `code:${String(e.data.code)}` : e.event);
      if (e.event === "qr")
        void call("POST", `integrations/whatsapp/${number.id}/pairing-code`, {
          phone: "5215512345678",
        });
    });
    await reading;
    expect(seen).toEqual(["qr", "code:VLM45678", "connected"]);
    expect(number.status).toBe("connected");
    expect(openStreams(boxCalls.box)).toBe(0);
  });

  it("counts a stream as open until the client leaves it", async () => {
    whatsappControls(boxCalls.box).autoLinkMs = null;
    const number = seedNumber(boxCalls.box);
    const controller = new AbortController();
    const response = await fetch(
      `${boxCalls.box.url}/api/v1/integrations/whatsapp/${number.id}/qr`,
      {
        headers: headers(),
        signal: controller.signal,
      },
    );
    await new Promise<void>((resolve) => void readEvents(bodyOf(response), () => resolve()));
    expect(openStreams(boxCalls.box)).toBe(1);
    controller.abort();
    await expect.poll(() => openStreams(boxCalls.box)).toBe(0);
  });

  it("refuses a short pairing number and a level above the number's highest", async () => {
    const number = seedNumber(boxCalls.box);
    expect(
      (await call("POST", `integrations/whatsapp/${number.id}/pairing-code`, { phone: "55123" }))
        .status,
    ).toBe(422);
    expect(
      (await call("PUT", `integrations/whatsapp/${number.id}/config`, { autonomy_level: 4 }))
        .status,
    ).toBe(422);
  });

  it("undo brings back what the last change took, once", async () => {
    const a = seedSignal(boxCalls.box, { who: "Luis" });
    const b = seedSignal(boxCalls.box, { who: "Luis" });
    expect(
      (
        await call("POST", "whatsapp/signals/resolve", {
          action: "dismissed",
          scope: "ids",
          ids: [a.id],
        })
      ).body,
    ).toEqual({ count: 1 });
    expect((await call("POST", `whatsapp/signals/${b.id}/snooze`, {})).status).toBe(200);
    expect((await call("POST", "whatsapp/signals/undo", {})).status).toBe(200);
    const open = (await call("GET", "whatsapp/signals?status=new,surfaced&limit=40")).body.signals;
    expect(open.map((s: { id: string }) => s.id)).toEqual([b.id]);
    expect((await call("POST", "whatsapp/signals/undo", {})).status).toBe(409);
  });
});
