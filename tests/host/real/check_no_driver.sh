#!/usr/bin/env bash
# The shipped program: WebKit's automation never allowed, no way to run a script of the caller's
# choosing in a page (the only script call it makes delivers events with a fixed function), and none
# of the end-to-end driver's code linked in.
set -euo pipefail
program="$1"
imports="$(nm -D --undefined-only "$program" | awk '{print $NF}')"
status=0
for symbol in webkit_web_context_set_automation_allowed webkit_web_view_evaluate_javascript \
    webkit_web_view_run_javascript webkit_web_view_run_javascript_in_world g_io_channel_unix_new; do
    if grep -qx "$symbol" <<<"$imports"; then
        echo "$program imports $symbol" >&2
        status=1
    fi
done
grep -qx webkit_web_view_call_async_javascript_function <<<"$imports" || {
    echo "$program no longer imports the event delivery's script call: check what replaced it" >&2
    status=1
}
# The suite's fake box is a run-time setting of the test-only programs alone.
if grep -aq "VELMORA_REAL_BOX_PORT" "$program"; then
    echo "$program reads the end-to-end suite's box address" >&2
    status=1
fi
if grep -aq "__velmoraRealErrors" "$program"; then
    echo "$program carries the end-to-end driver" >&2
    status=1
fi
exit "$status"
