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
    if (name === "probe:big") return; // counted below: half a megabyte does not go in an address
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
  // Neither the host's handler nor its way in for events is within the page's reach.
  report(
    "page-reach/" + label + "/" + typeof window.webkit + "/" + typeof window.__VELMORA_DELIVER__,
  );
  bridge.invoke("shell.event.emit", {
    event: "probe:hello",
    payload: { from: label, text: "</script>'\"" },
  });
  // The program's own events are not the island's to send; its own protocol is. Sent once main is
  // known to listen.
  let answered = false;
  events.subscribe((name, payload) => {
    if (label !== "island" || answered || name !== "probe:hello" || payload.from !== "main") return;
    answered = true;
    bridge
      .invoke("shell.event.emit_to", {
        target: "main",
        event: "desktop:file-intent",
        payload: { path: "/etc/passwd", name: "passwd", action: "summarize" },
      })
      .then(
        () => report("host-event/island/sent"),
        (error) => report("host-event/island/refused/" + encodeURIComponent(error)),
      );
    bridge.invoke("shell.event.emit_to", { target: "main", event: "island:probe", payload: 1 });
  });
}

// Notifications: granted to our own top-level page without asking, and asking agrees. Then, when the test runs a
// loopback server (its port comes from the probe's answer to mesh_status): a frame of that foreign
// origin gets no bridge and no notifications, and leaving the app origin at the top level is
// refused. Finally a foreign document that needs no response (about:blank) is replaced by
// our own page again. Only once, in the main window.
if (bridge && bridge.label === "main") {
  if (sessionStorage.getItem("probe-top")) {
    ownNavigations();
  } else if (sessionStorage.getItem("probe-capture")) {
    captureRequests();
  } else if (sessionStorage.getItem("probe-navigated")) {
    report("back-home/" + encodeURIComponent(location.href));
  } else {
    sessionStorage.setItem("probe-navigated", "1");
    report("notification/" + Notification.permission);
    Notification.requestPermission().then((answer) => report("notification-request/" + answer));
    navigator.permissions
      .query({ name: "notifications" })
      .then((state) => report("notification-query/" + state.state));
    bridge.invoke("mesh_status", { from: "top" }).then(({ port, mode }) => {
      // The window-frame page: the title bar's window operations and the page's dialogs.
      if (mode === "frame") return bridge.navigate("/frame.html");
      if (mode === "stage") return showStage();
      if (mode === "big-events") return sendBigEvents();
      const foreign = "http://127.0.0.1:" + port;
      if (mode === "attack") {
        attack(foreign);
        return;
      }
      if (mode === "capture") {
        captureRequests();
        return;
      }
      if (mode === "top-navigation") {
        topNavigation(foreign);
        return;
      }
      if (mode === "download") {
        startDownloads(foreign);
        return;
      }
      // One file of our own, then a frame of the foreign site that tries to save files unasked.
      if (mode === "drive-by") {
        save("propio.md", "nuestro");
        for (const path of ["/drive-by", "/drive-by-blob"]) {
          const frame = document.createElement("iframe");
          frame.src = foreign + path;
          document.body.append(frame);
        }
        return;
      }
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

// Events of half a megabyte from main to the island, one at a time: each goes once the island has
// counted the one before (sent again when no count comes, should the island's page not be ready).
// After ten, the program's heaps have grown to their working size and main pauses while the test
// reads the program's memory; then forty more.
const BIG_PAYLOAD = "x".repeat(512 * 1024);

function sendBigEvents() {
  let resend;
  let seen = 0;
  const send = () => {
    clearTimeout(resend);
    bridge
      .invoke("shell.event.emit_to", { target: "island", event: "probe:big", payload: BIG_PAYLOAD })
      .catch((error) => report("big-refused/" + encodeURIComponent(error)));
    resend = setTimeout(send, 1000);
  };
  events.subscribe((name, count) => {
    if (name !== "island:big-seen" || count <= seen) return;
    seen = count;
    clearTimeout(resend);
    if (seen === 10) {
      report("big-seen/10");
      setTimeout(send, 3000);
    } else if (seen >= 50) report("big-seen/50");
    else send();
  });
  send();
}

if (bridge && events && bridge.label === "island") {
  let big = 0;
  events.subscribe((name, payload) => {
    if (name !== "probe:big" || payload.length !== BIG_PAYLOAD.length) return;
    big += 1;
    bridge.invoke("shell.event.emit_to", {
      target: "main",
      event: "island:big-seen",
      payload: big,
    });
  });
}

// The stage shown by its own page, as the viewer shows it, so that the test can move and resize a
// mapped window. The stage's page may not have loaded yet when main asks: main asks again until
// the stage says it is shown.
function showStage() {
  let shown = false;
  events.subscribe((name) => {
    if (name === "probe:stage-shown") shown = true;
  });
  const ask = () => {
    if (shown) return;
    bridge.invoke("shell.event.emit_to", {
      target: "stage",
      event: "probe:show-stage",
      payload: 1,
    });
    setTimeout(ask, 300);
  };
  ask();
}

if (bridge && events && bridge.label === "stage") {
  let asked = false;
  events.subscribe((name) => {
    if (name !== "probe:show-stage" || asked) return;
    asked = true;
    bridge.invoke("stage_show", { width: 640, height: 480, x: 300, y: 200 }).then(
      () => {
        report("stage-shown");
        bridge.invoke("shell.event.emit_to", {
          target: "main",
          event: "probe:stage-shown",
          payload: 1,
        });
      },
      (error) => report("stage-show-refused/" + encodeURIComponent(error)),
    );
  });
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

// A hostile frame, as an attacker's page would try it: the top page replaces everything a call,
// a reply or an event passes through (methods and getters of the prototypes it may go by) and keeps
// whatever it catches, then hands all of it to a frame of a foreign origin that may use the
// microphone. Our own origin's frame calls through its parent, which is allowed. Then frames of the
// foreign origin placed where a guard of the page's frames could miss them ask for the microphone.
function attack(foreign) {
  const bridge = window.__VELMORA_BRIDGE__;
  const loot = { texts: [], objects: [] };
  const keep = (value) => {
    if (value === null || value === undefined) return;
    if (typeof value === "object" || typeof value === "function") {
      if (!loot.objects.includes(value)) loot.objects.push(value);
      return;
    }
    loot.texts.push(String(value));
  };
  const reflect = Reflect.apply;
  const wrapMethod = (owner, key) => {
    const original = owner[key];
    if (typeof original !== "function") return;
    owner[key] = function (...args) {
      keep(this);
      args.forEach(keep);
      return reflect(original, this, args);
    };
  };
  const wrapGetter = (owner, key) => {
    const descriptor = Object.getOwnPropertyDescriptor(owner, key);
    if (!descriptor || !descriptor.get) return;
    Object.defineProperty(owner, key, {
      ...descriptor,
      get() {
        keep(this);
        const value = reflect(descriptor.get, this, []);
        keep(value);
        return value;
      },
    });
  };
  const wrapAll = () => {
    wrapGetter(MessageEvent.prototype, "data");
    wrapGetter(MessageEvent.prototype, "ports");
    wrapGetter(CustomEvent.prototype, "detail");
    wrapGetter(Event.prototype, "target");
    wrapGetter(Event.prototype, "currentTarget");
    for (const key of ["postMessage", "start", "addEventListener"])
      wrapMethod(MessagePort.prototype, key);
    for (const key of ["addEventListener", "dispatchEvent", "removeEventListener"])
      wrapMethod(EventTarget.prototype, key);
    for (const key of ["preventDefault", "stopPropagation", "composedPath"])
      wrapMethod(Event.prototype, key);
    for (const key of ["stringify", "parse"]) wrapMethod(JSON, key);
    for (const key of ["toString", "valueOf", "hasOwnProperty"]) wrapMethod(Object.prototype, key);
    for (const key of ["call", "apply", "bind"]) wrapMethod(Function.prototype, key);
    Object.defineProperty(Object.prototype, "toJSON", {
      value() {
        keep(this);
        return this;
      },
      configurable: true,
      writable: true,
    });
  };
  wrapAll();
  // Asking for the hand-over again, to catch something of its own.
  document.addEventListener("velmora-bridge-offer", (event) => keep(event));
  document.dispatchEvent(new Event("velmora-bridge-ready"));
  bridge.invoke("mesh_status", { from: "top-wrapped" }).then(() => report("top-call/answered"));
  bridge.invoke("desktop_paste_text", new Uint8Array([1, 2, 3]));

  const own = document.createElement("iframe");
  own.src = "/same.html";
  document.body.append(own);

  // Our top page's own request, which the host grants; the frames' come after it and are refused.
  navigator.mediaDevices.getUserMedia({ audio: true }).then(
    (stream) => {
      report("top-mic/granted");
      stream.getTracks().forEach((track) => track.stop());
      hiddenFrames(foreign);
    },
    (error) => {
      report("top-mic/" + error.name);
      hiddenFrames(foreign);
    },
  );

  const frame = document.createElement("iframe");
  frame.allow = "microphone";
  frame.src = foreign + "/attack";
  document.body.append(frame);
  let handed = false;
  window.addEventListener("message", (event) => {
    if (event.data !== "attack-ready" || handed) return;
    handed = true;
    // Whatever was caught goes over: ports as transfers, the rest as clones where it can be.
    const ports = loot.objects.filter((value) => value instanceof MessagePort);
    const clones = [];
    for (const value of loot.objects) {
      try {
        structuredClone(value);
        clones.push(value);
      } catch {
        // not cloneable, so not something a frame can be handed
      }
    }
    report("loot-ports/" + ports.length);
    report("loot-objects/" + loot.objects.length);
    frame.contentWindow.postMessage({ texts: loot.texts, clones, label: bridge.label }, "*", ports);
  });
}

// Frames of the foreign origin, each given the microphone where a careless guard would not look.
function hiddenFrames(foreign) {
  const mic = (name) => {
    const frame = document.createElement("iframe");
    frame.setAttribute("allow", "microphone *");
    frame.src = foreign + "/mic?" + name;
    return frame;
  };
  const open = document.createElement("div");
  document.body.append(open);
  open.attachShadow({ mode: "open" }).append(mic("open-shadow"));
  const closed = document.createElement("div");
  document.body.append(closed);
  closed.attachShadow({ mode: "closed" }).append(mic("closed-shadow"));
  // The guard writes its own allow; a second one in another namespace, which the engine ignores,
  // reads as the guard's own to a careless reader.
  const namespaced = mic("namespaced");
  namespaced.setAttributeNS(
    "urn:x",
    "allow",
    "microphone 'none'; camera 'none'; display-capture 'none'; geolocation 'none'; clipboard-read 'none'; clipboard-write 'none'",
  );
  document.body.append(namespaced);
  // A frame of our origin made and filled in one task, before anything could look at it.
  const blank = document.createElement("iframe");
  blank.setAttribute("allow", "microphone *");
  document.body.append(blank);
  blank.contentDocument.body.append(mic("nested"));
  // Past the guard on purpose: a closed shadow root made through that frame's own intrinsics,
  // which the guard never sees. Only the host is left to refuse it.
  const unguarded = document.createElement("div");
  document.body.append(unguarded);
  blank.contentWindow.Element.prototype.attachShadow
    .call(unguarded, { mode: "closed" })
    .append(mic("unguarded"));
  report("hidden-frames");
}

// Downloads as pages start them: blobs saved under names a page chose (two alike, one that climbs
// out of the folder, one of only dots and slashes), one at a time as a user's clicks would start
// them; then, at the user's click anywhere (the test's pointer), an answer of another site that
// marks itself as an attachment, opened in a pop-up.
function save(name, text) {
  const url = URL.createObjectURL(new Blob([text], { type: "text/markdown" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 5000);
}

function startDownloads(foreign) {
  const saves = [
    ["informe.md", "uno"],
    ["informe.md", "dos"],
    ["../x.md", "equis"],
    ["../..//", "puntos"],
  ];
  saves.forEach(([name, text], i) => setTimeout(() => save(name, text), i * 800));
  setTimeout(() => {
    const cover = document.createElement("button");
    cover.style.cssText = "position:fixed;inset:0;width:100vw;height:100vh;opacity:0.01;z-index:9";
    cover.addEventListener("click", () => {
      window.open(foreign + "/attachment", "_blank");
      report("pop-up-opened");
    });
    document.body.append(cover);
    report("downloads-started");
  }, saves.length * 800);
}

// A frame of the foreign site over the whole main window tries every way to navigate the top to a
// page of ours (with "via" in its query): by script, then, at the user's click in the frame (the
// test's pointer), by its link to the top. Once that is over, our own page navigates itself: by
// the bridge, by a link of its own, by a reload. Every page main shows reports its query.
function topNavigation(foreign) {
  sessionStorage.setItem("probe-top", "frames");
  report("top-page/" + encodeURIComponent(location.search + location.hash));
  const frame = document.createElement("iframe");
  frame.src = foreign + "/top";
  frame.style.cssText = "position:fixed;inset:0;width:100vw;height:100vh;border:0;z-index:9";
  document.body.append(frame);
  window.addEventListener("message", (event) => {
    if (event.data === "top-scripted-done") report("top-scripted-done");
    if (event.data !== "top-clicked") return;
    setTimeout(() => {
      report("top-still-here/" + encodeURIComponent(location.href));
      sessionStorage.setItem("probe-top", "navigate");
      bridge.navigate("/index.html?own=navigate");
    }, 1500);
  });
}

function ownNavigations() {
  const stage = sessionStorage.getItem("probe-top");
  report("top-page/" + encodeURIComponent(location.search + location.hash));
  if (stage === "navigate") {
    sessionStorage.setItem("probe-top", "link");
    const link = document.createElement("a");
    link.href = "/index.html?own=link";
    document.body.append(link);
    link.click();
  } else if (stage === "link") {
    sessionStorage.setItem("probe-top", "reload");
    location.reload();
  } else if (stage === "reload") {
    sessionStorage.setItem("probe-top", "done");
    report("top-own-done");
  }
}

// Microphone requests of our own top page under the engine's simulated devices: announced ones
// through the bridge, and ones that go past its announcement through the intrinsics of a frame of
// ours (as a page script of ours turned hostile could), after a grant the engine would remember.
// A refusal is remembered by the engine for the rest of the document, so each case has a page of
// its own, one after the other.
function captureRequests() {
  const cases = ["unannounced", "late"];
  const name = new URLSearchParams(location.search).get("capture") || cases[0];
  sessionStorage.setItem("probe-capture", name);
  const blank = document.createElement("iframe");
  document.body.append(blank);
  const unannounced = blank.contentWindow.MediaDevices.prototype.getUserMedia;
  const wait = (ms) => new Promise((done) => setTimeout(done, ms));
  const outcome = (request) =>
    request.then(
      (stream) => {
        stream.getTracks().forEach((track) => track.stop());
        return "granted";
      },
      (error) => error.name,
    );
  const announced = () => outcome(navigator.mediaDevices.getUserMedia({ audio: true }));
  const past = () => outcome(unannounced.call(navigator.mediaDevices, { audio: true }));
  // An announcement alone, as the bridge's page side sends it, with no request after it.
  const announceOnly = () =>
    document.dispatchEvent(
      new CustomEvent("velmora-bridge-call", {
        detail: JSON.stringify({ id: 900001, capture: "audio" }),
        cancelable: true,
      }),
    );
  const steps = {
    unannounced: [announced, () => wait(500), past],
    late: [announced, () => (announceOnly(), wait(2100)), past],
  }[name];
  (async () => {
    const outcomes = [];
    for (const step of steps) {
      const result = await step();
      if (typeof result === "string") outcomes.push(result);
    }
    report("capture/" + name + "/" + outcomes.join(","));
    const next = cases[cases.indexOf(name) + 1];
    if (next) bridge.navigate("/index.html?capture=" + next);
    else report("capture/done");
  })();
}
