// The voice routes stand in for the box in the speech tests, so they must refuse and answer as
// the box does: the wrong token refused, the multipart text read, the notice's headers readable by
// a page of another origin.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "./index";
import { voiceControls } from "./routes/voice";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox({ allowedOrigins: ["app://velmora"] });
});
afterEach(async () => {
  await box.stop();
});

const api = (path: string) => `${box.url}/api/v1/${path}`;
const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });
const form = (text: string) => {
  const body = new FormData();
  body.append("text", text);
  body.append("lang", "es");
  return body;
};

describe("synthesis", () => {
  it.each([
    ["voice/synthesize", "user", 200],
    ["voice/synthesize", "kiosk", 401],
    ["voice/synthesize", "none", 401],
    ["quick/voice/synthesize", "kiosk", 200],
    ["quick/voice/synthesize", "none", 401],
  ] as const)("%s with a %s token answers %i", async (path, kind, status) => {
    const token =
      kind === "user"
        ? bearer(box.state.issueAccess("p-ana", null))
        : kind === "kiosk"
          ? bearer(box.state.issueKiosk().token)
          : {};
    const response = await fetch(api(path), {
      method: "POST",
      headers: token,
      body: form("Hola."),
    });
    expect(response.status).toBe(status);
    if (status !== 200) return;
    expect(response.headers.get("content-type")).toBe("audio/wav");
    const bytes = new Uint8Array(await response.arrayBuffer());
    expect(new TextDecoder().decode(bytes.subarray(0, 4))).toBe("RIFF");
    expect(voiceControls(box).texts.map((t) => [t.path, t.text, t.lang])).toEqual([
      [path, "Hola.", "es"],
    ]);
  });
});

describe("silent mode", () => {
  it("counts a timed silence down on the box's clock and ends it", async () => {
    const headers = {
      ...bearer(box.state.issueAccess("p-ana", null)),
      "Content-Type": "application/json",
    };
    const post = await fetch(api("silent-mode"), {
      method: "POST",
      headers,
      body: JSON.stringify({ duration: "5min" }),
    });
    expect(await post.json()).toMatchObject({ engaged: true, seconds_left: 300 });
    box.clock.advance(120_000);
    const get = async () => (await fetch(api("silent-mode"), { headers })).json();
    expect(await get()).toMatchObject({ engaged: true, seconds_left: 180 });
    box.clock.advance(180_000);
    expect(await get()).toEqual({ engaged: false, until: null, seconds_left: 0 });
  });
});

describe("REM notice", () => {
  it("lets a page of another origin read the voice and language of the notice", async () => {
    voiceControls(box).rem.bytes = 150;
    const response = await fetch(api("rem/audio?lang=es"), {
      headers: { ...bearer(box.state.issueAccess("p-ana", null)), Origin: "app://velmora" },
    });
    expect(response.headers.get("access-control-expose-headers")).toMatch(
      /X-REM-Voice.*X-REM-Lang/,
    );
    expect(response.headers.get("x-rem-voice")).toBe("es-MX-Dalia");
    expect((await response.arrayBuffer()).byteLength).toBe(150);
  });
});
