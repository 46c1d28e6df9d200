// @vitest-environment node
// The local check runs before every fetch the page makes, so it must stay far below a request's cost.
// It runs under Node's native URL parser, as a web view's is native too (jsdom's is not).
import { bench, describe } from "vitest";
import { isLocalAddress } from "./cloudCounter";

const PAGE = "http://127.0.0.1:4173";
const SHAPES = [
  (i: number) => `https://api${i}.example.com/v1/items?page=${i}`,
  (i: number) => `http://192.168.${i % 256}.${(i * 7) % 256}:8000/api/v1/chat`,
  (i: number) => `http://172.${16 + (i % 20)}.0.${i % 256}/`,
  (i: number) => `http://100.${60 + (i % 10)}.1.1/`,
  (i: number) => `http://[fd${(i % 256).toString(16).padStart(2, "0")}:1::${i % 999}]/`,
  (i: number) => `http://box${i}.netbird.cloud/api/v1/status`,
  (i: number) => `/api/v1/files/${i}`,
  (i: number) => `blob:${PAGE}/${i}`,
  (i: number) => `http://printer${i}.local/`,
  (i: number) => `http://LOCALHOST:${3000 + (i % 100)}/`,
];
const TABLE = Array.from({ length: 10_000 }, (_, i) => SHAPES[i % SHAPES.length](i));

describe("the cloud counter's local check", () => {
  bench("10,000 addresses", () => {
    for (const address of TABLE) isLocalAddress(address, PAGE);
  });
});
