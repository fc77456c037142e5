#!/bin/bash
# Run by the host at launch: makes the data folder (mode 0700) and the links that give the core
# and the companion their process names, then repairs what a crashed session left: when no core
# runs, a system proxy still pointing at our SOCKS port is cleared.
set -u
source "${0%/*}/common.sh"
umask 077
mkdir -p "$DATA_DIR" || fail 1 "cannot create $DATA_DIR"
chmod 700 "$DATA_DIR"

core_bin="${TARVIX_CORE_BIN:-/usr/bin/v2ray}"
companion_bin="${TARVIX_COMPANION_BIN:-/usr/sbin/privoxy}"
ln -sfn "$core_bin" "$DATA_DIR/$CORE_NAME"
ln -sfn "$companion_bin" "$DATA_DIR/$COMPANION_NAME"
# The scripts' waits sleep on it (see common.sh).
[ -p "$DATA_DIR/.nap" ] || mkfifo -m 600 "$DATA_DIR/.nap" 2>/dev/null || true

if ! pid_of "$CORE_NAME"; then
    forget "$CORE_NAME"
    if core_socks_port && [ -x "$DATA_DIR/proxy_conf_helper" ]; then
        "$DATA_DIR/proxy_conf_helper" --mode off --if-port "$PORT" >/dev/null 2>&1 || true
    fi
fi
exit 0
