// A page mounted for a test as the signed-in app holds it: a fresh fake box signed in to as Ana
// before each test, and the notifications provider around the page, so the box's announcements
// reach it over a real socket.
import { cleanup, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, beforeEach } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { NotificationProvider } from "../shell/notifications";
import { closeBox, signedInBox } from "./signedInBox";
import { withAsks } from "./asks";

export function signedInPageBox(): { readonly current: FakeBox } {
  let box: FakeBox | null = null;
  beforeEach(async () => {
    window.localStorage.clear();
    window.localStorage.setItem("notif_sound", "false");
    window.sessionStorage.clear();
    box = await signedInBox();
  });
  afterEach(async () => {
    cleanup();
    if (box) await closeBox(box);
    box = null;
  });
  return {
    get current() {
      if (!box) throw new Error("the fake box runs only inside a test");
      return box;
    },
  };
}

/** The auth a page reads for Ana's box: its assistant's name. */
export const ANA = { agentName: "Velmora" };

export function mountSignedIn(page: ReactElement) {
  return render(<NotificationProvider profileId="p-ana">{withAsks(page)}</NotificationProvider>);
}
