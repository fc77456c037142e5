# Shared by the service scripts (sourced). The host passes TARVIX_DATA_DIR and TARVIX_SERVICE_DIR;
# run by hand, the scripts find the same folders the host would.
DATA_DIR="${TARVIX_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/com.tarvix.macos10921}"
SERVICE_DIR="${TARVIX_SERVICE_DIR:-$(cd "${BASH_SOURCE[0]%/*}" && pwd)}"
CORE_NAME=tarvixlf
COMPANION_NAME=tarvixhttp
# The host that runs the scripts passes its pid. Each pid file names the host that started the
# process, so two hosts on one data folder never stop each other's core.
OWNER_PID="${TARVIX_OWNER_PID:-}"

# The waits below poll often: everything on that path is a shell builtin, no child process, so a
# start stays quick on a busy machine. A pipe that never delivers makes `read -t` a builtin sleep:
# the FIFO init.sh made (opened read-write it never blocks the open), else a process substitution,
# which costs a child of its own.
if [ -p "$DATA_DIR/.nap" ] && exec {NAP_FD}<>"$DATA_DIR/.nap"; then
    :
else
    exec {NAP_FD}<> <(:)
fi
nap() {
    read -r -t "$1" -u "$NAP_FD" || true
}

fail() {
    echo "${0##*/}: $2" >&2
    exit "$1"
}

# running PID: the process exists and is not a zombie.
running() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ] && [ "${stat%% *}" != X ]
}

# alive PID NAME: the process runs under that name (so a recycled pid is never taken for ours).
alive() {
    local comm
    read -r comm 2>/dev/null <"/proc/$1/comm" || return 1
    [ "$comm" = "$2" ] && running "$1"
}

# start_time PID: sets START to the process's start time (field 22 of its stat), empty when gone.
start_time() {
    local stat
    START=
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    # shellcheck disable=SC2086 # the fields are split on purpose; the function keeps its own $@
    set -- $stat
    START=${20:-}
    [ -n "$START" ]
}

# pid_of NAME: sets PID (and OWNER, OWNER_START) to what our scripts recorded for NAME, when
# that process still runs.
pid_of() {
    PID= OWNER= OWNER_START=
    [ -r "$DATA_DIR/$1.pid" ] || return 1
    read -r PID OWNER OWNER_START <"$DATA_DIR/$1.pid" || [ -n "$PID" ] || return 1
    [[ "$PID" =~ ^[0-9]+$ ]] && alive "$PID" "$1" && return 0
    PID=
    return 1
}

# foreign NAME: NAME runs for another host that still lives; it is never ours to stop.
foreign() {
    pid_of "$1" || return 1
    [[ "$OWNER" =~ ^[0-9]+$ ]] && [ "$OWNER" != "$OWNER_PID" ] || return 1
    start_time "$OWNER" && [ "$START" = "$OWNER_START" ]
}

# record NAME PID: writes NAME's pid file with us as its owner. Fails when the data folder
# cannot take it (read-only, full): a process nobody can find again must not be left running.
record() {
    local owner=
    if [ -n "$OWNER_PID" ] && start_time "$OWNER_PID"; then
        owner=" $OWNER_PID $START"
    fi
    { echo "$2$owner" >"$DATA_DIR/$1.pid"; } 2>/dev/null
}

# stop_named NAME: SIGTERM, then SIGKILL after 3 s. Fails only when the process outlives both.
stop_named() {
    local pid i
    if ! pid_of "$1"; then
        forget "$1"
        return 0
    fi
    pid=$PID
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 300; i++)); do
        alive "$pid" "$1" || break
        nap 0.01
    done
    if alive "$pid" "$1"; then
        kill -KILL "$pid" 2>/dev/null
        for ((i = 0; i < 100; i++)); do
            alive "$pid" "$1" || break
            nap 0.01
        done
    fi
    alive "$pid" "$1" && return 1
    forget "$1"
    return 0
}

# forget NAME: drops a stale pid file (rm only when there is one: a child process costs).
forget() {
    [ ! -e "$DATA_DIR/$1.pid" ] || rm -f "$DATA_DIR/$1.pid"
}

# The kernel picks the local port of an outgoing connection from this range (both ends included).
# Without the file (not Linux) every port counts as inside it.
read -r EPHEMERAL_LOW EPHEMERAL_HIGH 2>/dev/null </proc/sys/net/ipv4/ip_local_port_range ||
    EPHEMERAL_LOW=1 EPHEMERAL_HIGH=65535

# accepting PORT: something listens for TCP connections on PORT.
# Outside the ephemeral range a connect to 127.0.0.1 asks (some 40 µs): a refused connect is a
# no. Inside it, a loop of connects can end up connected to itself (the kernel may hand out the
# very port as the source port), which looks like a listener and then keeps the port from the
# program meant to take it: there the kernel's socket tables are read instead (a listener: our
# local port, no remote end, state 0A). Producing a table costs the kernel a few milliseconds
# however few sockets it lists, so they are read whole, once each, and only for such ports.
accepting() {
    local fd
    if ((10#$1 < EPHEMERAL_LOW || 10#$1 > EPHEMERAL_HIGH)) || [ ! -r /proc/net/tcp ]; then
        exec {fd}<>"/dev/tcp/127.0.0.1/$1" || return 1
        exec {fd}>&-
        return 0
    fi
    local hex table content
    printf -v hex '%04X' "$1"
    for table in /proc/net/tcp /proc/net/tcp6; do
        [ -r "$table" ] || continue
        content=
        IFS= read -r -d '' content <"$table"
        [[ $content =~ :$hex\ [0-9A-F]+:0000\ 0A\  ]] && return 0
    done
    return 1
} 2>/dev/null

# wait_accepting PORT PID: until the port accepts, while our child lives (10 s at most). The
# child is checked by pid only: right after the fork it has not taken its program's name yet.
wait_accepting() {
    local i
    for ((i = 0; i < 2000; i++)); do
        running "$2" || return 1
        accepting "$1" && return 0
        nap 0.002
    done
    return 1
}

# The ports, read back from the rendered configurations into PORT. Values inside the core's
# configuration are JSON-escaped, so only the inbound's own line can match.
core_socks_port() {
    local line pattern='"tag": "socks-in".*"port": ([0-9]+)'
    PORT=
    while read -r line; do
        [[ "$line" =~ $pattern ]] && PORT=${BASH_REMATCH[1]} && return 0
    done 2>/dev/null <"$DATA_DIR/tarvixlf-run.conf"
    return 1
}
companion_http_port() {
    local line pattern='^listen-address .*:([0-9]+)$'
    PORT=
    while read -r line; do
        [[ "$line" =~ $pattern ]] && PORT=${BASH_REMATCH[1]} && return 0
    done 2>/dev/null <"$DATA_DIR/privoxy.config"
    return 1
}
