// What the suite reads from a screenshot of the real program: the pixels of the PNG the driver
// writes, the largest solid black square in each window of the program (an RGBA window that
// nothing paints shows as pure black on a screen without a compositor, as does a toolkit
// window that was mapped but never drawn), and dates written in an order Spanish never uses.
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";
import type { MappedWindow } from "./driver";

export interface Pixels {
  width: number;
  height: number;
  /** 3 bytes a pixel, rows top to bottom. */
  rgb: Uint8Array;
}

const paeth = (a: number, b: number, c: number) => {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

/** An 8-bit RGB or RGBA PNG without interlacing, as gdk-pixbuf writes a screenshot. */
export function decodePng(bytes: Buffer): Pixels {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data: Buffer[] = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, color, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || (color !== 2 && color !== 6) || interlace !== 0)
        throw new Error(`unexpected PNG: depth ${depth}, colour type ${color}`);
      channels = color === 2 ? 3 : 4;
    } else if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; x += 1) {
      const left = x >= channels ? rows[out + x - channels] : 0;
      const up = y > 0 ? rows[out - stride + x] : 0;
      const corner = y > 0 && x >= channels ? rows[out - stride + x - channels] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
      if (predicted === undefined) throw new Error(`unknown PNG filter ${filter}`);
      rows[out + x] = (line[x] + predicted) & 0xff;
    }
  }
  if (channels === 3) return { width, height, rgb: rows };
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0, j = 0; i < rows.length; i += 4, j += 3) rgb.set(rows.subarray(i, i + 3), j);
  return { width, height, rgb };
}

export const readPng = (path: string) => decodePng(readFileSync(path));

export interface Square {
  x: number;
  y: number;
  side: number;
}

// Pure black, with room for dithering; no colour of either design's palette comes this close.
const BLACK_AT_MOST = 3;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const inside = (x: number, y: number, rects: readonly Rect[]) =>
  rects.some((r) => x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height);

/**
 * The largest square of pure black inside `area` (clipped to the picture), or null; pixels inside
 * `meant` (what a page paints black on purpose) do not count.
 */
export function largestBlackSquare(
  pixels: Pixels,
  area: MappedWindow,
  meant: readonly Rect[] = [],
): Square | null {
  const left = Math.max(0, area.x);
  const top = Math.max(0, area.y);
  const right = Math.min(pixels.width, area.x + area.width);
  const bottom = Math.min(pixels.height, area.y + area.height);
  const width = right - left;
  if (width <= 0 || bottom <= top) return null;
  // Each cell holds the side of the largest black square whose bottom-right corner it is.
  let previous = new Uint16Array(width);
  let current = new Uint16Array(width);
  let best: Square | null = null;
  for (let y = top; y < bottom; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = (y * pixels.width + left + x) * 3;
      const black =
        pixels.rgb[at] <= BLACK_AT_MOST &&
        pixels.rgb[at + 1] <= BLACK_AT_MOST &&
        pixels.rgb[at + 2] <= BLACK_AT_MOST &&
        !inside(left + x, y, meant);
      const side = black
        ? 1 + (x > 0 ? Math.min(previous[x], current[x - 1], previous[x - 1]) : 0)
        : 0;
      current[x] = side;
      if (side > (best?.side ?? 0)) best = { x: left + x - side + 1, y: y - side + 1, side };
    }
    [previous, current] = [current, previous];
  }
  return best;
}

/** Dates written month first or with a 12-hour clock, as found in a screen's text. */
export function nonSpanishDates(text: string): string[] {
  const found: string[] = [];
  for (const match of text.matchAll(/\b(\d{1,2})\/(\d{1,2})\/(\d{2,4})\b/g))
    if (Number(match[2]) > 12) found.push(match[0]);
  for (const match of text.matchAll(/\b\d{1,2}:\d{2}(?::\d{2})?\s?(?:AM|PM|a\.m\.|p\.m\.)/gi))
    found.push(match[0]);
  return found;
}
