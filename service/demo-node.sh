#!/bin/bash
# Starts a demo Trojan node on loopback and prints, one per line: address, port, password, sni,
# ca_file, trust_bundle (system CAs + the demo CA, for SSL_CERT_FILE of tarvix) and origin_port.
# Runs until stopped (SIGTERM/SIGINT).
#   service/demo-node.sh [BUILD_DIR] [--dir DIR] [--port PORT] [--password TEXT]
set -euo pipefail
root="$(cd "${0%/*}/.." && pwd)"
build="$root/build/release"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build="$1"
    shift
fi
exec "$build/host/tarvix-demo-node" "$@"
