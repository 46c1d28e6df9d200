import { describe, expect, it } from "vitest";
import { createLineSplitter } from "./lines";

const text = '{"t":"añ€😀"}\r\n\n   \n{"t":"b"}\n\t{"t":"c"}  \n{"t":"último"}';
const bytes = new TextEncoder().encode(text);
const expected = ['{"t":"añ€😀"}', '{"t":"b"}', '{"t":"c"}', '{"t":"último"}'];

function split(chunks: Uint8Array[]): string[] {
  const lines: string[] = [];
  const splitter = createLineSplitter((line) => lines.push(line));
  chunks.forEach((chunk) => splitter.push(chunk));
  splitter.end();
  return lines;
}

describe("line framing", () => {
  it("gives the same trimmed lines for a cut at every byte", () => {
    for (let at = 0; at <= bytes.length; at += 1) {
      expect(split([bytes.slice(0, at), bytes.slice(at)]), `cut at ${at}`).toEqual(expected);
    }
  });

  it("gives the same lines when every byte is its own chunk", () => {
    expect(split([...bytes].map((b) => Uint8Array.of(b)))).toEqual(expected);
  });

  it("delivers complete lines as soon as their line feed arrives", () => {
    const lines: string[] = [];
    const splitter = createLineSplitter((line) => lines.push(line));
    const encode = (s: string) => new TextEncoder().encode(s);
    splitter.push(encode('{"a":'));
    expect(lines).toEqual([]);
    splitter.push(encode('1}\n{"b":2}\n{"c"'));
    expect(lines).toEqual(['{"a":1}', '{"b":2}']);
    splitter.end();
    expect(lines).toEqual(['{"a":1}', '{"b":2}', '{"c"']);
  });

  it.each([[""], ["\n\n"], ["   \r\n \t "]])("delivers nothing for %j", (blank) => {
    expect(split([new TextEncoder().encode(blank)])).toEqual([]);
  });
});
