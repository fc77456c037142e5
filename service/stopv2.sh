#!/bin/bash
# Stops the core and the HTTP companion by their pid files: SIGTERM, then SIGKILL after 3 s.
# A process that another live host on this data folder started is left alone (exit status 7);
# 1 when one of ours outlived both signals.
set -u
source "${0%/*}/common.sh"
failed=0
left=0
for name in "$CORE_NAME" "$COMPANION_NAME"; do
    if foreign "$name"; then
        left=1
        continue
    fi
    stop_named "$name" || failed=1
done
[ $failed = 0 ] || exit 1
[ $left = 0 ] || exit 7
exit 0
