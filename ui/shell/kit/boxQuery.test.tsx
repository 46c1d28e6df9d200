import { act, cleanup, render, screen } from "@testing-library/react";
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
  const reads: { who: string; settle(list: string[]): void }[] = [];
  let who = "";
  return {
    reads,
    signIn: async (profile: string, jti = "1") => {
      who = profile;
      await act(() => setSessionTokens(tokenOf(profile, jti), "rt"));
    },
    read: () =>
      new Promise<string[]>((settle) => {
        reads.push({ who, settle });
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
const answer = async (read: { settle(list: string[]): void }, list: string[]) =>
  act(async () => {
    read.settle(list);
    for (let turn = 0; turn < 3; turn += 1) await new Promise((next) => setTimeout(next, 0));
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
