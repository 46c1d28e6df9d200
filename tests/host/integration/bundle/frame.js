// The main window's own title bar, driven as the v3 design drives it: the system frame comes off,
// a press on the bar moves the window, its buttons minimise and maximise or restore it, and the page
// reads the maximised state again after every resize. Below it, the page's own dialogs. What the
// page sees it reports by requesting /__probe/frame/... of its own origin.
const report = (what) => fetch("/__probe/frame/" + what).catch(() => {});
const bridge = window.__VELMORA_BRIDGE__;
const operate = (name, args = {}) =>
  bridge.invoke("shell.window." + name, args).then(
    (value) => value,
    (error) => report("refused/" + name + "/" + encodeURIComponent(error)),
  );

const readMaximized = () =>
  operate("is_maximized").then((maximized) => report("maximized/" + maximized));
window.addEventListener("resize", readMaximized);
document.addEventListener("visibilitychange", () =>
  report("visibility/" + document.visibilityState),
);

document.getElementById("bar").addEventListener("mousedown", (event) => {
  if (event.button !== 0 || event.target.closest("button")) return;
  if (event.detail === 2) operate("toggle_maximize");
  else if (event.detail === 1) operate("start_dragging").then(() => report("dragging"));
});
document.getElementById("minimize").addEventListener("click", () => operate("minimize"));
document.getElementById("maximize").addEventListener("click", () => operate("toggle_maximize"));
// Every press the page saw, for the test's account of a run that went wrong.
document.addEventListener("mousedown", (event) =>
  report("pressed/" + (event.target.id || event.target.tagName) + "/" + event.detail),
);

// Each dialog reports its answer as JSON, so that null and a text can be told apart.
const answer = (name, value) => report(name + "/" + encodeURIComponent(JSON.stringify(value)));
document
  .getElementById("confirm")
  .addEventListener("click", () => answer("confirm", confirm("¿Cerrar sesión?")));
document.getElementById("alert").addEventListener("click", () => {
  alert("Sesión cerrada");
  answer("alert", "closed");
});
document
  .getElementById("prompt")
  .addEventListener("click", () => answer("prompt", prompt("¿Cómo te llamas?", "Ana")));

operate("set_decorations", { decorations: false })
  .then(readMaximized)
  .then(() => requestAnimationFrame(() => requestAnimationFrame(() => report("ready"))));
