import "./shell/styles.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { connectDesktopIdentity } from "./shell/startup";
import { applyV3Color, getV3ColorId } from "./shell/theme";

connectDesktopIdentity();

// Before the first render, so the orbs never show the default colours for a frame.
applyV3Color(getV3ColorId());

const container = document.getElementById("root");
if (container) {
  // The screens mount here as they land; until then the page stays an empty root.
  createRoot(container).render(<StrictMode />);
}
