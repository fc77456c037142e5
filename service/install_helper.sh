#!/bin/bash
# Installs proxy_conf_helper from the service folder into the data folder (replacing an old one
# in one step). On Linux the desktop proxy is the user's own setting: no administrator rights.
set -u
source "${0%/*}/common.sh"
umask 077
[ -x "$SERVICE_DIR/proxy_conf_helper" ] || fail 1 "$SERVICE_DIR/proxy_conf_helper is missing"
mkdir -p "$DATA_DIR" && chmod 700 "$DATA_DIR" || fail 1 "cannot create $DATA_DIR"
tmp=$(mktemp "$DATA_DIR/.proxy_conf_helper.XXXXXX") || fail 1 "cannot write to $DATA_DIR"
if ! cp "$SERVICE_DIR/proxy_conf_helper" "$tmp" || ! chmod 700 "$tmp" || ! mv -f "$tmp" "$DATA_DIR/proxy_conf_helper"; then
    rm -f "$tmp"
    fail 1 "cannot install the helper"
fi
exit 0
