// Reports what the page saw by requesting /__probe/... paths from its own origin; the probe program
// records every request it serves.
const report = (what) => fetch("/__probe/" + what).catch(() => {});

document.addEventListener("securitypolicyviolation", (event) => {
  report("csp-violation/" + encodeURIComponent(event.violatedDirective));
});

// A script the policy does not list: it must not run.
const unlisted = document.createElement("script");
unlisted.textContent = "fetch('/__probe/unlisted-inline-ran')";
document.head.append(unlisted);

fetch(location.href).then((response) => {
  report(
    "csp-header/" + encodeURIComponent(response.headers.get("content-security-policy") || "none"),
  );
  report("content-type/" + encodeURIComponent(response.headers.get("content-type") || "none"));
});

const marker = document.createElement("p");
marker.textContent = "rendered";
document.body.append(marker);
requestAnimationFrame(() =>
  requestAnimationFrame(() => {
    const label = location.hash.slice(1) || "main";
    report("rendered/" + label + "/" + Math.round(marker.getBoundingClientRect().height));
  }),
);

// The bridge, when the host injected it.
const bridge = window.__VELMORA_BRIDGE__;
const events = window.__VELMORA_EVENTS__;
if (bridge && events) {
  const label = bridge.label;
  report("bridge-label/" + label);
  // File intents are also numbered as they arrive, so a test that sees the first one knows that no
  // earlier start sent any.
  let intents = 0;
  events.subscribe((name, payload) => {
    report("event/" + label + "/" + name + "/" + encodeURIComponent(JSON.stringify(payload)));
    if (name === "desktop:file-intent") {
      intents += 1;
      report(
        "file-intent/" + label + "/" + intents + "/" + encodeURIComponent(JSON.stringify(payload)),
      );
    }
  });
  bridge
    .invoke("shell.app.version")
    .then((version) => report("bridge-version/" + label + "/" + version));
  bridge.invoke("desktop_paste_text", { text: "x" }).then(
    (value) => report("bridge-answer/" + label + "/" + encodeURIComponent(JSON.stringify(value))),
    (error) =>
      report("bridge-refusal/" + label + "/" + typeof error + "/" + encodeURIComponent(error)),
  );
  window.webkit.messageHandlers.velmora
    .postMessage(JSON.stringify({ token: "0", name: "shell.app.version" }))
    .then((reply) => report("forged/" + label + "/" + encodeURIComponent(reply)));
  bridge.invoke("shell.event.emit", {
    event: "probe:hello",
    payload: { from: label, text: "</script>'\"" },
  });
}

// Notifications: granted to our own top-level page without asking. Then, when the test runs a
// loopback server (its port comes from the probe's answer to mesh_status): a frame of that foreign
// origin gets no bridge and no notifications, and leaving the app origin at the top level is
// refused. Finally a foreign document that needs no response (about:blank) is replaced by
// our own page again. Only once, in the main window.
if (bridge && bridge.label === "main") {
  if (sessionStorage.getItem("probe-navigated")) {
    report("back-home/" + encodeURIComponent(location.href));
  } else {
    sessionStorage.setItem("probe-navigated", "1");
    report("notification/" + Notification.permission);
    bridge.invoke("mesh_status").then(({ port }) => {
      const foreign = "http://127.0.0.1:" + port;
      if (port) {
        const frame = document.createElement("iframe");
        frame.src = foreign + "/frame";
        document.body.append(frame);
      }
      setTimeout(() => {
        if (port) location.href = foreign + "/away";
        setTimeout(() => {
          report("still-here/" + encodeURIComponent(location.href));
          location.href = "about:blank";
        }, 1500);
      }, 1500);
    });
  }
}

// The page's own HTML drag-and-drop, which the host's drag reports must leave working: a drop is
// taken (no navigation to the dropped file) and reported with what it carried.
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
  event.preventDefault();
  const label = bridge ? bridge.label : "none";
  const files = Array.from(event.dataTransfer.files, (file) => file.name).join(",");
  const uris = (event.dataTransfer.getData("text/uri-list") || "").trim().replace(/\r?\n/g, ",");
  report("html-drop/" + label + "/" + encodeURIComponent(files) + "/" + encodeURIComponent(uris));
});
