#!/usr/bin/env bash
# The end-to-end suite (tests/real/): the test-only program over the one built dist/ (`make ui`),
# given the fake box on a loopback port held for the whole run as its default box (and the fake
# pairing service on another as its pairing service) at run time, then
# the suite under Xvfb with a private session bus, an unlocked GNOME Keyring and a sound server of its
# own (scripts/with-sound-server.sh). Arguments after the preset go to Vitest (`make soak` names the
# soak's file).
set -euo pipefail
# The box's port is bound before the program is handed it and stays bound to the end, relayed to the
# suite's fake box (scripts/with-box-relay.mjs), so no other process can take it in between.
if [[ -z "${VELMORA_REAL_BOX_BACKEND:-}" ]]; then
    exec node "$(dirname "$0")/with-box-relay.mjs" "$0" "$@"
fi
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
build_dir=build
cmake --build --preset "$preset" --target velmora_real_driver velmora_bare_webkit -j4

# Under Xvfb WebKit composites with Mesa's software GL; there, on a loaded machine, the main web
# process died on one of WebKit's own checks (SIGILL in its main thread, the page reloaded under the
# walk) in about one first-run walk in three, and in none of ten without compositing mode.
export WEBKIT_DISABLE_COMPOSITING_MODE=1

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export VELMORA_REAL_DRIVER="$PWD/$build_dir/real/velmora_real_driver"
export XDG_RUNTIME_DIR="$scratch" HOME="$scratch"
chmod 700 "$scratch"
# The web view records from a private sound server's null sink, which the scenarios play speech into.
# A white root, so a screenshot's black can only come from a window of the program.
scripts/with-xvfb.sh -s "-screen 0 1920x1080x24 -wr -nolisten tcp -noreset" dbus-run-session -- \
    scripts/with-unlocked-keyring.sh scripts/with-sound-server.sh \
    npx vitest run --config tests/real/vitest.config.ts "$@"
