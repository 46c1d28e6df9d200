#!/usr/bin/env bash
# Toolkit and system headers belong to src/platform/linux/ only: the rest of the host stays
# portable so a second backend is a second folder, not a rewrite.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='#include[[:space:]]*<(gtk/|gdk/|X11/|glib|gio/|libsecret/|webkit2/|JavaScriptCore/)'
if offenders=$(git ls-files -- 'src/*' | grep -v '^src/platform/linux/' | xargs -r grep -nE "$pattern"); then
    echo "Platform headers outside src/platform/linux/:"
    echo "$offenders"
    exit 1
fi
