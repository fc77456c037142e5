#!/usr/bin/env bash
# Runs a test program on a desktop of its own: an Xvfb display and, with "trayer", Debian's
# trayer as the XEmbed tray host (with "none", no tray host at all). Everything it started ends
# with it. POMAREL_SCREEN sets the screen's size and depth (default 800x600x24).
#   with_desktop.sh <trayer|none> <program> [arguments...]
set -euo pipefail
host="$1"
shift
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display number and writes it once the server accepts clients.
Xvfb -displayfd 3 -screen 0 "${POMAREL_SCREEN:-800x600x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

if [ "$host" = trayer ]; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
        --transparent false --tint 0x404040 >"$work/trayer.log" 2>&1 &
    pids+=($!)
    # The test itself waits until the tray owns the system tray selection.
fi
export QT_QPA_PLATFORM=xcb
export POMAREL_TRAY_HOST="$host"
"$@"
