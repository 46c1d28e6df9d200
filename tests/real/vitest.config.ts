// The end-to-end suite alone (`make test-real`, through scripts/run-real-suite.sh): node, one file
// at a time, limits above the suite's own bounded waits so that those fail first with the log.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: new URL("../..", import.meta.url).pathname,
    environment: "node",
    include: ["tests/real/**/*.e2e.ts"],
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 60_000,
    // One more try for a step that fails: on a shared, loaded machine a walk can miss once (a
    // script sent while the page was between two states).
    retry: 1,
  },
});
