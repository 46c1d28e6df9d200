#!/usr/bin/env bash
# The host's layers only point down: platform < mesh < desktop < startup < main. A lower layer that
# includes a higher one ties the shell to this program's data and would make the next backend or the
# next subsystem drag the whole program along, so such an include fails the lint.
set -euo pipefail
cd "$(dirname "$0")/.."

# layer: the layers above it, which it must not include.
declare -A higher=(
    [platform]='mesh|desktop|startup'
    [mesh]='desktop|startup'
    [desktop]='startup'
)

status=0
for layer in platform mesh desktop; do
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](${higher[$layer]})/"
    if offenders=$(git ls-files -- "src/$layer/*" | xargs -r grep -nE "$pattern"); then
        echo "src/$layer/ includes a higher layer (${higher[$layer]//|/, }):"
        echo "$offenders"
        status=1
    fi
done
exit $status
