// The fake box must refuse what the real box (or a browser talking to it) would refuse, or the
// client's tests prove nothing; these cases pin the strict parts down.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";
import { startFakeBox, type FakeBox } from "./index";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox({ allowedOrigins: ["app://velmora"] });
});
afterEach(async () => {
  await box.stop();
});

const preflight = (origin: string, headers: string) =>
  fetch(`${box.url}/api/v1/auth/refresh`, {
    method: "OPTIONS",
    headers: {
      Origin: origin,
      "Access-Control-Request-Method": "POST",
      "Access-Control-Request-Headers": headers,
    },
  });

describe("fake box", () => {
  it.each([
    ["app://velmora", "content-type,x-device-id,x-device-platform,x-device-name", 204],
    ["app://velmora", "authorization,x-workspace-id,x-refresh-rotation,x-device-trust", 204],
    ["app://velmora", "x-something-else", 403],
    ["http://evil.example", "content-type", 403],
  ])("answers a preflight from %s for %s with %i", async (origin, headers, status) => {
    const response = await preflight(origin, headers);
    expect(response.status).toBe(status);
    expect(response.headers.get("access-control-allow-origin")).toBe(
      status === 204 ? origin : null,
    );
  });

  it("exposes its headers to the page on a real answer", async () => {
    const response = await fetch(`${box.url}/api/v1/health/live`, {
      headers: { Origin: "app://velmora" },
    });
    expect(response.headers.get("access-control-expose-headers")).toContain("Content-Disposition");
  });

  it("refuses an access token once its clock passes the expiry", async () => {
    const token = box.state.issueAccess("p-ana", null);
    const ask = () =>
      fetch(`${box.url}/api/v1/auth/profiles`, { headers: { Authorization: `Bearer ${token}` } });
    expect((await ask()).status).toBe(200);
    box.clock.advance(box.state.accessTtlSeconds * 1000 + 1000);
    expect((await ask()).status).toBe(401);
  });

  it("accepts a rotated-away refresh token no more", async () => {
    const rt = box.state.issueRefresh("p-ana", null);
    const refresh = () =>
      fetch(`${box.url}/api/v1/auth/refresh`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Refresh-Rotation": "1" },
        body: JSON.stringify({ refresh_token: rt }),
      });
    const first = await refresh();
    expect(first.status).toBe(200);
    expect(((await first.json()) as { refresh_token: string }).refresh_token).not.toBe(rt);
    expect((await refresh()).status).toBe(401);
  });
});

describe("fake box paths", () => {
  const signedIn = () => ({ Authorization: `Bearer ${box.state.issueAccess("p-ana", null)}` });

  it.each([
    ["conversations/", 200, 1],
    ["conversations", 404, 0],
    ["/conversations/", 404, 0],
    ["conversations//", 404, 0],
  ])("routes %s under the API root with %i, as the box spells it", async (path, status, seen) => {
    const response = await fetch(`${box.url}/api/v1/${path}?limit=50`, { headers: signedIn() });
    expect(response.status).toBe(status);
    expect(box.requests("GET", "conversations/")).toHaveLength(seen);
  });

  it("finds a request by the path it was sent to, its trailing slash included", async () => {
    await fetch(`${box.url}/api/v1/conversations`, { headers: signedIn() });
    expect(box.requests("GET", "conversations")).toHaveLength(1);
    expect(box.requests("GET", "conversations/")).toHaveLength(0);
    expect(box.requests("GET", "conversations")[0].closedEarly).toBeUndefined();
  });

  it("scripts a path with `:id` segments, an exact path first", async () => {
    box.script("GET", "conversations/:id/messages", { status: 503 }, { status: 502 });
    box.script("GET", "conversations/abc/messages", { status: 500 });
    const get = (id: string) =>
      fetch(`${box.url}/api/v1/conversations/${id}/messages`, { headers: signedIn() });
    expect((await get("abc")).status).toBe(500);
    expect((await get("abc")).status).toBe(503);
    expect((await get("xyz")).status).toBe(502);
    expect((await get("xyz")).status).toBe(404);
  });

  it("writes down a client that closed a stream before its end", async () => {
    box.script("POST", "chat/stream", {
      chunks: ['{"type":"text","content":"a"}\n', "…"],
      chunkDelayMs: 1500,
    });
    const controller = new AbortController();
    const response = await fetch(`${box.url}/api/v1/chat/stream`, {
      method: "POST",
      headers: signedIn(),
      signal: controller.signal,
    });
    await response.body?.getReader().read();
    controller.abort();
    await vi.waitFor(() => expect(box.requests("POST", "chat/stream")[0].closedEarly).toBe(true));
  });
});

describe("fake box outage", () => {
  it("drops the open socket, resets every request while it lasts and answers again after", async () => {
    const token = box.state.issueAccess("p-ana", null);
    const client = new WebSocket(
      `ws://127.0.0.1:${box.port}/api/v1/notifications/ws?token=${token}`,
    );
    const closed = new Promise<number>((resolve) => client.on("close", resolve));
    const socket = await box.waitForSocket(1);
    expect(socket.closedAt).toBeUndefined();
    const live = () => fetch(`${box.url}/api/v1/health/live`).then((r) => r.status);
    const startedAt = Date.now();
    const over = box.outage(400);
    expect(await closed).toBe(1006);
    expect(socket.open).toBe(false);
    expect(socket.closedAt).toBeGreaterThanOrEqual(startedAt);
    await expect(live()).rejects.toThrow();
    await over;
    expect(await live()).toBe(200);
  });
});
