#!/usr/bin/env bash
# Inside a private session bus (dbus-run-session): starts GNOME Keyring with its login keyring
# already unlocked, runs the command, ends the keyring and exits with the command's status.
set -euo pipefail
# A password on stdin creates the login keyring already unlocked, with no prompt.
eval "$(printf "velmora-test" | gnome-keyring-daemon --unlock --components=secrets)"
# The daemon may take a moment to claim its name on the bus; wait for it (5 s at most).
# It also outlives the bus for a while: end it by the pid that owns the name.
keyring_pid=""
for _ in $(seq 50); do
    if keyring_pid="$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
        string:org.freedesktop.secrets 2>/dev/null | awk '{print $2}')" && [ -n "$keyring_pid" ]; then
        break
    fi
    sleep 0.1
done
trap '[ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true' EXIT
"$@"
