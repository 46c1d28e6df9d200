import { describe, expect, it } from "vitest";
import { isDesktopHost } from "../../platform";
import { fakeHostForTest } from "../../testing/fakeHost";
import {
  emitIslandAccent,
  emitIslandAck,
  emitIslandAction,
  emitIslandAmplitude,
  emitIslandHello,
  emitIslandNotify,
  emitIslandOpen,
  emitIslandState,
  emitIslandVoz,
  emitMainVisible,
  onIslandHello,
  repositionIsland,
} from "./bus";
import { isMainPresent, pushMainVisibility } from "./visibility";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** What the main window sent, as [event, payload] pairs. */
function sentBy(host: ReturnType<typeof fakeHostForTest>) {
  return host.callsTo("shell.event.emit").map((c) => [c.args.event, c.args.payload]);
}

describe("the island bus", () => {
  it.each([
    ["idle", "idle"],
    ["listening", "listening"],
    ["processing", "thinking"],
    ["thinking", "thinking"],
    ["speaking", "speaking"],
    ["dictating", "dictating"],
    ["recording", "idle"],
    ["constructor", "idle"],
    [undefined, "idle"],
  ])("sends the voice state %j as %j", async (state, sent) => {
    const host = fakeHostForTest();
    emitIslandState(state);
    await flush();
    expect(sentBy(host)).toEqual([["island:state", sent]]);
  });

  it.each([
    [0.4, 0.4],
    [1.7, 1],
    [-1, 0],
    [undefined, 0],
    [Number.NaN, 0],
  ])("sends the level %j as %j", async (level, sent) => {
    const host = fakeHostForTest();
    emitIslandAmplitude(level);
    await flush();
    expect(sentBy(host)).toEqual([["island:amplitude", sent]]);
  });

  it.each([
    [
      "an empty notice gets every default",
      {},
      { title: "Velmora", body: "", deeplink: null, actions: [], signalId: null },
    ],
    [
      "actions without a signal are dropped",
      { title: "Aviso", body: "Hola", actions: ["schedule", "dismiss"] },
      { title: "Aviso", body: "Hola", deeplink: null, actions: [], signalId: null },
    ],
    [
      "actions travel with their signal",
      {
        title: "WhatsApp",
        deeplink: "/whatsapp-signals",
        actions: ["schedule", 3],
        signalId: "s1",
      },
      {
        title: "WhatsApp",
        body: "",
        deeplink: "/whatsapp-signals",
        actions: ["schedule"],
        signalId: "s1",
      },
    ],
    [
      "fields of another type count as missing",
      { title: 7, body: null, deeplink: 5, actions: "schedule", signalId: "" },
      { title: "Velmora", body: "", deeplink: null, actions: [], signalId: null },
    ],
  ])("notify: %s", async (_, notice, sent) => {
    const host = fakeHostForTest();
    emitIslandNotify(notice);
    await flush();
    expect(sentBy(host)).toEqual([["island:notify", sent]]);
  });

  it.each([
    [
      "an action with its signal",
      () => emitIslandAction({ signalId: "s1", action: "dismiss" }),
      [["island:action", { signalId: "s1", action: "dismiss" }]],
    ],
    ["an action without a signal", () => emitIslandAction({ action: "dismiss" }), []],
    ["a signal without an action", () => emitIslandAction({ signalId: "s1" }), []],
    ["a path to open", () => emitIslandOpen("/pendings"), [["island:open", "/pendings"]]],
    ["an empty path", () => emitIslandOpen(""), []],
    ["a path that is no text", () => emitIslandOpen({ path: "/pendings" }), []],
    ["an accent with spaces", () => emitIslandAccent("  #0369a1 "), [["island:accent", "#0369a1"]]],
    ["a blank accent", () => emitIslandAccent("  "), []],
    ["an acknowledgement", () => emitIslandAck("Agendado"), [["island:flash", "Agendado"]]],
    ["an acknowledgement without text", () => emitIslandAck(), [["island:flash", null]]],
    ["hello", () => emitIslandHello(), [["island:hello", true]]],
    ["main's visibility", () => emitMainVisible(false), [["island:main-visible", false]]],
    [
      "the captions",
      () => emitIslandVoz({ oye: "hola", dice: "", hace: "" }),
      [["island:voz", { oye: "hola", dice: "", hace: "" }]],
    ],
  ])("sends %s as the islands read it", async (_, send, sent) => {
    const host = fakeHostForTest();
    send();
    await flush();
    expect(sentBy(host)).toEqual(sent);
  });

  it("puts the island back in place, and a refusal reaches nobody", async () => {
    const host = fakeHostForTest().fail("reposition_island", "sin ventana");
    repositionIsland();
    await flush();
    expect(host.callsTo("reposition_island")).toHaveLength(1);
  });

  it("swallows a host that refuses to send", async () => {
    const host = fakeHostForTest().fail("shell.event.emit", "ventana cerrada");
    emitIslandState("listening");
    emitIslandNotify({ title: "Aviso" });
    await flush();
    expect(host.callsTo("shell.event.emit")).toHaveLength(2);
  });

  it("hears each hello until it stops", async () => {
    const host = fakeHostForTest();
    let hellos = 0;
    const stop = onIslandHello(() => (hellos += 1));
    await flush();
    host.emit("island:hello", true);
    stop();
    host.emit("island:hello", true);
    expect(hellos).toBe(1);
  });

  it("is silent outside the desktop host, and main counts as present there", async () => {
    emitIslandState("listening");
    emitIslandAmplitude(0.5);
    emitIslandVoz({ oye: "", dice: "", hace: "" });
    emitIslandAck("Agendado");
    emitIslandNotify({ title: "Aviso" });
    emitIslandAction({ signalId: "s1", action: "schedule" });
    emitIslandOpen("/pendings");
    emitIslandHello();
    emitIslandAccent("#fff");
    emitMainVisible(true);
    repositionIsland();
    pushMainVisibility();
    expect(onIslandHello(() => undefined)).toBeTypeOf("function");
    await expect(isMainPresent()).resolves.toBe(true);
    // Nothing was there to call: the calls above returned without a host and without throwing.
    expect(isDesktopHost()).toBe(false);
  });
});
