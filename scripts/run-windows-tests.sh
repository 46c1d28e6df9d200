#!/usr/bin/env bash
# Runs the Windows test program under Wine: a fresh prefix under the build folder (nothing left from
# an earlier run), a virtual X display for the calls that need a desktop, and a time limit. Prints
# the program's own GoogleTest output and exits with its code.
#   scripts/run-windows-tests.sh [test program] [GoogleTest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-build/windows/bin/velmora_windows_tests.exe}"
shift || true
limit="${VELMORA_WINDOWS_TEST_SECONDS:-900}"
wine="${VELMORA_WINE:-/usr/lib/wine/wine64}"
wineserver="${VELMORA_WINESERVER:-/usr/lib/wine/wineserver}"

if [[ ! -f "$program" ]]; then
    echo "run-windows-tests: no test program at $program (build it with: make test-windows)" >&2
    exit 2
fi

# The display first: everything below, wineboot included, runs inside it.
if [[ -z "${VELMORA_WINDOWS_TESTS_DISPLAY:-}" ]]; then
    export VELMORA_WINDOWS_TESTS_DISPLAY=1
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$0" "$program" "$@"
fi

export WINEPREFIX="$PWD/build/windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts in a fresh prefix
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

stop_wine() { "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

echo "run-windows-tests: preparing the Wine prefix $WINEPREFIX"
if ! timeout --kill-after=10 300 "$wine" wineboot --init >/dev/null 2>&1; then
    echo "run-windows-tests: wineboot failed or timed out" >&2
    exit 1
fi
"$wineserver" -w || true

status=0
timeout --kill-after=10 "$limit" "$wine" "$program" "$@" || status=$?
if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "run-windows-tests: the test program did not finish within $limit s" >&2
fi
exit "$status"
