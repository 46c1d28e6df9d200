import { configure } from "@testing-library/react";

// How long findBy… and waitFor look before they give up. A guard against hangs, not a speed
// check: on a loaded shared machine a screen that loads on demand and asks the fake box first can
// take a few seconds to show.
configure({ asyncUtilTimeout: 5_000 });
