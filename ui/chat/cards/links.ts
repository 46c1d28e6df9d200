// Plain rules of the link cards: when each card appears, the domain icon's address, and what the
// card says when the box's preview is missing.
import { boxExchange } from "../../shell/client";
import { kioskFetch } from "../../shell/kiosk";

/** A page the assistant consulted ("source") or opened ("opened") during a voice answer. */
export interface LinkArtifact {
  url: string;
  title: string;
  snippet: string;
  kind: "source" | "opened";
  /** The URL's host without a leading "www.". */
  domain: string;
}

export interface LinkPreview {
  title: string | null;
  description: string | null;
  image: string | null;
}

export const CARD_STAGGER_MS = 70;
export const CARD_STAGGER_MAX_MS = 420;

export const cardDelay = (index: number) => Math.min(index * CARD_STAGGER_MS, CARD_STAGGER_MAX_MS);

// The icon service is a build setting, a template with "{domain}". Empty by default: no third
// party then learns which pages the assistant consulted, and the card shows no icon.
const ICON_TEMPLATE = (import.meta.env.VITE_LINK_ICON_URL as string | undefined) ?? "";

export function linkIconUrl(domain: string, template = ICON_TEMPLATE): string | null {
  if (!template.trim() || !domain) return null;
  return template.replaceAll("{domain}", encodeURIComponent(domain));
}

const textOrNull = (value: unknown) =>
  typeof value === "string" && value.trim() !== "" ? value : null;

/** The box's preview of a page, asked with the kiosk token; null when it fails. */
export async function fetchLinkPreview(url: string): Promise<LinkPreview | null> {
  const query = new URLSearchParams({ url }).toString();
  const reply = await boxExchange(`quick/link-preview?${query}`, { request: kioskFetch });
  const body = reply.ok ? (reply.value as Record<string, unknown> | null) : null;
  if (!body || typeof body !== "object") return null;
  return {
    title: textOrNull(body.title),
    description: textOrNull(body.description),
    image: textOrNull(body.image),
  };
}

export function cardTexts(link: LinkArtifact, preview: LinkPreview | null) {
  return {
    title: preview?.title ?? textOrNull(link.title) ?? link.domain,
    description: preview?.description ?? textOrNull(link.snippet) ?? "",
    badge: link.kind === "opened" ? "Abierto" : "Fuente",
  };
}
