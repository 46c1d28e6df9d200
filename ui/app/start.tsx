// The page's start, the same in every window: the desktop wiring and the colours before the first
// render (so the orbs never show the default colours for a frame), then the window's page.
import "../shell/theme/styles.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { applyV3Color, getV3ColorId } from "../shell/theme";
import { connectDesktopIdentity } from "./desktop";
import { thisWindow, WindowPage } from "./windows";

export function startPage(container: HTMLElement | null): void {
  connectDesktopIdentity();
  applyV3Color(getV3ColorId());
  if (!container) return;
  createRoot(container).render(
    <StrictMode>
      <WindowPage label={thisWindow()} />
    </StrictMode>,
  );
}
