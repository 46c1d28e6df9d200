import { defineConfig } from "@playwright/test";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "./tests/e2e/chromium";

// E2E_PORT moves the preview server when another checkout on this machine holds the default.
const PORT = Number(process.env.E2E_PORT ?? 4173);

// The readings: whole files of them, and a few printed beside a file's other tests. Matched against
// the project's name, the file's and the tests' titles.
const READINGS = /Bench\.spec\.ts|orbsFrameCost\.spec\.ts|, printed(\s|$)/;

// Debian's Chromium, never a downloaded browser; the built dist/ served on the loopback only.
export default defineConfig({
  testDir: "tests/e2e",
  testMatch: "**/*.spec.ts",
  timeout: 30_000,
  expect: { timeout: 5_000 },
  // One more try for a walk that fails: on a shared, loaded machine a walk can miss its wait once,
  // and the list reporter still names every walk that needed the second try as flaky.
  retries: 1,
  // Files side by side, each file's tests in order: a file's tests share the fake box its hooks
  // start, and every file starts its own on a port of its own, in a browser context of its own.
  // E2E_WORKERS sets how many (`make test` gives one per two cores); by default half the cores.
  fullyParallel: false,
  workers: process.env.E2E_WORKERS ? Number(process.env.E2E_WORKERS) : "50%",
  forbidOnly: !!process.env.CI,
  reporter: [["list"]],
  outputDir: "test-results",
  use: {
    baseURL: `http://127.0.0.1:${PORT}`,
    browserName: "chromium",
    headless: true,
    launchOptions: { executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS },
  },
  // The readings (frame costs, stream and search timings, printed and never asserted) are worth
  // something only with the machine to themselves: `make test` runs "pages" beside the other suites
  // and "readings" alone after them, one at a time. `playwright test` runs the readings after the
  // pages.
  projects: [
    { name: "pages", grepInvert: READINGS },
    { name: "readings", grep: READINGS, dependencies: ["pages"], workers: 1 },
  ],
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${PORT} --strictPort`,
    url: `http://127.0.0.1:${PORT}/index.html`,
    reuseExistingServer: false,
    timeout: 30_000,
  },
});
