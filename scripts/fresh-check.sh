#!/usr/bin/env bash
# Runs the README's commands where a newcomer runs them: in a pristine Debian
# 12 root (debootstrap --variant=minbase bookworm, from the Debian mirror this
# machine's apt sources name), on a clone of the commit under test, with
# Debian's own packages only. Steps: scripts/play.sh </dev/null to its
# "Result:" line; scripts/play.sh --static until its page and module are
# served; the page's and the site's node tests under Debian's node 18. With
# --test it then runs scripts/test.sh there as well.
#
#   scripts/fresh-check.sh [--test] [COMMIT]    (COMMIT: HEAD by default)
#
# The pristine root is made once per machine and kept in $cache; each run
# works on a copy. Every step runs in a mount and PID namespace of its own,
# so that its mounts and every process it started end with it, also when it
# fails. One line per step; a failed step's log is printed and kept.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"

full=false
if [ "${1:-}" = --test ]; then
    full=true
    shift
fi
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
cache=/var/cache/vorlane-fresh-check
logs=$repo/build/fresh-check
scripts/install-missing.sh debootstrap curl util-linux python3 git
mkdir -p "$cache/archives/partial" "$logs"
# One run at a time on a machine: the runs share the cache of archives.
exec 9>"$cache/lock"
flock 9
rm -f "$logs"/*.log

# The first deb822 paragraph or one-line entry of the apt sources for
# bookworm's main component: Debian's own archive, whichever mirror it is.
debian_mirror() {
    local sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    cat "${sources[@]}" 2>/dev/null | awk '
        function has(list, word) { return (" " list " ") ~ (" " word " ") }
        function flush() {
            if (!found && has(types, "deb") && has(suites, "bookworm") && has(components, "main")) {
                split(uris, first, " ")
                print first[1]
                found = 1
            }
            types = uris = suites = components = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { types = substr($0, 7) }
        /^URIs:/ { uris = substr($0, 6) }
        /^Suites:/ { suites = substr($0, 8) }
        /^Components:/ { components = substr($0, 12) }
        /^deb[ \t]/ {
            flush()
            line = $0
            sub(/\[[^]]*\]/, "", line)
            split(line, field, /[ \t]+/)
            types = "deb"; uris = field[2]; suites = field[3]; components = ""
            for (i = 4; i in field; i++) components = components " " field[i]
            flush()
        }
        END { flush() }' || true
}

started=$(date +%s)
step_started=$started
step_ok() { echo "fresh-check: $1: ok ($(($(date +%s) - step_started)) s)"; step_started=$(date +%s); }
step_failed() {
    echo "fresh-check: $1: FAILED ($(($(date +%s) - step_started)) s): $2" >&2
    [ -f "$logs/$1.log" ] && tail -n 40 "$logs/$1.log" >&2
    exit 1
}

pristine=$cache/bookworm-minbase
if [ ! -d "$pristine" ]; then
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || step_failed pristine-root "no bookworm main entry in the apt sources"
    rm -rf "$pristine.new"
    debootstrap --variant=minbase bookworm "$pristine.new" "$mirror" >"$logs/pristine-root.log" 2>&1 ||
        step_failed pristine-root "debootstrap from $mirror"
    mv "$pristine.new" "$pristine"
fi
work=$(mktemp -d /var/tmp/vorlane-fresh.XXXXXX)
root=$work/root
static_pid=
# Ends a background step: its unshare, whose child is the namespace's first
# process, and with that every process of the namespace.
end_step() {
    pkill -KILL -P "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    [ -n "$static_pid" ] && end_step "$static_pid"
    # Nothing of a step's namespace is mounted here, but never delete through a mount.
    if findmnt -rno TARGET | grep -q "^$root"; then
        echo "fresh-check: $root still has mounts; left in place" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
cp -a "$pristine" "$root"
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet --no-hardlinks "$repo" "$root/root/vorlane"
git -C "$root/root/vorlane" checkout --quiet --detach "$commit"
step_ok "pristine root ($(git -C "$repo" log -1 --format=%h "$commit"))"

# Runs a command as root in the clone inside the root, in namespaces of its
# own: /proc, /dev with its pseudo-terminals (the terminal's tests), /sys, a
# tmpfs /tmp and the machine's cache of Debian's archives.
in_root() {
    unshare --mount --pid --fork --kill-child --propagation private -- bash -c '
        set -e
        root=$1 archives=$2
        shift 2
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs tmpfs "$root/tmp"
        mount --bind "$archives" "$root/var/cache/apt/archives"
        exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash -c "cd /root/vorlane && $*"' in_root "$root" "$cache/archives" "$@"
}

in_root 'scripts/play.sh </dev/null' >"$logs/play.log" 2>&1 || step_failed play "scripts/play.sh exited $?"
grep -q '^Result: ' "$logs/play.log" || step_failed play 'no "Result:" line'
step_ok play

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
in_root "scripts/play.sh --static --port $port" >"$logs/static.log" 2>&1 &
static_pid=$!
served=false
for _ in $(seq 900); do
    kill -0 "$static_pid" 2>/dev/null || break
    if curl -fsS "http://127.0.0.1:$port/" 2>/dev/null | grep -q '<title>Vorlane' &&
        curl -fsS -o /dev/null "http://127.0.0.1:$port/vorlane-site.wasm" 2>/dev/null; then
        served=true
        break
    fi
    sleep 1
done
end_step "$static_pid"
static_pid=
$served || step_failed static "the page was not served on port $port"
step_ok static

in_root 'scripts/install-missing.sh nodejs && node --version &&
    case $(node --version) in v18.*) ;; *) echo "not Debian 12 node" >&2; exit 1 ;; esac &&
    cmake --build --preset release --target web/page_files.cpp &&
    ctest --preset release -R "^page_modules\$" && ctest --test-dir build/wasm -R "^site_module\$" --output-on-failure' \
    >"$logs/node-tests.log" 2>&1 || step_failed node-tests "exited $?"
step_ok node-tests

if $full; then
    in_root 'scripts/test.sh' >"$logs/test.log" 2>&1 || step_failed test "scripts/test.sh exited $?"
    step_ok test
fi
echo "fresh-check: all steps passed in $(($(date +%s) - started)) s"
