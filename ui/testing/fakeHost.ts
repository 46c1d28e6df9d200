import { onTestFinished } from "vitest";
import { createFakeHost, installFakeHost, type FakeHost } from "../../tests/fake-host";

/**
 * Puts the one fake host on this page as the window `label` until the running test ends, so a test
 * that forgets to take it off cannot leave the next one inside a desktop host.
 */
export function fakeHostForTest(label = "main"): FakeHost {
  const host = createFakeHost();
  onTestFinished(installFakeHost(host, label));
  return host;
}
