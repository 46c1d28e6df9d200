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
  report("csp-header/" + encodeURIComponent(response.headers.get("content-security-policy") || "none"));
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
