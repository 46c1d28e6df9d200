// A saved address shown as a link only when it is safe to follow. Web addresses open outside the
// program; inside the host, which opens only web addresses, mail and phone ones stay text.
import type { ReactNode } from "react";
import { isDesktopHost, openExternal } from "../../desktop";
import { linkTarget } from "./links";

export function ItemLink({
  value,
  className,
  children,
}: {
  value: string;
  className?: string;
  children?: ReactNode;
}) {
  const target = linkTarget(value);
  const shown = children ?? value;
  if (!target || (target.kind !== "web" && isDesktopHost())) {
    return <span className={className}>{shown}</span>;
  }
  if (target.kind !== "web") {
    return (
      <a className={className} href={target.href}>
        {shown}
      </a>
    );
  }
  return (
    <a
      className={className}
      href={target.href}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(e) => {
        e.preventDefault();
        openExternal(target.href);
      }}
    >
      {shown}
    </a>
  );
}

/** The address a link item keeps: its metadata's `url`, else its body, else its title. */
export function itemAddress(item: {
  metadata: Record<string, unknown>;
  body: string;
  title: string;
}) {
  const url = item.metadata.url;
  if (typeof url === "string" && url.trim()) return url;
  return item.body.trim() || item.title;
}
