// Which saved values become links. Items come from chat and from outside messages, so the scheme
// is read by the URL parser, as the browser itself would read it; a look at the text would let
// "java\tscript:" or " javascript:" through.
const SAFE_PROTOCOLS = new Set(["http:", "https:", "mailto:", "tel:"]);
const PARSE_BASE = "https://link.invalid/";

export type LinkTarget = { href: string; kind: "web" | "mail" | "tel" };

function hasOwnScheme(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

/** The address a saved value links to, or null when it must stay text. */
export function linkTarget(value: string): LinkTarget | null {
  const text = value.trim();
  if (text === "") return null;
  let parsed: URL;
  try {
    parsed = new URL(text, PARSE_BASE);
  } catch {
    return null;
  }
  if (!SAFE_PROTOCOLS.has(parsed.protocol)) return null;
  if (!hasOwnScheme(text)) {
    // "x.com/a" names a web address without its scheme.
    try {
      return { href: new URL(`https://${text.replace(/^\/+/, "")}`).href, kind: "web" };
    } catch {
      return null;
    }
  }
  const kind = parsed.protocol === "mailto:" ? "mail" : parsed.protocol === "tel:" ? "tel" : "web";
  return { href: parsed.href, kind };
}

/** What the v3 quick add saves for a pasted text: the URL and the host as its title. */
export function linkFromText(value: string): { url: string; title: string } | null {
  const text = value.trim();
  const url = /^https?:\/\//i.test(text) ? text : `https://${text.replace(/^\/+/, "")}`;
  try {
    const parsed = new URL(url);
    if (parsed.protocol !== "https:" && parsed.protocol !== "http:") return null;
    return { url, title: parsed.hostname.replace(/^www\./, "") };
  } catch {
    return null;
  }
}
