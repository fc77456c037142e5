#!/bin/bash
# Starts the core with tarvixlf-run.conf (restarting a running one); with the argument "1" also
# starts or restarts the HTTP companion with privoxy.config, with "0" keeps the running one.
# Exits 0 only when the core's SOCKS port (and a started companion's HTTP port) accepts.
# Other exit statuses: 2 something to start is missing, 3 a port is taken by another program,
# 4 the old process does not stop, 5 a started process did not open its port, 6 the data folder
# cannot be written, 7 another live host on this data folder runs the core or the companion
# (it is left alone).
set -u
source "${0%/*}/common.sh"
umask 077
restart_companion="${1:-1}"

[ -r "$DATA_DIR/tarvixlf-run.conf" ] || fail 2 "no run configuration in $DATA_DIR"
[ -x "$DATA_DIR/$CORE_NAME" ] || fail 2 "$DATA_DIR/$CORE_NAME is missing (init.sh makes it)"
core_socks_port || fail 2 "no SOCKS port in the run configuration"
socks_port=$PORT

foreign "$CORE_NAME" && fail 7 "another instance (pid $OWNER) runs the core on $DATA_DIR"
if [ "$restart_companion" != 0 ]; then
    foreign "$COMPANION_NAME" && fail 7 "another instance (pid $OWNER) runs the companion on $DATA_DIR"
fi
{ : >>"$DATA_DIR/tarvixlf-run.log"; } 2>/dev/null || fail 6 "cannot write to $DATA_DIR"

stop_named "$CORE_NAME" || fail 4 "the old core does not stop"
if [ "$restart_companion" != 0 ]; then
    stop_named "$COMPANION_NAME" || fail 4 "the old companion does not stop"
    [ -x "$DATA_DIR/$COMPANION_NAME" ] || fail 2 "$DATA_DIR/$COMPANION_NAME is missing (init.sh makes it)"
    companion_http_port || fail 2 "no listen port in privoxy.config"
    http_port=$PORT
    accepting "$http_port" && fail 3 "port $http_port is taken by another program"
fi
accepting "$socks_port" && fail 3 "port $socks_port is taken by another program"

# Both start at once, as the caller waits for both; their pid files follow.
"$DATA_DIR/$CORE_NAME" -config "$DATA_DIR/tarvixlf-run.conf" </dev/null >/dev/null 2>>"$DATA_DIR/tarvixlf-run.log" {NAP_FD}>&- &
core_pid=$!
companion_pid=
if [ "$restart_companion" != 0 ]; then
    # In the foreground mode the companion logs to standard error: that is its log file.
    "$DATA_DIR/$COMPANION_NAME" --no-daemon "$DATA_DIR/privoxy.config" </dev/null >/dev/null 2>>"$DATA_DIR/tarvixhttp.log" {NAP_FD}>&- &
    companion_pid=$!
fi
if ! record "$CORE_NAME" "$core_pid"; then
    kill -KILL "$core_pid" $companion_pid 2>/dev/null
    wait "$core_pid" $companion_pid 2>/dev/null # gone, ports closed, before the caller may start again
    fail 6 "cannot write to $DATA_DIR"
fi
if [ "$restart_companion" = 0 ]; then
    # The kept companion is ours from now on (it may be a crashed session's).
    pid_of "$COMPANION_NAME" && record "$COMPANION_NAME" "$PID"
elif ! record "$COMPANION_NAME" "$companion_pid"; then
    kill -KILL "$companion_pid" 2>/dev/null
    wait "$companion_pid" 2>/dev/null # gone, ports closed, before the caller may start again
    stop_named "$CORE_NAME"
    fail 6 "cannot write to $DATA_DIR"
fi

if ! wait_accepting "$socks_port" "$core_pid"; then
    stop_named "$CORE_NAME"
    fail 5 "the core did not open port $socks_port (see tarvixlf-run.log)"
fi
if [ "$restart_companion" != 0 ] && ! wait_accepting "$http_port" "$companion_pid"; then
    stop_named "$COMPANION_NAME"
    stop_named "$CORE_NAME"
    fail 5 "the companion did not open port $http_port (see tarvixhttp.log)"
fi
exit 0
