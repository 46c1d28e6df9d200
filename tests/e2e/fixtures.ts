import { test as base } from "@playwright/test";
import { BrowserFakeHost } from "../fake-host";

export { expect } from "@playwright/test";

/** Every browser test gets a fake host attached to its own browser context. */
export const test = base.extend<{ host: BrowserFakeHost }>({
  host: async ({ context }, use) => {
    await use(await BrowserFakeHost.attach(context));
  },
});
