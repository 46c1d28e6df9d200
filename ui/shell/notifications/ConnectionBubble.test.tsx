import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";

let box: FakeBox;

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  const client = await import("../client");
  client.setMeshBase(box.url);
});

afterEach(async () => {
  cleanup();
  await box.stop();
});

describe("ConnectionBubble", () => {
  it("shows nothing while the box answers and the retry note while it does not", async () => {
    const { ConnectionBubble } = await import("./ConnectionBubble");
    box.scriptAlways("GET", "health/live", { status: 503 });
    render(<ConnectionBubble />);
    expect(await screen.findByText("Sin conexión")).toBeTruthy();
    expect(screen.getByText("· reintentando…")).toBeTruthy();
  });

  it("goes away again when the box answers", async () => {
    const { ConnectionBubble } = await import("./ConnectionBubble");
    render(<ConnectionBubble />);
    await vi.waitFor(() => expect(box.requests("GET", "health/live")).toHaveLength(1));
    expect(screen.queryByText("Sin conexión")).toBeNull();
  });
});
