import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { clearSession, setSessionTokens } from "../client";
import { useBoxPages } from "./boxPages";

afterEach(async () => {
  cleanup();
  await clearSession();
});

const claims = (sub: string) =>
  btoa(JSON.stringify({ sub, jti: "1" }))
    .replace(/=+$/, "")
    .replace(/\+/g, "-");
const signIn = (profile: string) =>
  act(() => setSessionTokens(`e30.${claims(profile)}.firma`, "rt"));

interface Page {
  names: string[];
  total: number;
}
interface Read {
  who: string;
  offset: number;
  settle(page: Page): void;
  fail(): void;
}

/** The box as the test answers it: each page waits until the test settles it. */
function pagedBox() {
  const reads: Read[] = [];
  let who = "";
  return {
    reads,
    as: async (profile: string) => {
      who = profile;
      await signIn(profile);
    },
    read: (offset: number) =>
      new Promise<Page>((settle, reject) => {
        reads.push({ who, offset, settle, fail: () => reject(new Error("caída")) });
      }),
  };
}

// The cache tells its screens on a timer of its own: a few turns later the screen shows it.
const settled = () =>
  act(async () => {
    for (let turn = 0; turn < 3; turn += 1) await new Promise((next) => setTimeout(next, 0));
  });
const answer = async (read: Read, page: Page) => {
  read.settle(page);
  await settled();
};
const pageOf = (who: string, from: number, total = 6) => ({
  names: [0, 1].map((i) => `${who} ${from + i}`),
  total,
});

function Names({ read }: { read: (offset: number) => Promise<Page> }) {
  const paged = useBoxPages<Page>({
    key: ["names"],
    read,
    next: (pages) => {
      const shown = pages.reduce((n, page) => n + page.names.length, 0);
      return shown < (pages.at(-1)?.total ?? 0) ? shown : null;
    },
  });
  const said = paged.failure?.message ?? "";
  return (
    <div>
      <p>{paged.pages?.flatMap((page) => page.names).join(", ") ?? "Cargando…"}</p>
      {said && <p role="alert">{said}</p>}
      {paged.hasMore && (
        <button type="button" onClick={() => void paged.more()}>
          Ver más
        </button>
      )}
      <button type="button" onClick={() => void paged.reload()}>
        De nuevo
      </button>
    </div>
  );
}

describe("a paged read", () => {
  it.each([
    ["before", true],
    ["after", false],
  ])(
    "a page of the old profile arriving %s the new profile's first shows nothing of it",
    async (_, first) => {
      const box = pagedBox();
      await box.as("Ana");
      render(<Names read={box.read} />);
      await answer(box.reads[0], pageOf("Ana", 0));
      fireEvent.click(screen.getByRole("button", { name: "Ver más" }));
      await box.as("Beto");
      expect(box.reads.map((r) => [r.who, r.offset])).toEqual([
        ["Ana", 0],
        ["Ana", 2],
        ["Beto", 0],
      ]);
      const [, ana, beto] = box.reads;
      if (first) await answer(ana, pageOf("Ana", 2));
      await answer(beto, pageOf("Beto", 0));
      if (!first) await answer(ana, pageOf("Ana", 2));
      expect(screen.getByText("Beto 0, Beto 1")).toBeTruthy();
      expect(screen.queryByText(/Ana/)).toBeNull();
    },
  );

  it("reads each page once, and reads only the first again in place of them all", async () => {
    const box = pagedBox();
    await box.as("Ana");
    const offsets = () => box.reads.map((r) => r.offset);
    const view = render(<Names read={box.read} />);
    await answer(box.reads[0], pageOf("Ana", 0));
    for (const from of [2, 4]) {
      fireEvent.click(screen.getByRole("button", { name: "Ver más" }));
      await answer(box.reads[box.reads.length - 1], pageOf("Ana", from));
    }
    expect(offsets()).toEqual([0, 2, 4]);
    expect(screen.queryByRole("button", { name: "Ver más" })).toBeNull();

    // Closed and opened again, it starts from the first page alone.
    view.unmount();
    await settled();
    render(<Names read={box.read} />);
    await settled();
    expect(offsets()).toEqual([0, 2, 4, 0]);
    await answer(box.reads[3], pageOf("Ana", 0));
    fireEvent.click(screen.getByRole("button", { name: "Ver más" }));
    await answer(box.reads[4], pageOf("Ana", 2));

    fireEvent.click(screen.getByRole("button", { name: "De nuevo" }));
    await settled();
    expect(offsets()).toEqual([0, 2, 4, 0, 2, 0]);
    // What was shown stays until the first page comes back, and then it alone shows.
    expect(screen.getByText("Ana 0, Ana 1, Ana 2, Ana 3")).toBeTruthy();
    await answer(box.reads[5], pageOf("Ana", 0, 4));
    expect(screen.getByText("Ana 0, Ana 1")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Ver más" })).toBeTruthy();
  });

  it("keeps the pages shown when the next one fails, and shows a failed first page", async () => {
    const box = pagedBox();
    await box.as("Ana");
    render(<Names read={box.read} />);
    await answer(box.reads[0], pageOf("Ana", 0));
    fireEvent.click(screen.getByRole("button", { name: "Ver más" }));
    box.reads[1].fail();
    await settled();
    expect(screen.getByText("Ana 0, Ana 1")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "De nuevo" }));
    await settled();
    box.reads[2].fail();
    await settled();
    expect(screen.getByRole("alert").textContent).toBe("caída");
  });
});
