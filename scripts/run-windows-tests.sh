#!/usr/bin/env bash
# Runs the Windows test program under Wine: a fresh prefix under the build folder (nothing left from
# an earlier run), a virtual X display for the calls that need a desktop, and a time limit. Prints
# the program's own GoogleTest output and exits with its code.
#   [VELMORA_WINDOWS_DPI=144] [VELMORA_WINDOWS_SCREEN=2560x1600x24] scripts/run-windows-tests.sh \
#       [test program] [GoogleTest arguments...]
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
    exec scripts/with-xvfb.sh -s "-screen 0 ${VELMORA_WINDOWS_SCREEN:-1280x1024x24} -nolisten tcp" \
        "$0" "$program" "$@"
fi

export WINEPREFIX="$PWD/build/windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts in a fresh prefix
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

stop_wine() { "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

# VELMORA_WINDOWS_FRESH_PREFIX names a copy of a prefix just made, before any program ran in it: a
# later run of the same `make test-windows` starts from a copy of it instead of making its own.
fresh="${VELMORA_WINDOWS_FRESH_PREFIX:-}"
if [[ -n "$fresh" && -f "$fresh/system.reg" ]]; then
    echo "run-windows-tests: copying the fresh Wine prefix $fresh to $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    cp -a "$fresh" "$WINEPREFIX"
else
    echo "run-windows-tests: preparing the Wine prefix $WINEPREFIX"
    if ! timeout --kill-after=10 300 "$wine" wineboot --init >/dev/null 2>&1; then
        echo "run-windows-tests: wineboot failed or timed out" >&2
        exit 1
    fi
    "$wineserver" -w || true
    if [[ -n "$fresh" ]]; then
        rm -rf "$fresh" "$fresh.part"
        cp -a "$WINEPREFIX" "$fresh.part" && mv "$fresh.part" "$fresh"
    fi
fi

# VELMORA_WINDOWS_DPI sets the prefix's scale (96 is 100 %) before the program starts, and tells
# the program which one it is in VELMORA_TEST_DPI.
if [[ -n "${VELMORA_WINDOWS_DPI:-}" ]]; then
    for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$VELMORA_WINDOWS_DPI" /f >/dev/null 2>&1
    done
    "$wineserver" -w || true
    export VELMORA_TEST_DPI="$VELMORA_WINDOWS_DPI"
fi

log="$PWD/build/windows/windows-tests.log"
status=0
timeout --kill-after=10 "$limit" "$wine" "$program" "$@" | tee "$log" || status=${PIPESTATUS[0]}
if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "run-windows-tests: the test program did not finish within $limit s" >&2
fi
# One plain closing line over the run, counted from the program's own per-test lines.
passed=$(grep -c '^\[       OK \] .* ms)' "$log" || true)
failed=$(grep -c '^\[  FAILED  \] .* ms)' "$log" || true)
skipped=$(grep -c '^\[  SKIPPED \] .* ms)' "$log" || true)
echo "windows: $passed passed, $failed failed, $skipped skipped"
exit "$status"
