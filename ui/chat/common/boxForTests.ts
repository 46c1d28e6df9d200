// The fake box of a test file: started before each test with the page pointed at it (signed in as
// Ana, or with a fresh kiosk session), stopped after it.
import { afterEach, beforeEach } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { clearSession, setMeshBase, setSessionTokens } from "../../shell/client";
import { clearKioskToken } from "../../shell/kiosk";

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
