// The one fake host of every UI test: Vitest pages install it with installFakeHost, Playwright
// windows open through BrowserFakeHost; both refuse what the contract file refuses.
export { FakeHost } from "./core";
export type { DragKind, FileIntentPayload, Handler, HostEventListener, RecordedCall } from "./core";
export type { DesktopContract } from "./contract";
export { createFakeHost, installFakeHost } from "./jsdom";
export { BrowserFakeHost } from "./browser";
export { HOST_READ_LIMITS, serveLocalFiles, type FakeDiskFile } from "./files";
