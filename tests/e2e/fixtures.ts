import { test as base } from "@playwright/test";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { BrowserFakeHost } from "../fake-host";

export { expect } from "@playwright/test";

/** The program's own page, with its app: what the host loads in its windows. */
export const APP_PAGE = "/";

// Specs that load a harness module of their own need a page of the program's origin with its style
// sheet but without the app, which would start its own screens, bridges and box requests beside
// theirs. They keep opening "/index.html", which here is the built page without its script.
const builtPage = fileURLToPath(new URL("../../dist/index.html", import.meta.url));
const HARNESS_HTML = readFileSync(builtPage, "utf8").replace(
  /<script type="module"[^>]*><\/script>/g,
  "",
);

/** Every browser test gets a fake host attached to its own browser context. */
export const test = base.extend<{ host: BrowserFakeHost; harnessPage: undefined }>({
  harnessPage: [
    async ({ context }, use) => {
      await context.route(
        (url) => url.pathname === "/index.html",
        (route) => route.fulfill({ contentType: "text/html", body: HARNESS_HTML }),
      );
      await use(undefined);
    },
    { auto: true },
  ],
  host: async ({ context }, use) => {
    await use(await BrowserFakeHost.attach(context));
  },
});
