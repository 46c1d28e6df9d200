import { test as base } from "@playwright/test";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { BrowserFakeHost } from "../fake-host";

export { expect } from "@playwright/test";

/** The program's own page, with its app: what the host loads in its windows. */
export const APP_PAGE = "/";

// Specs that load a harness module of their own need a page of the program's origin with its style
// sheet but without the app, which would start its own screens, bridges and box requests beside
// theirs. They keep opening "/index.html", whose app script is answered here with an empty one.
// Only the script is answered: a document the browser did not get from the server would count as
// outside the loopback, and its requests to the fake box would be refused.
const builtPage = readFileSync(
  fileURLToPath(new URL("../../dist/index.html", import.meta.url)),
  "utf8",
);
const APP_SCRIPT = /<script type="module"[^>]*src="([^"]+)"/.exec(builtPage)?.[1] ?? "";

/** Every browser test gets a fake host attached to its own browser context. */
export const test = base.extend<{ host: BrowserFakeHost; harnessPage: undefined }>({
  harnessPage: [
    async ({ context }, use) => {
      await context.route(
        (url) => url.pathname === APP_SCRIPT,
        (route) => {
          const page = new URL(route.request().frame().url());
          return page.pathname === "/index.html"
            ? route.fulfill({ contentType: "text/javascript", body: "" })
            : route.continue();
        },
      );
      await use(undefined);
    },
    { auto: true },
  ],
  host: async ({ context }, use) => {
    await use(await BrowserFakeHost.attach(context));
  },
});
