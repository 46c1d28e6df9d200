import { afterEach, describe, expect, it, vi } from "vitest";
import {
  cloudRequestCount,
  installCloudRequestCounter,
  isLocalAddress,
  resetCloudRequestCounter,
  subscribeCloudRequests,
} from "./cloudCounter";

const PAGE = "http://127.0.0.1:4173";

describe("which addresses count as the cloud", () => {
  it.each([
    ["https://api.example.com/v1", false],
    ["http://172.15.0.1/", false],
    ["http://172.16.0.1/", true],
    ["http://172.31.255.255/", true],
    ["http://172.32.0.1/", false],
    ["http://100.63.255.255/", false],
    ["http://100.64.0.1/", true],
    ["http://100.127.255.255/", true],
    ["http://100.128.0.1/", false],
    ["http://10.1.2.3:8000/api/v1/x", true],
    ["http://192.168.1.20/", true],
    ["http://192.169.1.20/", false],
    ["http://127.9.9.9/", true],
    ["http://[fd12:3456::1]:8000/", true],
    ["http://[fe80::1]/", false],
    ["http://[2001:db8::1]/", false],
    ["http://[::1]/", true],
    ["http://LOCALHOST:3000/", true],
    ["http://printer.local/status", true],
    ["http://caja.netbird.cloud/api", true],
    ["http://caja.netbird.selfhosted/api", true],
    ["http://netbird.cloud.example.com/", false],
    ["http://evil-netbird.cloud/", false],
    ["/api/v1/auth/status", true],
    ["relative/path", true],
    ["//api.example.com/x", false],
    ["//192.168.1.2/x", true],
    ["blob:http://127.0.0.1:4173/4b1e", true],
    ["data:text/plain,hola", true],
    [`${PAGE}/assets/x.js`, true],
    ["http://", true],
  ])("%s local: %s", (address, local) => {
    expect(isLocalAddress(address, PAGE)).toBe(local);
  });
});

describe("the counter around fetch", () => {
  afterEach(() => resetCloudRequestCounter());

  it("counts cloud fetches live, once installed however often the page starts, and never sockets", async () => {
    const target = { fetch: vi.fn(async () => new Response("ok")) as unknown as typeof fetch };
    const socketBefore = window.WebSocket;
    installCloudRequestCounter(target);
    installCloudRequestCounter(target);
    const seen: number[] = [];
    subscribeCloudRequests(() => seen.push(cloudRequestCount()));
    await target.fetch("https://api.example.com/a");
    await target.fetch(new URL("https://api.example.com/b"));
    await target.fetch(new Request("http://10.0.0.2/c"));
    await target.fetch("/api/v1/x");
    expect(cloudRequestCount()).toBe(2);
    expect(seen).toEqual([1, 2]);
    expect(window.WebSocket).toBe(socketBefore);
  });
});
