import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/** Renders its children at the end of the document body, above every stacking context. */
export function BodyPortal({ children }: { children: ReactNode }) {
  return createPortal(children, document.body);
}
