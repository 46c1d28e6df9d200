#!/usr/bin/env bash
# Installs the Debian packages of the given list files that are not installed yet. Quick when nothing
# is missing: it asks dpkg only, and apt-get runs (after one update) only for what is absent.
set -euo pipefail

packages=()
for list in "$@"; do
    while IFS= read -r line; do
        line="${line%%#*}"
        line="$(echo "$line" | xargs)"
        [[ -z "$line" ]] && continue
        if [[ "$line" == cmd:* ]]; then
            read -r command rest <<<"${line#cmd:}"
            if ! command -v "$command" >/dev/null 2>&1; then
                read -r -a fallback <<<"$rest"
                packages+=("${fallback[@]}")
            fi
            continue
        fi
        packages+=("$line")
    done <"$list"
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
echo "Installing Debian packages: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
