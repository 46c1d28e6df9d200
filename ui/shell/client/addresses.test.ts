import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { readStorage, writeStorage } from "../../platform";

type Addresses = typeof import("./addresses");

// The bases are read once when the module loads, so each case loads it afresh.
async function load(stored: Record<string, string> = {}): Promise<Addresses> {
  vi.resetModules();
  window.localStorage.clear();
  for (const [key, value] of Object.entries(stored)) writeStorage(key, value);
  return import("./addresses");
}

describe("box addresses", () => {
  it("stores a mesh base without its trailing slashes and makes it the API root", async () => {
    const a = await load();
    a.setMeshBase("http://10.0.0.5:8000///");
    expect(readStorage("_mesh_base")).toBe("http://10.0.0.5:8000");
    expect(a.apiBase).toBe("http://10.0.0.5:8000/api/v1");
    a.setMeshBase("");
    expect(readStorage("_mesh_base")).toBeNull();
    expect(a.apiBase).toBe(`${a.effectiveBase()}/api/v1`);
  });

  it("keeps the active base when the LAN base changes", async () => {
    const a = await load({ _mesh_base: "http://mesh.local" });
    a.setLanBase("http://192.168.1.9/");
    expect(readStorage("_lan_base")).toBe("http://192.168.1.9");
    expect(a.apiBase).toBe("http://mesh.local/api/v1");
  });

  it.each([
    ["https://box.example", "wss://box.example"],
    ["http://127.0.0.1:9", "ws://127.0.0.1:9"],
  ])("turns %s into the socket root %s", async (base, ws) => {
    const a = await load({ _mesh_base: base });
    expect(a.wsBase()).toBe(ws);
  });

  it.each([
    ["HTTPS://cdn.example/x.png", "HTTPS://cdn.example/x.png"],
    ["/api/v1/files/a", "http://mesh.local/api/v1/files/a"],
    ["api/v1/files/a", "http://mesh.local/api/v1/files/a"],
  ])("absoluteUrl(%s) is %s", async (path, url) => {
    const a = await load({ _mesh_base: "http://mesh.local" });
    expect(a.absoluteUrl(path)).toBe(url);
  });

  it.each([
    ["auth/status", "http://mesh.local/api/v1/auth/status"],
    ["/system/update/status", "http://mesh.local/api/v1/system/update/status"],
    ["files/", "http://mesh.local/api/v1/files/"],
  ])("joins %s under the API root with one slash", async (path, url) => {
    const a = await load({ _mesh_base: "http://mesh.local" });
    expect(a.apiUrl(path)).toBe(url);
  });

  it.each([
    ["http://mesh.local/api/v1/x", true],
    ["http://mesh.local:8080/api/v1/x", false],
    ["https://mesh.local/api/v1/x", false],
    ["http://evil.example/api/v1/x", false],
    ["/api/v1/x", false],
  ])("counts %s as the box's origin: %s", async (url, own) => {
    const a = await load({ _mesh_base: "http://mesh.local" });
    expect(a.isBoxUrl(url)).toBe(own);
  });
});

describe("resolveBase", () => {
  let lan: FakeBox;
  let mesh: FakeBox;
  beforeEach(async () => {
    [lan, mesh] = await Promise.all([startFakeBox(), startFakeBox()]);
  });
  afterEach(async () => {
    await Promise.all([lan.stop(), mesh.stop()]);
  });

  it("gives false without a request when no base is stored", async () => {
    const spy = vi.spyOn(globalThis, "fetch");
    const a = await load();
    await expect(a.resolveBase()).resolves.toBe(false);
    expect(spy).not.toHaveBeenCalled();
    expect(a.apiBase).toBe(`${a.effectiveBase()}/api/v1`);
    spy.mockRestore();
  });

  it("takes the LAN base when only it answers", async () => {
    mesh.scriptAlways("GET", "auth/status", { status: 503 });
    const a = await load({ _mesh_base: mesh.url, _lan_base: lan.url });
    await expect(a.resolveBase()).resolves.toBe(true);
    expect(a.apiBase).toBe(`${lan.url}/api/v1`);
  });

  it("keeps the mesh base active when neither answers", async () => {
    mesh.scriptAlways("GET", "auth/status", { abort: true });
    lan.scriptAlways("GET", "auth/status", { status: 500 });
    const a = await load({ _mesh_base: mesh.url, _lan_base: lan.url });
    a.setLanBase(lan.url);
    await expect(a.resolveBase()).resolves.toBe(false);
    expect(a.apiBase).toBe(`${mesh.url}/api/v1`);
  });
});
