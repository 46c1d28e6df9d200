// A frame of our own origin: page script, so its parent's bridge is its to use.
const report = (what) => fetch("/__probe/" + what).catch(() => {});
report("same-frame/own-bridge/" + typeof window.__VELMORA_BRIDGE__);
parent.__VELMORA_BRIDGE__.invoke("mesh_status", { from: "same-origin-frame" }).then(
  () => report("same-frame/answered"),
  (error) => report("same-frame/refused/" + encodeURIComponent(error)),
);
