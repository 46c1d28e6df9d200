// The fake box of a test file: started before each test with the page pointed at it (signed in as
// Ana, or with a fresh kiosk session), stopped after it.
import { afterEach, beforeEach, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { clearSession, setMeshBase, setSessionTokens } from "../../shell/client";
import { clearKioskToken } from "../../shell/kiosk";

async function savesEnded(box: FakeBox): Promise<void> {
  const posts = (ending: RegExp) =>
    box.log.filter((e) => e.method === "POST" && ending.test(e.path) && e.status !== "aborted");
  const created = posts(/\/conversations\/$/).filter((e) => Number(e.status) < 300).length;
  try {
    await vi.waitFor(
      () => {
        if (posts(/\/generate-title$/).length < created) throw new Error("a save is still running");
      },
      { timeout: 5_000, interval: 20 },
    );
  } catch {
    // A box a test took away never hears the title; nothing of it can reach the next one either.
  }
}

export function boxForTests(as: "signed-in" | "kiosk"): { readonly current: FakeBox } {
  let box: FakeBox | null = null;
  beforeEach(async () => {
    window.localStorage.clear();
    window.sessionStorage.clear();
    clearKioskToken();
    box = await startFakeBox();
    setMeshBase(box.url);
    if (as === "signed-in") {
      const reply = box.state.sessionReply("p-ana", null);
      await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
    }
  });
  afterEach(async () => {
    // A new conversation's save runs on after its page has gone, and the page's address is read
    // at each call: its last step, the title, would reach the next test's box. Wait for it here.
    if (box) await savesEnded(box);
    await clearSession();
    setMeshBase("");
    await box?.stop();
    box = null;
  });
  return {
    get current() {
      if (!box) throw new Error("the fake box runs only inside a test");
      return box;
    },
  };
}
