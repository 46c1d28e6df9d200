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
    exec dbus-run-session -- bash -c '
        set -euo pipefail
        # A password on stdin creates the login keyring already unlocked, with no prompt.
        eval "$(printf "velmora-test" | gnome-keyring-daemon --unlock --components=secrets)"
        # The daemon may take a moment to claim its name on the bus; wait for it (5 s at most).
        # It also outlives the bus for a while: end it by the pid that owns the name.
        keyring_pid=""
        for _ in $(seq 50); do
            if keyring_pid="$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
                /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
                string:org.freedesktop.secrets 2>/dev/null | awk "{print \$2}")" && [ -n "$keyring_pid" ]; then
                break
            fi
            sleep 0.1
        done
        trap "[ -n \"$keyring_pid\" ] && kill $keyring_pid 2>/dev/null || true" EXIT
        "$0" --gtest_filter="SecretService.*"' "$suite"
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
