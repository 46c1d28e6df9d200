#!/usr/bin/env bash
# Runs the credential suite in a private home: "service" under a session bus of its own with an
# unlocked GNOME Keyring, "none" with the bus address pointing at nothing.
set -euo pipefail
suite="$1"
mode="$2"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/run" "$scratch/tmp"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
# No display: nothing may autolaunch a bus or show a prompt.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

case "$mode" in
service)
    exec dbus-run-session -- "$(dirname "$0")/../../../../scripts/with-unlocked-keyring.sh" \
        "$suite" --gtest_filter="SecretService.*"
    ;;
none)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/no-bus"
    exec "$suite" --gtest_filter="NoSecretService.*"
    ;;
*)
    echo "usage: $0 SUITE service|none" >&2
    exit 2
    ;;
esac
