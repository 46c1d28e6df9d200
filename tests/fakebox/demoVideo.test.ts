import { mkdtemp, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { demoVideo } from "./demoVideo";

const folders: string[] = [];
const freshFolder = async () => {
  const folder = await mkdtemp(join(tmpdir(), "velmora-video-"));
  folders.push(folder);
  // A space on the way, as a user's folders have them.
  return join(folder, "una caché");
};
afterEach(async () => {
  await Promise.all(
    folders.splice(0).map((folder) => rm(folder, { recursive: true, force: true })),
  );
});

// The segment's duration in seconds: the Duration element (0x4489) of its Info, a float of
// TimecodeScale units (1 ms unless the file says otherwise, as webmmux leaves it).
function webmSeconds(bytes: Uint8Array): number | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let i = 0; i + 3 < bytes.length; i++) {
    if (bytes[i] !== 0x44 || bytes[i + 1] !== 0x89) continue;
    if (bytes[i + 2] === 0x88) return view.getFloat64(i + 3) / 1000;
    if (bytes[i + 2] === 0x84) return view.getFloat32(i + 3) / 1000;
  }
  return null;
}

describe("the demo's beach video", () => {
  it("is WebM longer than the thirty seconds the demo seeks, made once and then read back", async () => {
    const cache = await freshFolder();
    const made = await demoVideo(cache);
    if (!("bytes" in made)) throw new Error(made.why);
    expect([...made.bytes.slice(0, 4)]).toEqual([0x1a, 0x45, 0xdf, 0xa3]);
    expect(Buffer.from(made.bytes.slice(0, 64)).includes("webm")).toBe(true);
    expect(webmSeconds(made.bytes)).toBeGreaterThan(30);
    // The second start finds it in the cache: no tool needed any more.
    const again = await demoVideo(cache, "velmora-no-such-tool");
    expect("bytes" in again && Buffer.compare(again.bytes, made.bytes)).toBe(0);
  }, 60_000);

  it.each([
    ["the tool is missing", "velmora-no-such-tool"],
    ["the tool fails", "false"],
  ])("is absent, with the reason and nothing half-written, when %s", async (_what, command) => {
    const cache = await freshFolder();
    const made = await demoVideo(cache, command);
    expect("why" in made && made.why).toBeTruthy();
    expect(await readdir(cache)).toEqual([]);
  });
});
