# Shared by the README's commands. Source it; it changes nothing by itself.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pomarel-ccache}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

# Installs every Debian package of scripts/packages.txt (or of the list file given) that is missing
# (idempotent, non-interactive).
install_packages() {
    local list="${1:-$ROOT/scripts/packages.txt}" wanted missing=()
    wanted=$(grep -v '^\s*#' "$list" | sed '/^\s*$/d')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "== packages: all present"
        return
    fi
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build <preset>
configure_and_build() {
    local preset="$1"
    cd "$ROOT"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
}
