#!/usr/bin/env bash
# Starts the reference service in the background for the demo and prints its base address.
#   start-demo-service.sh <pomarel-devserver binary> <state dir> [extra options...]
# Writes <state dir>/devserver.pid, devserver.url and devserver.log. Stop it with
#   kill "$(cat <state dir>/devserver.pid)"
set -euo pipefail
bin="$1"
state="$2"
shift 2
mkdir -p "$state"
log="$state/devserver.log"
"$bin" --port 0 --host 127.0.0.1 "$@" >"$log" 2>&1 &
pid=$!
echo "$pid" >"$state/devserver.pid"
for _ in $(seq 1 100); do
    url=$(sed -n 's/^\[devserver\] listening on //p' "$log" | head -n1)
    if [ -n "$url" ]; then
        echo "$url" >"$state/devserver.url"
        echo "$url"
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
echo "pomarel-devserver did not start; see $log" >&2
exit 1
