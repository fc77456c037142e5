#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from an already built tree, checked with
# lintian, desktop-file-validate and appstreamcli, installed with apt, started from /usr/bin
# offscreen against the reference service until its first frame, driven through its accessibility
# tree on an X desktop (tests/journeys: the file chooser, and with POMAREL_JOURNEYS=0 nothing more),
# and purged again, leaving nothing behind.
#   tests/package/package_test.sh <build dir>
# Skips (exit 0, with the reason) where this machine cannot install packages.
set -euo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
say() { echo "== package: $*"; }
fail() { echo "== package: FAILED: $*" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
else
    say "SKIPPED: installing a package needs root or password-less sudo"
    exit 0
fi
for tool in apt-get dpkg dpkg-shlibdeps cpack; do
    command -v "$tool" >/dev/null || { say "SKIPPED: no $tool on this machine"; exit 0; }
done
if dpkg-query -W -f='${Status}' pomarel 2>/dev/null | grep -q "install ok installed"; then
    say "SKIPPED: pomarel is already installed here; the test leaves a user's install alone"
    exit 0
fi

work="$(mktemp -d)"
devserver_pid=""
installed=0
cleanup() {
    [ -n "$devserver_pid" ] && kill "$devserver_pid" 2>/dev/null || true
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq pomarel >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# apt and dpkg wait for a lock another process may hold for a while.
apt_retry() {
    for _ in $(seq 1 60); do
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "$@" && return 0
        sleep 5
    done
    return 1
}

start=$(date +%s)
say "building the package in $build"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$work/out/pomarel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $(basename "$deb")"; }
say "$(basename "$deb"): $(du -h "$deb" | cut -f1)"
dpkg-deb -I "$deb" | sed -n '/^ Package:/,$p'
dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}'

dpkg-deb -x "$deb" "$work/tree"
app_id=net.pomarel.Pomarel
desktop-file-validate "$work/tree/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$work/tree/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
if command -v lintian >/dev/null; then
    say "lintian"
    lintian --fail-on error --display-info "$deb" | tee "$work/lintian.log" || fail "lintian reports errors"
else
    fail "lintian is missing (scripts/packages.txt installs it)"
fi

say "installing with apt"
marker="$work/before-install"
touch "$marker"
# What the program would make in the user's own HOME, had the run leaked out of its test HOME.
user_paths=("$HOME/.local/share/com.tarvix.macos10921" "$HOME/.config/tarvix" "$HOME/.cache/tarvix"
    "$HOME/.config/autostart/$app_id.desktop")
absent=()
for path in "${user_paths[@]}"; do [ -e "$path" ] || absent+=("$path"); done
installed=1
apt_retry apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg -L pomarel >"$work/files"
[ "$(command -v tarvix)" = /usr/bin/tarvix ] || fail "tarvix is not on the PATH"
# The run path is relative to the program ($ORIGIN/../lib/pomarel): ldd prints it unresolved.
app_lib="$(ldd /usr/bin/tarvix | awk '$1 == "libApp.so" && $2 == "=>" {print $3}')"
[ -n "$app_lib" ] && [ "$(realpath -m "$app_lib")" = /usr/lib/pomarel/libApp.so ] ||
    { ldd /usr/bin/tarvix; fail "libApp.so is not found through the run path"; }

say "starting the installed program against the reference service"
url=$("$root/devserver/start-demo-service.sh" "$build/devserver/pomarel-devserver" "$work/service")
devserver_pid=$(cat "$work/service/devserver.pid")
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
shot="$work/first-frame.png"
set +e
env -u TARVIX_DATA_DIR -u TARVIX_SERVICE_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen GSETTINGS_BACKEND=memory \
    timeout 120 /usr/bin/tarvix --api-root "$url" --screenshot "$shot" >"$work/run.log" 2>&1
status=$?
set -e
[ "$status" -eq 0 ] || { tail -40 "$work/run.log"; fail "the installed program exited with $status"; }
[ -s "$shot" ] || fail "no first frame"
grep -q "screenshot saved" "$work/run.log" || fail "no first frame in the log"
[ -d "$work/home/.local/share/com.tarvix.macos10921" ] || fail "the installed service folder's init did not make the data folder"
say "first frame: $(file -b "$shot")"
if [ -n "${POMAREL_PACKAGE_SHOT:-}" ]; then cp "$shot" "$POMAREL_PACKAGE_SHOT"; fi

# Through the installed program on a desktop of its own: the file chooser opens (it loads QML
# modules nothing links to, so only a run shows one missing), then the journeys of a user.
journeys=(chooser)
[ "${POMAREL_JOURNEYS:-1}" = 0 ] ||
    journeys+=(first-start keyboard process-dies feedback-picture invite-poster check-in store-pay accounts)
say "journeys: ${journeys[*]}"
bash "$root/tests/journeys/run_journeys.sh" "$build" "${journeys[@]}" || fail "journeys through the installed program"

say "purging"
apt_retry apt-get purge -y -qq pomarel >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge"; }
installed=0
! dpkg-query -W -f='${Status}' pomarel 2>/dev/null | grep -q "installed" || fail "pomarel is still installed"
left=0
while IFS= read -r path; do
    # Folders the package shares with others (/usr/share/applications, ...) stay.
    if [ -e "$path" ] && [ ! -d "$path" ]; then echo "left behind: $path" >&2; left=1; fi
done <"$work/files"
for dir in /usr/lib/pomarel /usr/share/doc/pomarel; do
    [ ! -e "$dir" ] || { echo "left behind: $dir" >&2; left=1; }
done
[ "$left" = 0 ] || fail "files of the package are still there"
for path in "${absent[@]}"; do
    [ ! -e "$path" ] || fail "the run made $path, outside its own HOME"
done
stray=$(find /tmp /var/tmp -maxdepth 1 -newer "$marker" \( -name 'tarvix*' -o -name '*pomarel*' \) 2>/dev/null | grep -v "^$work" || true)
[ -z "$stray" ] || fail "stray files: $stray"
say "passed in $(( $(date +%s) - start )) s"
