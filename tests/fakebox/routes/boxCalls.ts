// The route tests' one way to reach a fake box of their own: a box started before each test and
// stopped after it, and a JSON call made as a signed-in profile.
import { afterEach, beforeEach } from "vitest";
import { startFakeBox, type FakeBox } from "../index";

export interface BoxReply {
  status: number;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- the answers are read loosely
  body: any;
}

export interface BoxCalls {
  /** The running box of the test under way. */
  readonly box: FakeBox;
  /** A fresh access token of "p-ana" (issued now, so the box's clock moved on cannot expire it). */
  readonly token: string;
  /** `/api/v1/<path>` with a JSON body when one is given, as `who` ("p-ana" by default). */
  call(method: string, path: string, body?: unknown, who?: string): Promise<BoxReply>;
}

/** Starts a fresh box for each test of the file; `ready` runs once it is up. */
export function useBoxCalls(ready?: (box: FakeBox) => void): BoxCalls {
  let box: FakeBox | null = null;
  beforeEach(async () => {
    box = await startFakeBox();
    ready?.(box);
  });
  afterEach(async () => {
    await box?.stop();
    box = null;
  });

  const running = () => {
    if (!box) throw new Error("the fake box runs only inside a test");
    return box;
  };
  return {
    get box() {
      return running();
    },
    get token() {
      return running().state.issueAccess("p-ana", null);
    },
    async call(method, path, body, who = "p-ana") {
      const bearer = running().state.issueAccess(who, null);
      const response = await fetch(`${running().url}/api/v1/${path}`, {
        method,
        headers: {
          Authorization: `Bearer ${bearer}`,
          ...(body === undefined ? {} : { "Content-Type": "application/json" }),
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      return { status: response.status, body: text ? JSON.parse(text) : null };
    },
  };
}
