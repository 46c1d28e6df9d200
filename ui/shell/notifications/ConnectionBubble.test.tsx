import { render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { notificationScene } from "../../testing/notificationScene";

const scene = notificationScene();

describe("ConnectionBubble", () => {
  it("shows nothing while the box answers and the retry note while it does not", async () => {
    const { ConnectionBubble } = scene.notifications;
    scene.box.scriptAlways("GET", "health/live", { status: 503 });
    render(<ConnectionBubble />);
    expect(await screen.findByText("Sin conexión")).toBeTruthy();
    expect(screen.getByText("· reintentando…")).toBeTruthy();
  });

  it("goes away again when the box answers", async () => {
    const { ConnectionBubble } = scene.notifications;
    render(<ConnectionBubble />);
    await vi.waitFor(() => expect(scene.box.requests("GET", "health/live")).toHaveLength(1));
    expect(screen.queryByText("Sin conexión")).toBeNull();
  });
});
