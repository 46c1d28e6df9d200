// The notes editor's saving: the timer, one write in flight, the latest text after it, and failed
// writes that stay unsaved.
import { describe, expect, it } from "vitest";
import { manualTimers } from "../testing/manualTimers";
import { AUTOSAVE_DELAY_MS, NoteSaver, noteStateText, type NoteSaveState } from "./noteSaver";

function saverWith(answers: ((text: string) => Promise<boolean>)[] = []) {
  const timers = manualTimers();
  const writes: string[] = [];
  const states: string[] = [];
  const pending: { text: string; resolve(ok: boolean): void }[] = [];
  const saver = new NoteSaver("", {
    write: (text) => {
      writes.push(text);
      const scripted = answers.shift();
      if (scripted) return scripted(text);
      return new Promise<boolean>((resolve) => pending.push({ text, resolve }));
    },
    onState: (state: NoteSaveState) => states.push(state.kind),
    now: () => new Date(2026, 11, 16, 9, 5).getTime(),
    setTimeout: timers.setTimeout,
    clearTimeout: timers.clearTimeout,
  });
  return { saver, timers, writes, states, pending };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the notes saver", () => {
  it("writes once, 1.2 s after the last change", async () => {
    const { saver, timers, writes, states } = saverWith([async () => true]);
    saver.change("h");
    saver.change("ho");
    // The second change replaced the first one's timer.
    expect(timers.delays()).toEqual([AUTOSAVE_DELAY_MS]);
    expect(writes).toEqual([]);
    timers.fire(AUTOSAVE_DELAY_MS);
    await settle();
    expect(writes).toEqual(["ho"]);
    expect(states).toEqual(["unsaved", "unsaved", "saving", "saved"]);
  });

  it("never lets a slow first write land after a later one: the latest text goes after it", async () => {
    const { saver, writes, pending } = saverWith();
    saver.change("uno");
    const first = saver.flush();
    saver.change("uno dos");
    const second = saver.flush();
    await settle();
    expect(writes).toEqual(["uno"]);
    pending[0].resolve(true);
    await settle();
    expect(writes).toEqual(["uno", "uno dos"]);
    pending[1].resolve(true);
    await Promise.all([first, second]);
    expect(saver.dirty).toBe(false);
  });

  it("stays unsaved after a failed write and tries again on the next save", async () => {
    const { saver, writes, states } = saverWith([async () => false, async () => true]);
    saver.change("nota");
    await saver.flush();
    expect([saver.dirty, states.at(-1)]).toEqual([true, "unsaved"]);
    await saver.flush();
    expect(writes).toEqual(["nota", "nota"]);
    expect(states.at(-1)).toBe("saved");
  });

  it.each([
    [{ kind: "idle" }, "Se guarda solo mientras escribes"],
    [{ kind: "unsaved" }, "Sin guardar"],
    [{ kind: "saving" }, "Guardando…"],
    [{ kind: "saved", at: new Date(2026, 0, 1, 9, 5).getTime() }, "Guardado a las 9:05"],
  ] as const)("reads %j as %j", (state, text) => {
    expect(noteStateText(state)).toBe(text);
  });
});
