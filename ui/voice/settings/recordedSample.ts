import { plainFetch, type Fetcher } from "../../shell/client";
import type { SampleAnswer } from "./useSamplePlayer";

/** A recorded sample's bytes from the page's own bundle, to play from a `blob:` address. */
export async function fetchRecordedSample(
  path: string,
  request: Fetcher = plainFetch,
): Promise<SampleAnswer> {
  try {
    const response = await request(path);
    if (!response.ok) return { ok: false, detail: null };
    return { ok: true, audio: await response.blob() };
  } catch {
    return { ok: false, detail: null };
  }
}
