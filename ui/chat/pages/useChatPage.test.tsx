// The shared page logic without a page: when each design opens a created document, and what it
// tells the page, with a stand-in studio.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { chatLine } from "../../../tests/fakebox/routes/chat";
import { VoiceBusyProvider } from "../../voice";
import { boxForTests } from "../common/boxForTests";
import type { ChatFileRef } from "../types";
import { useChatPage, type ChatPageOptions, type ChatStudioLink } from "./useChatPage";

const fakeBox = boxForTests("signed-in");

afterEach(() => cleanup());

const plan: ChatFileRef = { name: "plan.md", ext: ".md", size: 9, rel_path: "docs/plan.md" };

function studioStandIn() {
  const opened: ChatFileRef[] = [];
  const studio: ChatStudioLink = {
    activeDocument: null,
    content: "",
    openDocument: (file) => opened.push(file),
    handleDocumentUpdated: () => undefined,
  };
  return { studio, opened };
}

const wrapper = ({ children }: { children: ReactNode }) => (
  <VoiceBusyProvider>{children}</VoiceBusyProvider>
);

describe("a created document", () => {
  it.each([
    ["messages", true],
    ["answer-end", false],
  ] as const)(
    "with %s (opened while the answer streams: %s) opens once, and the page is told",
    async (openCreated, midAnswer) => {
      fakeBox.current.script("POST", "chat/stream", {
        chunks: [
          chatLine({ type: "file_created", content: plan }),
          chatLine({ type: "text", content: "Te dejé un plan." }),
        ],
        chunkDelayMs: 400,
      });
      const { studio, opened } = studioStandIn();
      const told: ChatFileRef[] = [];
      const options: ChatPageOptions = {
        studio,
        setBeforeLogout: () => undefined,
        sendSettings: { think: true },
        openCreated,
        onCreatedOpened: (file) => told.push(file),
      };
      const { result } = renderHook(() => useChatPage(options), { wrapper });
      act(() => void result.current.send("haz un plan"));
      await waitFor(() => expect(result.current.chat.messages[1]?.createdFiles).toHaveLength(1));
      expect(opened).toHaveLength(midAnswer ? 1 : 0);
      await waitFor(() => expect(result.current.chat.isLoading).toBe(false));
      expect(opened).toEqual([plan]);
      expect(told).toEqual([plan]);
    },
  );
});
