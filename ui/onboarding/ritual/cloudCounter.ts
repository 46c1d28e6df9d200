// Counts the page's requests that leave the home network, so the ritual can show that nothing goes
// to the cloud. Only fetch is counted; sockets and other request kinds are not.

/** The mesh VPN's own DNS domains: names under them are peers of this network. */
export const MESH_DOMAINS = ["netbird.cloud", "netbird.selfhosted"] as const;

function ipv4(host: string): number[] | null {
  const parts = host.split(".");
  if (parts.length !== 4) return null;
  const bytes = parts.map((part) => (/^\d{1,3}$/.test(part) ? Number(part) : NaN));
  return bytes.every((b) => b >= 0 && b <= 255) ? bytes : null;
}

function privateIpv4([a, b]: number[]): boolean {
  return (
    a === 127 ||
    a === 10 ||
    (a === 192 && b === 168) ||
    (a === 172 && b >= 16 && b <= 31) ||
    (a === 100 && b >= 64 && b <= 127)
  );
}

/** Whether a host name (as URL gives it, IPv6 in brackets) stays on this network. */
export function isLocalHost(rawHost: string): boolean {
  const host = rawHost.toLowerCase().replace(/^\[|\]$/g, "");
  if (host === "localhost" || host === "::1") return true;
  if (/^fd[0-9a-f]{2}:/.test(host)) return true;
  const v4 = ipv4(host);
  if (v4) return privateIpv4(v4);
  if (host.endsWith(".local")) return true;
  return MESH_DOMAINS.some((domain) => host === domain || host.endsWith(`.${domain}`));
}

/** Whether a fetch address stays local: relative, unparseable, same origin, blob, data or a local host. */
export function isLocalAddress(address: string, pageOrigin: string): boolean {
  // A scheme-relative address leaves for another host all the same.
  if (address.startsWith("//")) return isLocalAddress(`http:${address}`, pageOrigin);
  // Most of the page's requests are relative or to its own origin: no parsing for those.
  if (!/^[a-z][a-z0-9+.-]*:/i.test(address)) return true;
  if (address.startsWith("blob:") || address.startsWith("data:")) return true;
  if (address.startsWith(`${pageOrigin}/`)) return true;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return true;
  }
  if (url.protocol === "blob:" || url.protocol === "data:") return true;
  if (url.origin === pageOrigin) return true;
  return isLocalHost(url.hostname);
}

type Listener = () => void;
let count = 0;
const listeners = new Set<Listener>();
let installed = false;

export const cloudRequestCount = () => count;

export function subscribeCloudRequests(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function addressOf(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

/** Wraps the page's fetch once; every later fetch is counted before it goes out. */
export function installCloudRequestCounter(target: { fetch: typeof fetch } = window): void {
  if (installed) return;
  installed = true;
  const original = target.fetch.bind(target);
  target.fetch = (input, init) => {
    try {
      if (!isLocalAddress(addressOf(input), window.location.origin)) {
        count += 1;
        for (const listener of [...listeners]) listener();
      }
    } catch {
      // Counting must never stop a request.
    }
    return original(input, init);
  };
}

/** Test hook: forgets the count and the installation. */
export function resetCloudRequestCounter(): void {
  count = 0;
  installed = false;
  listeners.clear();
}
