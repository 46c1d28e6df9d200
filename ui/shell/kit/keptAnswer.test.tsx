import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { clearSession, setSessionTokens } from "../client";
import { useKeptAnswer } from "./keptAnswer";

afterEach(async () => {
  cleanup();
  await clearSession();
});

const tokenOf = (sub: string) =>
  `e30.${btoa(JSON.stringify({ sub, jti: "1" })).replace(/=+$/, "")}.firma`;
const signIn = (profile: string) => act(() => setSessionTokens(tokenOf(profile), "rt"));

describe("useKeptAnswer", () => {
  it("shows the last answer while the next is on its way, then the next", async () => {
    await signIn("p-ana");
    const first = ["fila 1"];
    const next = ["fila 9"];
    const { result, rerender } = renderHook(({ answer }) => useKeptAnswer(answer), {
      initialProps: { answer: undefined as string[] | undefined },
    });
    expect(result.current).toBeUndefined();
    rerender({ answer: first });
    rerender({ answer: undefined });
    expect(result.current).toBe(first);
    rerender({ answer: next });
    rerender({ answer: undefined });
    expect(result.current).toBe(next);
  });

  it("drops what another profile was shown once the profile switches", async () => {
    await signIn("p-ana");
    const { result, rerender } = renderHook(({ answer }) => useKeptAnswer(answer), {
      initialProps: { answer: ["Nota de Ana"] as string[] | undefined },
    });
    rerender({ answer: undefined });
    expect(result.current).toEqual(["Nota de Ana"]);
    await signIn("p-beto");
    expect(result.current).toBeUndefined();
    rerender({ answer: ["Nota de Beto"] });
    rerender({ answer: undefined });
    expect(result.current).toEqual(["Nota de Beto"]);
    await signIn("p-ana");
    expect(result.current).toBeUndefined();
  });
});
