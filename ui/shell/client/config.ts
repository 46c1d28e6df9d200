// Build settings of the service client. `VITE_BOX_URL` points a build at another box (the fake box
// of `make run`, a test box); without it the maker's hosted service is the default address.

type RunSetting = "VITE_BOX_URL" | "VITE_PAIRING_URL" | "VITE_UPDATER_PORT";

/**
 * A build setting, or the one the end-to-end suite's test-only programs hand the page before its
 * first script: they embed the same build as the shipped program, which hands none, and know their
 * fake box's port only when the suite runs.
 */
export function runSetting(name: RunSetting, built: string | undefined): string | undefined {
  const given = (globalThis as { __velmoraRunSettings?: Partial<Record<RunSetting, unknown>> })
    .__velmoraRunSettings?.[name];
  return typeof given === "string" ? given : built;
}

const buildBase =
  runSetting("VITE_BOX_URL", import.meta.env.VITE_BOX_URL as string | undefined) ?? "";

/** The default box address: an HTTPS origin, never stored. */
export const DEFAULT_BASE = (buildBase || "https://box.velmora.app").replace(/\/+$/, "");

/** The assistant's voice until the box names one. */
export const DEFAULT_VOICE_ID =
  (import.meta.env.VITE_DEFAULT_VOICE_ID as string | undefined) || "em_santa";

/** Default time-out of timed requests, in milliseconds. */
export const DEFAULT_TIMEOUT_MS = 10_000;
