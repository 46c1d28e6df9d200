import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { clearSession, setSessionTokens, setWorkspaceId } from "../client";
import { invalidateBoxQuery, useBoxQuery } from "./boxQuery";

afterEach(async () => {
  cleanup();
  await clearSession();
});

const claims = (sub: string, jti: string) =>
  btoa(JSON.stringify({ sub, jti })).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_");
const tokenOf = (sub: string, jti = "1") => `e30.${claims(sub, jti)}.firma`;

/** The box as the test answers it: each read waits until the test settles it. */
function deferredBox() {
  const reads: { who: string; what: unknown; settle(list: string[]): void; fail(): void }[] = [];
  let who = "";
  return {
    reads,
    signIn: async (profile: string, jti = "1") => {
      who = profile;
      await act(() => setSessionTokens(tokenOf(profile, jti), "rt"));
    },
    read: (what?: unknown) =>
      new Promise<string[]>((settle, reject) => {
        reads.push({ who, what, settle, fail: () => reject(new Error("No se pudo leer.")) });
      }),
  };
}

function Names({ read }: { read: () => Promise<string[]> }) {
  const query = useBoxQuery({ key: ["names"], read });
  if (query.isPending) return <p>Cargando…</p>;
  return <p>{query.data?.join(", ")}</p>;
}

// The cache tells its screens on a timer of its own, set once the answer is taken in: a few
// turns of timers later the screen shows whatever the cache holds.
const turns = async () => {
  for (let turn = 0; turn < 3; turn += 1) await new Promise((next) => setTimeout(next, 0));
};
const answer = async (read: { settle(list: string[]): void }, list: string[]) =>
  act(async () => {
    read.settle(list);
    await turns();
  });

describe("useBoxQuery across a profile switch", () => {
  it.each([
    ["before", true],
    ["after", false],
  ])("an answer for the old profile arriving %s the new one's shows nothing", async (_, first) => {
    const box = deferredBox();
    await box.signIn("p-ana");
    render(<Names read={box.read} />);
    await box.signIn("p-beto");
    expect(box.reads.map((r) => r.who)).toEqual(["p-ana", "p-beto"]);
    const [ana, beto] = box.reads;
    if (first) {
      await answer(ana, ["Nota de Ana"]);
      expect(screen.getByText("Cargando…")).toBeTruthy();
    }
    await answer(beto, ["Nota de Beto"]);
    if (!first) await answer(ana, ["Nota de Ana"]);
    expect(await screen.findByText("Nota de Beto")).toBeTruthy();
    expect(screen.queryByText(/Ana/)).toBeNull();
  });

  it("reads again when the workspace changes, and not when the same profile's token is renewed", async () => {
    const box = deferredBox();
    await box.signIn("p-ana");
    render(<Names read={box.read} />);
    await answer(box.reads[0], ["Casa"]);
    await box.signIn("p-ana", "2");
    expect(box.reads).toHaveLength(1);
    await act(() => setWorkspaceId("ws-oficina"));
    expect(box.reads).toHaveLength(2);
    await answer(box.reads[1], ["Oficina"]);
    expect(await screen.findByText("Oficina")).toBeTruthy();
  });

  it("an invalidated key reads again and keeps showing the old answer meanwhile", async () => {
    const box = deferredBox();
    await box.signIn("p-ana");
    render(<Names read={box.read} />);
    await answer(box.reads[0], ["Leche"]);
    await act(() => void invalidateBoxQuery(["names"]));
    expect(box.reads).toHaveLength(2);
    expect(screen.getByText("Leche")).toBeTruthy();
    await answer(box.reads[1], ["Leche", "Pan"]);
    expect(await screen.findByText("Leche, Pan")).toBeTruthy();
  });
});

/** A paged list that keeps the page shown while the next is read. */
function Pages({ read }: { read: (page: number) => Promise<string[]> }) {
  const [page, setPage] = useState(1);
  const query = useBoxQuery({ key: ["pages", page], read: () => read(page), keepPrevious: true });
  const shown = query.isPending
    ? "Cargando…"
    : query.isError
      ? query.error.message
      : `${query.data?.join(", ") ?? ""}${query.isPlaceholderData ? " (anterior)" : ""}`;
  return (
    <>
      <p role="status">{shown}</p>
      <button type="button" onClick={() => setPage((n) => n + 1)}>
        Siguiente
      </button>
    </>
  );
}

describe("useBoxQuery keeping the answer shown while the next key reads", () => {
  const next = () => act(() => void fireEvent.click(screen.getByRole("button")));
  const shown = () => screen.getByRole("status").textContent;

  it("keeps the page before, marked, until the next lands; a failed next shows its failure", async () => {
    const box = deferredBox();
    await box.signIn("p-ana");
    render(<Pages read={box.read} />);
    expect(shown()).toBe("Cargando…");
    await answer(box.reads[0], ["Página 1"]);
    await next();
    expect(box.reads.map((r) => r.what)).toEqual([1, 2]);
    expect(shown()).toBe("Página 1 (anterior)");
    await answer(box.reads[1], ["Página 2"]);
    expect(shown()).toBe("Página 2");
    await next();
    expect(shown()).toBe("Página 2 (anterior)");
    await act(async () => {
      box.reads[2].fail();
      await turns();
    });
    expect(shown()).toBe("No se pudo leer.");
  });

  it.each([
    ["after the page before landed", false],
    ["while the page before is still kept", true],
  ])("drops the answer of the profile before on a switch %s", async (_, pending) => {
    const box = deferredBox();
    await box.signIn("p-ana");
    render(<Pages read={box.read} />);
    await answer(box.reads[0], ["Nota de Ana"]);
    if (pending) {
      await next();
      expect(shown()).toBe("Nota de Ana (anterior)");
    }
    await box.signIn("p-beto");
    expect(shown()).toBe("Cargando…");
    const beto = box.reads[box.reads.length - 1];
    expect(beto.who).toBe("p-beto");
    await answer(beto, ["Nota de Beto"]);
    expect(shown()).toBe("Nota de Beto");
    await box.signIn("p-ana");
    expect(shown()).toBe("Cargando…");
  });
});
