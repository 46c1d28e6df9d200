// The desktop agent's routes take what the agent sends from either session and refuse the rest,
// and the demo chat sends the open_url command that `make run` shows.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { WebSocket } from "ws";
import { startFakeBox, type FakeBox } from "../index";
import { desktopControls, STAGE_DEMO_FILES, viewTokenOpens } from "./desktop";

let box: FakeBox;
let token: string;
beforeEach(async () => {
  box = await startFakeBox();
  token = box.state.issueAccess("p-ana", null);
});
afterEach(async () => {
  await box.stop();
});

const post = (path: string, body: unknown, bearer: string | null = token) =>
  fetch(`${box.url}/api/v1/${path}`, {
    method: "POST",
    headers: {
      ...(bearer ? { Authorization: `Bearer ${bearer}` } : {}),
      "Content-Type": "application/json",
    },
    body: JSON.stringify(body),
  });

const ACK = {
  command_id: "c1",
  device_id: "d1",
  accepted: true,
  executed: true,
  reason: "accepted",
};

describe("the desktop routes", () => {
  it("keep the acknowledgements and screens of a signed-in user and of a kiosk", async () => {
    const kiosk = (
      await (await fetch(`${box.url}/api/v1/quick/session`, { method: "POST" })).json()
    ).access_token as string;
    expect((await post("desktop/action-ack", ACK)).status).toBe(200);
    expect((await post("desktop/action-ack", { ...ACK, command_id: "c2" }, kiosk)).status).toBe(
      200,
    );
    const image = Buffer.from([0x89, 0x50, 0x4e, 0x47]).toString("base64");
    expect((await post("desktop/vision", { command_id: "s1", image, question: "" })).status).toBe(
      200,
    );
    const desktop = desktopControls(box);
    expect(desktop.acks.map((a) => a.command_id)).toEqual(["c1", "c2"]);
    expect(desktop.visions).toEqual([
      { command_id: "s1", question: "", image: Buffer.from([0x89, 0x50, 0x4e, 0x47]) },
    ]);
  });

  it.each([
    ["an acknowledgement without a session", "desktop/action-ack", ACK, null, 401],
    [
      "an acknowledgement without a reason",
      "desktop/action-ack",
      { command_id: "c1" },
      "user",
      422,
    ],
    ["a screen without a session", "desktop/vision", { command_id: "s", image: "AA==" }, null, 401],
    ["a screen without an image", "desktop/vision", { command_id: "s", image: "" }, "user", 422],
  ])("refuse %s", async (_, path, body, who, status) => {
    expect((await post(path, body, who ? token : null)).status).toBe(status);
    expect(desktopControls(box).acks).toEqual([]);
  });
});

describe("the demo chat", () => {
  async function commandFor(message: string) {
    const socket = new WebSocket(
      `${box.url.replace("http", "ws")}/api/v1/notifications/ws?token=${token}`,
    );
    const received: unknown[] = [];
    socket.on("message", (data) => received.push(JSON.parse(String(data))));
    await box.waitForSocket(1);
    const answer = await post("chat/stream", { message });
    expect(await answer.text()).toContain("Lo abro en tu computadora.");
    await expect.poll(() => received.length).toBe(2);
    socket.close();
    return (received[1] as { command: Record<string, unknown> }).command;
  }

  it.each([
    ["abre example.com", "https://example.com", true],
    ["Abre https://ejemplo.mx/ruta?a=1, porfa", "https://ejemplo.mx/ruta?a=1", true],
    ["abre algo", "https://example.com/", false],
  ])("answers %j with an open_url of %s from the app", async (message, url, fromUser) => {
    expect(await commandFor(message)).toMatchObject({
      verb: "open_url",
      args: { url },
      origin: { channel: "app" },
      from_user: fromUser,
      said: message,
    });
  });
});

describe("the stage's routes", () => {
  const get = (path: string, bearer: string | null = token) =>
    fetch(`${box.url}/api/v1/${path}`, {
      headers: bearer ? { Authorization: `Bearer ${bearer}` } : {},
    });
  const viewToken = async (relPath: string) =>
    (await (await get(`cloud/file/view-token?rel_path=${encodeURIComponent(relPath)}`)).json())
      .token as string;

  it("issue a view token that opens only its own file, and keep it out of the log", async () => {
    const t = await viewToken(STAGE_DEMO_FILES.video);
    expect(viewTokenOpens(box, t, STAGE_DEMO_FILES.video)).toBe(true);
    expect(viewTokenOpens(box, t, STAGE_DEMO_FILES.pdf)).toBe(false);
    expect(viewTokenOpens(box, "otro", STAGE_DEMO_FILES.video)).toBe(false);
    await get(`cloud/file/preview?rel_path=x&t=${encodeURIComponent(t)}`, null);
    expect(box.printedLog()).not.toContain(t);
  });

  it.each([
    ["without a session", `cloud/file/view-token?rel_path=a.pdf`, null, 401],
    ["without a path", "cloud/file/view-token", "user", 422],
    ["for a file the cloud lacks", "cloud/file/view-token?rel_path=nada.pdf", "user", 404],
  ])("refuse a view token %s", async (_, path, who, status) => {
    expect((await get(path, who ? token : null)).status).toBe(status);
  });

  it("give tokens for the files it has, leave out the withheld ones and refuse over 30", async () => {
    desktopControls(box).withheldTokens.add(STAGE_DEMO_FILES.photos[1]);
    const answer = await post("cloud/file/view-tokens", {
      rel_paths: [...STAGE_DEMO_FILES.photos, "no/existe.jpg"],
    });
    const { tokens } = await answer.json();
    expect(Object.keys(tokens)).toEqual([STAGE_DEMO_FILES.photos[0], STAGE_DEMO_FILES.photos[2]]);
    const many = Array.from({ length: 31 }, (_, i) => `f${i}.jpg`);
    expect((await post("cloud/file/view-tokens", { rel_paths: many })).status).toBe(422);
  });

  it("keep the stage's timing samples", async () => {
    const sample = { kind: "video", outcome: "shown", ms: 120, reason: "" };
    expect((await post("desktop/stage-event", sample)).status).toBe(200);
    expect((await post("desktop/stage-event", { ...sample, outcome: "x" })).status).toBe(422);
    expect(desktopControls(box).stageEvents).toEqual([sample]);
  });

  it.each([
    ["muéstrame el video de la playa", "file_attached", STAGE_DEMO_FILES.video],
    ["Enséñame el contrato", "file_attached", STAGE_DEMO_FILES.pdf],
    ["muéstrame las fotos de la playa", "file_series", STAGE_DEMO_FILES.photos[0]],
  ])("answer %j in the demo chat with a %s line", async (message, type, first) => {
    const lines = (await (await post("chat/stream", { message })).text())
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line) as { type: string; content: Record<string, unknown> });
    const line = lines.find((l) => l.type === type);
    const record = type === "file_series" ? (line?.content.items as unknown[])[0] : line?.content;
    expect(record).toMatchObject({ rel_path: first, view: { kind: expect.any(String) } });
  });
});

describe("the stage viewer's URLs", () => {
  const viewToken = async (relPath: string) => {
    const answer = await fetch(
      `${box.url}/api/v1/cloud/file/view-token?rel_path=${encodeURIComponent(relPath)}`,
      { headers: { Authorization: `Bearer ${token}` } },
    );
    return ((await answer.json()) as { token: string }).token;
  };
  const get = (path: string, relPath: string, t: string, extra = "", headers = {}) =>
    fetch(
      `${box.url}/api/v1/${path}?rel_path=${encodeURIComponent(relPath)}&t=${encodeURIComponent(t)}${extra}`,
      { headers },
    );

  it("open only with the token issued for that file, and say 404 once the file is gone", async () => {
    const photo = STAGE_DEMO_FILES.photos[0];
    const t = await viewToken(photo);
    const other = await viewToken(STAGE_DEMO_FILES.pdf);
    expect((await get("cloud/file/preview", photo, t)).status).toBe(200);
    expect((await get("cloud/file/preview", photo, other)).status).toBe(403);
    expect((await get("cloud/file/preview", photo, "")).status).toBe(422);
    // Without a token the path is the cloud library's, which asks for a session.
    const library = await fetch(
      `${box.url}/api/v1/cloud/file/preview?rel_path=${encodeURIComponent(photo)}`,
    );
    expect(library.status).toBe(401);
    box.state.userFiles.delete(photo);
    expect((await get("cloud/file/preview", photo, t)).status).toBe(404);
  });

  it("give a probe's first bytes, the photos as real pictures, and ranges of a stream", async () => {
    const photo = STAGE_DEMO_FILES.photos[0];
    const probe = await get("cloud/file/preview", photo, await viewToken(photo), "&max_bytes=16");
    expect(probe.headers.get("content-type")).toBe("image/png");
    expect((await probe.arrayBuffer()).byteLength).toBe(16);

    const video = STAGE_DEMO_FILES.video;
    const t = await viewToken(video);
    const part = await get("media/stream", video, t, "", { Range: "bytes=8-11" });
    expect(part.status).toBe(206);
    expect(part.headers.get("content-type")).toBe("video/webm");
    expect(part.headers.get("content-range")).toBe("bytes 8-11/12");
    expect(Buffer.from(await part.arrayBuffer()).toString()).toBe("webm");
    expect((await get("media/stream", video, t, "", { Range: "bytes=99-" })).status).toBe(416);
    expect(await (await get("cloud/file/media-info", video, t)).json()).toEqual({
      playable: true,
      reason: "",
    });
  });

  it("render the demo PDF's three pages and nothing past them", async () => {
    const pdf = STAGE_DEMO_FILES.pdf;
    const t = await viewToken(pdf);
    expect(await (await get("cloud/file/pdf-info", pdf, t)).json()).toEqual({
      renderable: true,
      pages: 3,
    });
    const statuses = await Promise.all(
      ["0", "2", "3", "-1"].map(async (page) => {
        return (await get("cloud/file/pdf-page", pdf, t, `&page=${page}&dpi=144`)).status;
      }),
    );
    expect(statuses).toEqual([200, 200, 404, 404]);
  });
});
