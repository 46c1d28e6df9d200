#!/usr/bin/env bash
# The README's promises hold: its two commands are targets of the Makefile, and every file it links
# is in the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
for command in run test; do
    if ! grep -q "^make $command " README.md; then
        echo "README.md: no \`make $command\` among its commands" >&2
        status=1
    fi
    if ! grep -qE "^$command:" Makefile; then
        echo "Makefile: no target \`$command\` for the README's \`make $command\`" >&2
        status=1
    fi
done
links="$(grep -oE '\]\([^)#]+' README.md | sed 's/^](//' | grep -vE '^[a-z]+:' || true)"
[[ -n "$links" ]] || { echo "README.md links no docs" >&2; status=1; }
while read -r link; do
    [[ -z "$link" || -e "$link" ]] && continue
    echo "README.md links $link, which is not there" >&2
    status=1
done <<<"$links"
exit "$status"
