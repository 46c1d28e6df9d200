import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { boxForTests } from "../common/boxForTests";
import { fakeHostForTest } from "../../testing/fakeHost";
import { cardDelay, linkIconUrl, type LinkArtifact } from "./links";
import { SourcesPanel } from "./SourcesPanel";

const fakeBox = boxForTests("kiosk");

afterEach(() => {
  cleanup();
});

const link = (n: number, extra: Partial<LinkArtifact> = {}): LinkArtifact => ({
  url: `https://sitio${n}.example/nota`,
  title: `Título propio ${n}`,
  snippet: `Extracto ${n}`,
  kind: "source",
  domain: `sitio${n}.example`,
  ...extra,
});

describe("link card rules", () => {
  it("staggers the cards by 70 ms up to 420 ms", () => {
    expect([0, 1, 2, 5, 6, 7, 20].map(cardDelay)).toEqual([0, 70, 140, 350, 420, 420, 420]);
  });

  it("asks no icon service unless the build names one, and encodes the domain", () => {
    expect(linkIconUrl("a.example")).toBeNull();
    expect(linkIconUrl("a.example", "  ")).toBeNull();
    expect(linkIconUrl("a b/c", "https://icons.example/{domain}.png")).toBe(
      "https://icons.example/a%20b%2Fc.png",
    );
  });
});

describe("SourcesPanel", () => {
  it("titles each card from the preview, else the artifact, else the domain, and keeps its own text when the preview fails", async () => {
    fakeBox.current.state.linkPreviews.set(link(1).url, {
      title: "Del sitio",
      description: "Resumen del sitio",
    });
    fakeBox.current.state.linkPreviews.set(link(2).url, { title: "", description: "" });
    fakeBox.current.route("GET", "quick/link-preview", (ctx) => {
      if (ctx.query.get("url") === link(3).url) return { status: 502, body: { detail: "caída" } };
      const known = fakeBox.current.state.linkPreviews.get(ctx.query.get("url") ?? "");
      return {
        body: { title: known?.title ?? "", description: known?.description ?? "", image: null },
      };
    });
    const links = [link(1), link(2, { title: "", kind: "opened" }), link(3)];
    render(<SourcesPanel links={links} />);
    expect(await screen.findByText("Del sitio")).toBeTruthy();
    expect(screen.getByText("Resumen del sitio")).toBeTruthy();
    await waitFor(() =>
      expect(fakeBox.current.requests("GET", "quick/link-preview")).toHaveLength(3),
    );
    expect(screen.getAllByText("sitio2.example")).toHaveLength(2);
    expect(screen.getByText("Extracto 2")).toBeTruthy();
    expect(screen.getByText("Título propio 3")).toBeTruthy();
    expect(screen.getByText("Extracto 3")).toBeTruthy();
    expect(screen.getAllByText(/^(Abierto|Fuente)$/).map((b) => b.textContent)).toEqual([
      "Fuente",
      "Abierto",
      "Fuente",
    ]);
    // Each asked with the kiosk token and the address as a query value.
    const asked = fakeBox.current.requests("GET", "quick/link-preview");
    expect(asked.map((r) => r.query.url).sort()).toEqual(links.map((l) => l.url).sort());
    expect(asked.every((r) => r.headers.authorization?.startsWith("Bearer "))).toBe(true);
  });

  it("hides the preview's image when it does not load", async () => {
    fakeBox.current.state.linkPreviews.set(link(1).url, {
      title: "Con foto",
      image: "http://127.0.0.1:9/no.png",
    });
    const { container } = render(<SourcesPanel links={[link(1)]} />);
    await screen.findByText("Con foto");
    const image = container.querySelector("img");
    if (!image) throw new Error("no image shown");
    fireEvent.error(image);
    expect(container.querySelector("img")).toBeNull();
  });

  it("opens at first, toggles with the count, reopens when the list grows and closes on a click outside", async () => {
    const { rerender } = render(
      <div>
        <p>fuera</p>
        <SourcesPanel links={[link(1), link(2)]} />
      </div>,
    );
    expect(screen.getByRole("region", { name: "Lo que consulté" }).textContent).toContain("(2)");
    fireEvent.click(screen.getByRole("button", { name: "Esconder fuentes" }));
    expect(screen.queryByRole("region")).toBeNull();
    expect(screen.getByRole("button", { name: "Ver fuentes (2)" })).toBeTruthy();
    rerender(
      <div>
        <p>fuera</p>
        <SourcesPanel links={[link(1), link(2), link(3)]} />
      </div>,
    );
    expect(screen.getByRole("region", { name: "Lo que consulté" })).toBeTruthy();
    fireEvent.click(screen.getByText("fuera"));
    expect(screen.queryByRole("region")).toBeNull();
    await waitFor(() =>
      expect(fakeBox.current.requests("GET", "quick/link-preview")).toHaveLength(3),
    );
  });

  it("opens a clicked card in the system's browser", async () => {
    const host = fakeHostForTest();
    render(<SourcesPanel links={[link(1)]} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: /Título propio 1|Página de/ }));
    });
    expect(host.callsTo("desktop_open_external").map((c) => c.args.url)).toEqual([link(1).url]);
  });
});
