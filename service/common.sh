# Shared by the service scripts (sourced). The host passes TARVIX_DATA_DIR and TARVIX_SERVICE_DIR;
# run by hand, the scripts find the same folders the host would.
DATA_DIR="${TARVIX_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/com.tarvix.macos10921}"
SERVICE_DIR="${TARVIX_SERVICE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}"
CORE_NAME=tarvixlf
COMPANION_NAME=tarvixhttp

fail() {
    echo "$(basename "$0"): $2" >&2
    exit "$1"
}

# running PID: the process exists and is not a zombie.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ] && [ "${stat%% *}" != X ]
}

# alive PID NAME: the process runs under that name (so a recycled pid is never taken for ours).
alive() {
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ] && running "$1"
}

# pid_of NAME: the pid our scripts recorded for NAME, when that process still runs.
pid_of() {
    local pid
    [ -r "$DATA_DIR/$1.pid" ] || return 1
    read -r pid <"$DATA_DIR/$1.pid" || return 1
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    alive "$pid" "$1" || return 1
    echo "$pid"
}

# stop_named NAME: SIGTERM, then SIGKILL after 3 s. Fails only when the process outlives both.
stop_named() {
    local pid i
    if ! pid=$(pid_of "$1"); then
        rm -f "$DATA_DIR/$1.pid"
        return 0
    fi
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 300; i++)); do
        alive "$pid" "$1" || break
        sleep 0.01
    done
    if alive "$pid" "$1"; then
        kill -KILL "$pid" 2>/dev/null
        for ((i = 0; i < 100; i++)); do
            alive "$pid" "$1" || break
            sleep 0.01
        done
    fi
    alive "$pid" "$1" && return 1
    rm -f "$DATA_DIR/$1.pid"
    return 0
}

# accepting PORT: something accepts TCP connections on 127.0.0.1:PORT.
accepting() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# wait_accepting PORT PID: until the port accepts, while our child lives (10 s at most). The
# child is checked by pid only: right after the fork it has not taken its program's name yet.
wait_accepting() {
    local i
    for ((i = 0; i < 2000; i++)); do
        running "$2" || return 1
        accepting "$1" && return 0
        sleep 0.005
    done
    return 1
}

# The ports, read back from the rendered configurations.
core_socks_port() {
    sed -n '/"tag": "socks-in"/s/.*"port": \([0-9][0-9]*\).*/\1/p' "$DATA_DIR/tarvixlf-run.conf" 2>/dev/null | head -n1
}
companion_http_port() {
    sed -n 's/^listen-address .*:\([0-9][0-9]*\)$/\1/p' "$DATA_DIR/privoxy.config" 2>/dev/null | head -n1
}
