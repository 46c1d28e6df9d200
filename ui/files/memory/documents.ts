// The document base as the memory pages see it: chunks grouped into documents, the paged reading
// of the whole base, deletions a few at a time, and the marking of a question's words in a hit.
import { createElement, Fragment, type ReactNode } from "react";
import { listOf } from "./rules";

export interface ChunkMetadata {
  source?: string;
  filename?: string;
  title?: string;
  doc_type?: string;
  ingested_at?: string;
  chunk_index?: number;
}

export interface DocumentChunk {
  id: string;
  text: string;
  metadata: ChunkMetadata;
}

export interface RagHit extends DocumentChunk {
  distance: number;
  passes_threshold: boolean;
}

function readMetadata(value: unknown): ChunkMetadata {
  if (!value || typeof value !== "object") return {};
  const raw = value as Record<string, unknown>;
  const meta: ChunkMetadata = {};
  for (const key of ["source", "filename", "title", "doc_type", "ingested_at"] as const) {
    if (typeof raw[key] === "string") meta[key] = raw[key];
  }
  if (typeof raw.chunk_index === "number") meta.chunk_index = raw.chunk_index;
  return meta;
}

export function readChunk(value: unknown): DocumentChunk | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  const id = typeof raw.id === "number" ? String(raw.id) : raw.id;
  if (typeof id !== "string" || !id) return null;
  const body = typeof raw.text === "string" ? raw.text : raw.document;
  return { id, text: typeof body === "string" ? body : "", metadata: readMetadata(raw.metadata) };
}

export const readChunks = (answer: unknown): DocumentChunk[] =>
  listOf(answer, "documents", "chunks", "items")
    .map(readChunk)
    .filter((c): c is DocumentChunk => c !== null);

export function readHits(answer: unknown): RagHit[] {
  return listOf(answer, "results")
    .map((value) => {
      const chunk = readChunk(value);
      if (!chunk) return null;
      const raw = value as Record<string, unknown>;
      const distance = typeof raw.distance === "number" ? raw.distance : Number.NaN;
      return { ...chunk, distance, passes_threshold: raw.passes_threshold === true };
    })
    .filter((h): h is RagHit => h !== null);
}

export interface DocumentGroup {
  name: string;
  chunks: DocumentChunk[];
}

function groupBy(chunks: DocumentChunk[], nameOf: (c: DocumentChunk) => string): DocumentGroup[] {
  const groups = new Map<string, DocumentChunk[]>();
  for (const chunk of chunks) {
    const name = nameOf(chunk);
    const found = groups.get(name);
    if (found) found.push(chunk);
    else groups.set(name, [chunk]);
  }
  return [...groups].map(([name, list]) => ({ name, chunks: list }));
}

export const classicDocumentName = (c: DocumentChunk) =>
  c.metadata.source || c.metadata.filename || "desconocido";

/** The classic base: by source, largest document first. */
export const classicDocuments = (chunks: DocumentChunk[]): DocumentGroup[] =>
  groupBy(chunks, classicDocumentName).sort((a, b) => b.chunks.length - a.chunks.length);

export const v3DocumentName = (c: DocumentChunk) =>
  c.metadata.title || c.metadata.source || "Sin título";

const newest = (group: DocumentGroup) =>
  Math.max(...group.chunks.map((c) => Date.parse(c.metadata.ingested_at ?? "") || 0));

export interface V3Document extends DocumentGroup {
  newest: number;
  tag: string;
}

/** The v3 base: by title, the most recently read document first. */
export function v3Documents(chunks: DocumentChunk[]): V3Document[] {
  return groupBy(chunks, v3DocumentName)
    .map((group) => ({ ...group, newest: newest(group), tag: typeTag(group) }))
    .sort((a, b) => b.newest - a.newest);
}

export function typeTag(group: DocumentGroup): string {
  const extension = /\.([a-z0-9]{2,4})$/i.exec(group.name)?.[1];
  const tag = extension ?? group.chunks[0]?.metadata.doc_type ?? "txt";
  return (tag || "txt").toUpperCase().slice(0, 4);
}

export const V3_PAGE = 500;
export const V3_MAX_CHUNKS = 5000;

/** Reads pages of 500 until one comes back short or 5,000 chunks are in. */
export async function readAllChunks(
  readPage: (offset: number, limit: number) => Promise<DocumentChunk[]>,
  pageSize = V3_PAGE,
  most = V3_MAX_CHUNKS,
): Promise<DocumentChunk[]> {
  const all: DocumentChunk[] = [];
  for (let offset = 0; offset < most; offset += pageSize) {
    const page = await readPage(offset, pageSize);
    all.push(...page);
    if (page.length < pageSize) break;
  }
  return all.slice(0, most);
}

/** Runs the jobs with at most `width` in flight; gives how many failed. */
export async function inBatches<T>(
  items: T[],
  width: number,
  job: (item: T) => Promise<unknown>,
): Promise<number> {
  let failed = 0;
  for (let at = 0; at < items.length; at += width) {
    const results = await Promise.allSettled(items.slice(at, at + width).map(job));
    failed += results.filter((r) => r.status === "rejected").length;
  }
  return failed;
}

/** How close a hit is, 0 to 100. */
export function closeness(distance: number): number {
  if (!Number.isFinite(distance)) return 0;
  return Math.max(0, Math.round((1 - distance / 2) * 100));
}

const fold = (value: string) => value.normalize("NFD").replace(/[\u0300-\u036f]/g, "");
const SIGNS = /[¿?¡!.,]/g;

/** The query's words worth marking: longer than three letters, signs and accents aside. */
export function markWords(query: string): string[] {
  return fold(query.replace(SIGNS, " ").toLowerCase())
    .split(/\s+/)
    .filter((word) => word.length > 3);
}

const escapeRegExp = (value: string) => value.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * The hit's text with the query's words in <mark>, built as elements. Matching runs over the
 * accent-folded text, whose letters line up one to one with the original's once it is composed.
 */
export function markedText(textValue: string, query: string): ReactNode {
  const words = markWords(query);
  if (words.length === 0) return textValue;
  const composed = textValue.normalize("NFC");
  // One folded letter per original letter, so positions carry over.
  const chars = [...composed];
  const folded = chars.map((ch) => [...fold(ch).toLowerCase()][0] ?? ch).join("");
  const rule = new RegExp(words.map(escapeRegExp).join("|"), "g");
  const parts: ReactNode[] = [];
  let last = 0;
  let key = 0;
  const joined = folded;
  // Work in code points: map each match's string index back to a code point index.
  const pointAt: number[] = [];
  {
    let point = 0;
    for (let i = 0; i < joined.length;) {
      pointAt[i] = point;
      const cp = joined.codePointAt(i) ?? 0;
      i += cp > 0xffff ? 2 : 1;
      point += 1;
    }
    pointAt[joined.length] = point;
  }
  for (const match of joined.matchAll(rule)) {
    if (!match[0]) continue;
    const start = pointAt[match.index] ?? 0;
    const end = pointAt[match.index + match[0].length] ?? chars.length;
    if (start > last) parts.push(chars.slice(last, start).join(""));
    parts.push(createElement("mark", { key: key++ }, chars.slice(start, end).join("")));
    last = end;
  }
  if (parts.length === 0) return textValue;
  if (last < chars.length) parts.push(chars.slice(last).join(""));
  return createElement(Fragment, null, ...parts);
}
