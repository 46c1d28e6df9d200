#!/usr/bin/env bash
# One line per suite of `make test` with its own wall time, from the marks its recipe left in the
# folder given (a start, and an end once it passed), and the whole run's.
set -euo pipefail
folder="$1"
now="$(date +%s)"
echo "Wall time per suite:"
for start in "$folder"/*.start; do
    [[ -e "$start" ]] || continue
    suite="$(basename "$start" .start)"
    from="$(<"$start")"
    if [[ -f "$folder/$suite.end" ]]; then
        seconds=$(($(<"$folder/$suite.end") - from))
        printf '  %-20s %5d s\n' "$suite" "$seconds"
    else
        printf '  %-20s %5s   (did not pass)\n' "$suite" "-"
    fi
done
if [[ -f "$folder/.start" ]]; then
    printf '  %-20s %5d s\n' "make test" "$((now - $(<"$folder/.start")))"
fi
