#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, as `xvfb-run -a` does, but with the display's
# number picked by the server itself (-displayfd): `xvfb-run -a` takes the first number without a
# lock file and starts the server on it afterwards, so two runs started side by side (`make test`
# runs suites, and CTest their entries, at the same time) can pick the same one, and one of them
# fails with "Xvfb failed to start". Ends the server when the command ends, with its status.
#   scripts/with-xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
set -euo pipefail
server_args="-screen 0 1280x1024x24"
if [[ "${1:-}" == "-s" ]]; then
    server_args="$2"
    shift 2
fi
[[ $# -gt 0 ]] || { echo "usage: with-xvfb.sh [-s SERVER-ARGUMENTS] COMMAND [ARGUMENT...]" >&2; exit 2; }

scratch="$(mktemp -d)"
server=""
end() {
    [[ -z "$server" ]] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    rm -rf "$scratch"
}
trap end EXIT
trap 'exit 130' INT TERM HUP

mkfifo "$scratch/display"
# shellcheck disable=SC2086 # the server's arguments are words, as xvfb-run takes them
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$scratch/display" >"$scratch/log" 2>&1 &
server=$!
display=""
read -r display <"$scratch/display" || true
if [[ -z "$display" ]]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$scratch/log" >&2
    exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
