// The script the Linux host injects into its pages, run in a fresh jsdom page per case against a
// fake message handler.
import { JSDOM } from "jsdom";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it, vi } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const source = readFileSync(resolve(here, "../../src/platform/linux/webkit_bridge.js"), "utf8");

interface PageGlobals {
  __VELMORA_BRIDGE__?: { label: string; invoke(name: string, args?: unknown): Promise<unknown> };
  __VELMORA_EVENTS__?: {
    subscribe(listener: (event: string, payload: unknown) => void): () => void;
  };
  __VELMORA_DELIVER__?: (event: string, payload: unknown) => void;
  webkit?: unknown;
  eval(code: string): unknown;
  setTimeout: typeof setTimeout;
}

function page(answer?: (message: Record<string, unknown>) => string) {
  const sent: Array<Record<string, unknown>> = [];
  const win = new JSDOM("<!doctype html>", { runScripts: "outside-only" })
    .window as unknown as PageGlobals;
  if (answer) {
    win.webkit = {
      messageHandlers: {
        velmora: {
          postMessage: (text: string) => {
            const message = JSON.parse(text) as Record<string, unknown>;
            sent.push(message);
            return Promise.resolve(answer(message));
          },
        },
      },
    };
  }
  const inject = (label: string, token: string) =>
    win.eval(
      source
        .replace("__VELMORA_LABEL__", JSON.stringify(label))
        .replace("__VELMORA_TOKEN__", JSON.stringify(token)),
    );
  inject("main", "t0k3n");
  return { win, sent, inject };
}

function installed<T>(value: T | undefined): T {
  if (value === undefined) throw new Error("the bridge is not installed");
  return value;
}

const ok = (value: unknown) => () => JSON.stringify({ ok: true, value });

describe("the injected bridge", () => {
  it("installs nothing where the host's message handler is missing", () => {
    const { win } = page();
    expect(win.__VELMORA_BRIDGE__).toBeUndefined();
    expect(win.__VELMORA_EVENTS__).toBeUndefined();
  });

  it("sends name, payload and token, and resolves with the reply's value", async () => {
    const { win, sent } = page(ok({ path: "/a", name: "a" }));
    await expect(
      installed(win.__VELMORA_BRIDGE__).invoke("desktop_take_pending_file"),
    ).resolves.toEqual({
      path: "/a",
      name: "a",
    });
    expect(sent).toEqual([{ token: "t0k3n", name: "desktop_take_pending_file", payload: {} }]);
    expect(installed(win.__VELMORA_BRIDGE__).label).toBe("main");
  });

  it("rejects with the plain failure text, and with a fixed text for an unreadable reply", async () => {
    const replies = [
      JSON.stringify({ ok: false, error: "Command x not allowed by ACL" }),
      "not json",
      JSON.stringify({ ok: false }),
      JSON.stringify(null),
    ];
    const { win } = page(() => replies.shift() ?? "");
    const results = [];
    for (let i = 0; i < 4; ++i)
      results.push(
        await installed(win.__VELMORA_BRIDGE__)
          .invoke("x")
          .catch((e: unknown) => e),
      );
    expect(results).toEqual([
      "Command x not allowed by ACL",
      "respuesta ilegible del host",
      "respuesta ilegible del host",
      "respuesta ilegible del host",
    ]);
  });

  it("carries raw bytes as Base64 instead of a JSON payload", async () => {
    const { win, sent } = page(ok(null));
    await installed(win.__VELMORA_BRIDGE__).invoke(
      "desktop_set_tray_icon",
      new Uint8Array([0, 255, 16]),
    );
    const big = new Uint8Array(100_000).fill(7);
    await installed(win.__VELMORA_BRIDGE__).invoke("x", big.buffer);
    expect(sent[0]).toEqual({ token: "t0k3n", name: "desktop_set_tray_icon", bytes: "AP8Q" });
    expect(Buffer.from(sent[1].bytes as string, "base64")).toEqual(Buffer.from(big));
  });

  it("rejects a payload that cannot be written as JSON without calling the host", async () => {
    const { win, sent } = page(ok(null));
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(installed(win.__VELMORA_BRIDGE__).invoke("x", cyclic)).rejects.toEqual(
      expect.any(String),
    );
    expect(sent).toEqual([]);
  });

  it("delivers events to every subscriber until it unsubscribes, past a throwing one", () => {
    const { win } = page(ok(null));
    const seen: unknown[] = [];
    const timers = vi.fn();
    win.setTimeout = timers as unknown as typeof setTimeout;
    installed(win.__VELMORA_EVENTS__).subscribe(() => {
      throw new Error("listener bug");
    });
    const stop = installed(win.__VELMORA_EVENTS__).subscribe((event, payload) =>
      seen.push([event, payload]),
    );
    installed(win.__VELMORA_DELIVER__)("island:hot", true);
    stop();
    installed(win.__VELMORA_DELIVER__)("island:hot", false);
    expect(seen).toEqual([["island:hot", true]]);
    expect(timers).toHaveBeenCalledTimes(2); // the listener's error is rethrown outside delivery
  });

  it("cannot be replaced by the page or injected twice", () => {
    const { win, inject } = page(ok(null));
    const before = win.__VELMORA_BRIDGE__;
    expect(
      win.eval(
        "'use strict'; try { window.__VELMORA_BRIDGE__ = {}; 'replaced' } catch (e) { 'refused' }",
      ),
    ).toBe("refused");
    inject("island", "other");
    expect(win.__VELMORA_BRIDGE__).toBe(before);
    expect(installed(win.__VELMORA_BRIDGE__).label).toBe("main");
  });
});
