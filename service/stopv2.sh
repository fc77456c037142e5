#!/bin/bash
# Stops the core and the HTTP companion by their pid files: SIGTERM, then SIGKILL after 3 s.
set -u
source "${0%/*}/common.sh"
status=0
stop_named "$CORE_NAME" || status=1
stop_named "$COMPANION_NAME" || status=1
exit $status
