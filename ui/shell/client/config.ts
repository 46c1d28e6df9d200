// Build settings of the service client. `VITE_BOX_URL` points a build at another box (the fake box
// of `make run`, a test box); without it the maker's hosted service is the default address.
const buildBase = (import.meta.env.VITE_BOX_URL as string | undefined) ?? "";

/** The default box address: an HTTPS origin, never stored. */
export const DEFAULT_BASE = (buildBase || "https://box.velmora.app").replace(/\/+$/, "");

/** The assistant's voice until the box names one. */
export const DEFAULT_VOICE_ID =
  (import.meta.env.VITE_DEFAULT_VOICE_ID as string | undefined) || "em_santa";

/** Default time-out of timed requests, in milliseconds. */
export const DEFAULT_TIMEOUT_MS = 10_000;
