import "./shell/styles.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

const container = document.getElementById("root");
if (container) {
  // The screens mount here as they land; until then the page stays an empty root.
  createRoot(container).render(<StrictMode />);
}
