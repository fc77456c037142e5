#!/usr/bin/env bash
# Runs journeys (tests/journeys/journeys.py) through the installed program: the reference service
# and the demo Trojan node on loopback, then each journey on a desktop of its own (Xvfb with
# trayer as the tray host, a private session bus with the accessibility bus on it), bounded by
# POMAREL_JOURNEY_TIMEOUT seconds (default 300). Screenshots, the program's log and, for a journey
# that failed, its window as a screen reader reads it stay in <build dir>/journeys/<journey>/.
#   run_journeys.sh <build dir> <journey>...
# POMAREL_JOURNEY_PROGRAM runs another program than /usr/bin/tarvix (a build tree's, while working
# on a journey).
set -euo pipefail
build="$(cd "$1" && pwd)"
shift
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="${POMAREL_JOURNEY_PROGRAM:-/usr/bin/tarvix}"
limit="${POMAREL_JOURNEY_TIMEOUT:-300}"
say() { echo "== journeys: $*"; }

state="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$state"
}
trap cleanup EXIT

"$build/host/tarvix-demo-node" --dir "$state/node" >"$state/node.out" 2>"$state/node.err" &
pids+=($!)
for _ in $(seq 1 100); do
    grep -q '^origin_port=' "$state/node.out" 2>/dev/null && break
    sleep 0.1
done
node() { sed -n "s/^$1=//p" "$state/node.out"; }
[ -n "$(node port)" ] || { cat "$state/node.err" >&2; echo "the demo node did not start" >&2; exit 1; }
echo "log=$state/node/trojan.log" >>"$state/node.out"
(umask 077 && node password >"$state/node-password")
url=$("$root/devserver/start-demo-service.sh" "$build/devserver/pomarel-devserver" "$state/service" \
    --node-host "$(node address)" --node-port "$(node port)" --node-password-file "$state/node-password" \
    --node-sni "$(node sni)")
pids+=("$(cat "$state/service/devserver.pid")")

failed=()
start_all=$(date +%s)
for journey in "$@"; do
    out="$build/journeys/$journey"
    rm -rf "$out"
    mkdir -p "$out"
    start=$(date +%s)
    set +e
    POMAREL_SCREEN=1024x900x24 timeout --kill-after=15 "$limit" \
        "$root/tests/integration/desktop/with_desktop.sh" trayer \
        dbus-run-session -- /usr/bin/python3 "$here/journeys.py" --out "$out" --service "$url" \
        --node "$state/node.out" --program "$program" "$journey" >"$out/journey.log" 2>&1
    status=$?
    set -e
    # A journey cut short leaves its program, core and companion: stop them by their process ids.
    if [ -s "$out/home" ]; then
        home="$(cat "$out/home")"
        [ -s "$out/pid" ] && kill -9 "$(cat "$out/pid")" 2>/dev/null || true
        for cmdline in /proc/[0-9]*/cmdline; do
            case "$( (tr '\0' ' ' <"$cmdline") 2>/dev/null | cut -d' ' -f1)" in
            "$home"/*) pid="${cmdline#/proc/}"; kill -9 "${pid%/cmdline}" 2>/dev/null || true ;;
            esac
        done
        [[ "$home" == /tmp/journey-home-* ]] && rm -rf "$home"
    fi
    grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
        -e 'SpiRegistry daemon' "$out/journey.log" | sed "s/^/   /" | tail -n 60 || true
    if [ "$status" -eq 0 ]; then
        say "$journey passed ($(( $(date +%s) - start )) s)"
    else
        [ "$status" -eq 124 ] && say "$journey took more than $limit s"
        say "$journey FAILED ($(( $(date +%s) - start )) s); screenshots and the program's log: $out"
        failed+=("$journey")
    fi
done
say "$# journeys in $(( $(date +%s) - start_all )) s"
[ ${#failed[@]} -eq 0 ] || { say "failed: ${failed[*]}"; exit 1; }
