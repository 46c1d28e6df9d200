import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { VirtualList } from "./virtualList";

const names = (n: number) => Array.from({ length: n }, (_, i) => `fila ${i + 1}`);

function Harness({ items }: { items: string[] }) {
  return (
    <div style={{ overflowY: "auto", height: 400 }}>
      <VirtualList aria-label="Filas" items={items} itemKey={(s) => s} estimateSize={40}>
        {(name, item) => (
          <li key={item.key} {...item.props}>
            {name}
          </li>
        )}
      </VirtualList>
    </div>
  );
}

afterEach(cleanup);

describe("VirtualList", () => {
  it("draws a short list whole, each row telling its place in the set", () => {
    render(<Harness items={names(12)} />);
    const rows = screen.getAllByRole("listitem");
    expect(rows).toHaveLength(12);
    expect(rows[11].getAttribute("aria-posinset")).toBe("12");
    expect(rows[11].getAttribute("aria-setsize")).toBe("12");
  });

  it("draws only a window of a long list, the set's size still the whole list's", () => {
    render(<Harness items={names(10_000)} />);
    const rows = screen.getAllByRole("listitem");
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(100);
    expect(rows[0].textContent).toBe("fila 1");
    expect(rows[0].getAttribute("aria-setsize")).toBe("10000");
  });

  it("takes the rows not drawn yet to be as tall as the first one turned out", async () => {
    // Every row is 63 px though the page thought 40: the space kept for the rows not drawn is
    // theirs at 63 px, so each row drawn later is measured as what it was thought to be.
    const height = vi
      .spyOn(HTMLElement.prototype, "offsetHeight", "get")
      .mockImplementation(function (this: HTMLElement) {
        return this.tagName === "LI" ? 63 : 0;
      });
    try {
      render(<Harness items={names(10_000)} />);
      const list = screen.getByRole("list", { name: "Filas" });
      await waitFor(() => {
        const drawn = screen.getAllByRole("listitem").length;
        const kept =
          parseFloat(list.style.paddingTop || "0") + parseFloat(list.style.paddingBottom);
        expect(kept).toBe((10_000 - drawn) * 63);
      });
    } finally {
      height.mockRestore();
    }
  });

  it("leaves no list behind when there is nothing to show", () => {
    render(<Harness items={[]} />);
    expect(screen.queryByRole("list")).toBeNull();
  });
});
