import { beforeEach, describe, expect, it } from "vitest";
import { setMeshBase } from "../shell/client";
import { chatFileUrl } from "./fileUrl";

beforeEach(() => setMeshBase("http://127.0.0.1:9"));

describe("chat file addresses", () => {
  it.each([
    ["/files/download?path=a.md", "http://127.0.0.1:9/api/v1/files/download?path=a.md"],
    ["files/download?path=a.md", "http://127.0.0.1:9/api/v1/files/download?path=a.md"],
    ["//evil.example/x", "http://127.0.0.1:9/api/v1/evil.example/x"],
    ["https://evil.example/x", "http://127.0.0.1:9/api/v1/https://evil.example/x"],
  ])("put %s under the box's API root", (path, url) => {
    expect(chatFileUrl({ download_url: path })).toBe(url);
    expect(new URL(chatFileUrl({ download_url: path }) ?? "").origin).toBe("http://127.0.0.1:9");
  });

  it("give none for a file without a download path", () => {
    expect(chatFileUrl({})).toBeNull();
  });
});
