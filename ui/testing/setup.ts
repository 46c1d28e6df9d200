import { configure } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import { dropAsks } from "../shell/asks";
import { queryClient } from "../shell/kit/boxQuery";

// How long findBy… and waitFor look before they give up. A guard against hangs, not a speed
// check: on a loaded shared machine, with the other suites running beside this one, a screen that
// loads on demand and asks the fake box first took over 5 seconds to show.
configure({ asyncUtilTimeout: 15_000 });

// vi.waitFor gives up after 1 s unless told otherwise, which a loaded machine running suites side
// by side outlasts; the same bound as above, unless a test names its own.
const waitForWithin = vi.waitFor.bind(vi);
vi.waitFor = ((callback, options) =>
  waitForWithin(callback, {
    timeout: 15_000,
    ...(typeof options === "number" ? { timeout: options } : options),
  })) as typeof vi.waitFor;

// A question left open by one test must not be the first thing the next one sees.
afterEach(() => dropAsks());

// Each test opens its screens afresh: no answer read by one test is shown by the next.
afterEach(() => queryClient.clear());
