import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { ApiConversation, ApiKey, V3KeysApi } from "./keysApi";
import { V3KeyConversations } from "./V3KeyConversations";

const TOTAL = 90;
const PAGE = 30;
const conversation = (n: number): ApiConversation => ({
  id: `c${n}`,
  title: `Conversación ${n}`,
  preview: "",
  last_message_at: "2026-03-02T10:00:00Z",
  created_at: "2026-03-02T09:00:00Z",
  message_count: 2,
});

describe("a key's conversations read page by page", () => {
  it("draws only the page just read, not every row read before it", async () => {
    const api = {
      conversations: vi.fn(async (_key: string, offset: number) => ({
        conversations: Array.from({ length: Math.min(PAGE, TOTAL - offset) }, (_, i) =>
          conversation(offset + i),
        ),
        total: TOTAL,
      })),
    } as unknown as V3KeysApi;
    // Each row reads the clock once when it is drawn, so the clock counts the rows drawn.
    const now = vi.fn(() => Date.parse("2026-03-02T12:00:00Z"));
    render(
      <V3KeyConversations
        apiKey={{ id: "k1", name: "Zapier" } as ApiKey}
        api={api}
        avisa={vi.fn()}
        confirma={vi.fn()}
        onChanged={() => {}}
        now={now}
      />,
    );
    const list = await screen.findByLabelText("Conversaciones de Zapier");
    const rows = () => within(list).getAllByRole("listitem");
    await waitFor(() => expect(rows()).toHaveLength(PAGE));
    const drawn = [now.mock.calls.length];
    for (const shown of [2 * PAGE, TOTAL]) {
      fireEvent.click(within(list).getByRole("button", { name: "Ver más" }));
      await waitFor(() => expect(rows()).toHaveLength(shown));
      drawn.push(now.mock.calls.length);
    }
    expect(drawn).toEqual([PAGE, 2 * PAGE, 3 * PAGE]);
    expect(rows()[PAGE]?.textContent).toContain("Conversación 30");
    expect(within(list).queryByRole("button", { name: "Ver más" })).toBeNull();
  });
});
