#!/usr/bin/env bash
# Checks the release archives that scripts/release.sh wrote to DIST: their
# sums; that each holds exactly its files; and, unpacked into an empty folder,
# that the engine answers START, ABOUT and BEGIN (the Windows one under Wine,
# importing only Windows' own DLLs), that vorlane-play shows the archive's
# version and plays a game to its result, and that the web zip's game
# module, loaded under node by the site's own loader, answers a move.
# PROGRAMS is the release build's list of the programs that go into bin/.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/check-release.sh DIST PROGRAMS" >&2; exit 2; }
dist=$(realpath "$1")
programs=$(realpath "$2")

fail() {
    echo "check-release: $*" >&2
    exit 1
}

# The one file of DIST that matches the pattern.
only() {
    local found
    mapfile -t found < <(find "$dist" -maxdepth 1 -type f -name "$1")
    [ ${#found[@]} -eq 1 ] || fail "not exactly one $1 in $dist"
    echo "${found[0]}"
}

# Fails unless the folder holds exactly the given paths (files and folders).
holds_exactly() {
    local folder=$1 name=$2
    shift 2
    diff <(printf '%s\n' "$@" | sort) <(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort) ||
        fail "$name: the lines with > should not be there, those with < are missing"
}

# Speaks to an engine (the command line in the arguments) as a manager does:
# START 20, ABOUT, BEGIN, END. Prints the ABOUT line; fails on a wrong reply,
# a move that is not on the board, no reply within minutes (a hang) or a
# failed exit.
engine_answers() {
    local reply
    coproc engine { exec timeout 600 "$@"; }
    local to=${engine[1]} from=${engine[0]}
    # The next reply that is not a MESSAGE or DEBUG line, without the CR of Windows.
    next() {
        while IFS= read -r -t 300 reply <&"$from"; do
            reply=${reply%$'\r'}
            [[ $reply == MESSAGE* || $reply == DEBUG* ]] || return 0
        done
        fail "$*: no reply"
    }
    echo "START 20" >&"$to"
    next "$@"
    [ "$reply" = OK ] || fail "$*: START 20 gave '$reply'"
    echo "ABOUT" >&"$to"
    next "$@"
    [[ $reply == 'name="Vorlane", '* ]] || fail "$*: ABOUT gave '$reply'"
    local about=$reply
    printf 'INFO timeout_turn 5000\nBEGIN\n' >&"$to"
    next "$@"
    if ! [[ $reply =~ ^([0-9]+),([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -ge 20 ] ||
        [ "${BASH_REMATCH[2]}" -ge 20 ]; then
        fail "$*: BEGIN gave '$reply'"
    fi
    echo "END" >&"$to"
    # shellcheck disable=SC2154 # engine_PID: set by coproc
    wait "$engine_PID" || fail "$*: exit status $? after END"
    echo "$about"
}

(cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS do not match"
zip=$(only 'vorlane-*-windows-x64.zip')
tarball=$(only 'vorlane-*-linux-x86_64.tar.gz')
site=$(only 'vorlane-*-web.zip')
version=${zip##*/vorlane-}
version=${version%-windows-x64.zip}
[ "${tarball##*/}" = "vorlane-$version-linux-x86_64.tar.gz" ] &&
    [ "${site##*/}" = "vorlane-$version-web.zip" ] ||
    fail "the archives are of different versions"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== ${zip##*/}"
mkdir "$work/zip"
unzip -q "$zip" -d "$work/zip"
holds_exactly "$work/zip" "${zip##*/}" pbrain-vorlane.exe README.txt LICENSE.txt
imports=$(x86_64-w64-mingw32-objdump -p "$work/zip/pbrain-vorlane.exe" | sed -n 's/^\tDLL Name: //p')
echo "DLL imports: ${imports//$'\n'/ }"
for dll in $imports; do
    case ${dll,,} in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ws2_32.dll | bcrypt.dll) ;;
    *) fail "pbrain-vorlane.exe needs $dll, which Windows does not have" ;;
    esac
done
windows_about=$(cd "$work/zip" && WINEDEBUG=-all engine_answers /usr/lib/wine/wine64 pbrain-vorlane.exe)

echo "== ${tarball##*/}"
mkdir "$work/tar"
tar -xzf "$tarball" -C "$work/tar"
top=vorlane-$version-linux-x86_64
expected=("$top" "$top/bin" "$top/share" "$top/share/doc" "$top/share/doc/vorlane"
    "$top/share/doc/vorlane/README.md" "$top/share/doc/vorlane/LICENSE")
while read -r program; do expected+=("$top/bin/$program"); done <"$programs"
holds_exactly "$work/tar" "${tarball##*/}" "${expected[@]}"
bin=$work/tar/$top/bin
for program in "$bin"/*; do
    dynamic=$(readelf -d "$program") || fail "${program##*/} is no Linux program"
    # Only libraries of every Debian 12 system: glibc, and libstdc++ and
    # libgcc, which apt needs.
    while read -r library; do
        case ${program##*/}:$library in
        *:libc.so.6 | *:libm.so.6 | *:libstdc++.so.6 | *:libgcc_s.so.1) ;;
        *) fail "${program##*/} needs $library" ;;
        esac
    done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
done
linux_about=$(cd "$work" && engine_answers "$bin/pbrain-vorlane")
[ "$linux_about" = "$windows_about" ] ||
    fail "ABOUT differs: '$linux_about' on Linux, '$windows_about' on Windows"
echo "ABOUT: $linux_about"
for program in vorlane-play vorlane-web; do
    [ ! -e "$bin/$program" ] || [ "$("$bin/$program" --version)" = "$program $version" ] ||
        fail "$program --version does not say $version"
done
game=$(cd "$work" && timeout 900 "$bin/vorlane-play" --human none --time 200 </dev/null) ||
    fail "vorlane-play --human none --time 200: exit status $?"
result=$(tail -n 1 <<<"$game")
[[ $result =~ ^Result:\ (black\ wins|white\ wins|draw)$ ]] ||
    fail "vorlane-play's game ended with '$result'"
echo "vorlane-play $version: $(grep -c '' <<<"$game") lines, $result"
echo "== ${site##*/}"
mkdir "$work/site"
unzip -q "$site" -d "$work/site"
# The files the service worker keeps for offline use are the site, and sw.js.
mapfile -t cached < <(sed -n "s/^const FILES = \[\(.*\)\];$/\1/p" "$work/site/sw.js" |
    tr ',' '\n' | sed "s/^ *'\.\/\(.*\)'$/\1/" | grep .)
[ ${#cached[@]} -gt 10 ] || fail "sw.js lists no files of the site"
holds_exactly "$work/site" "${site##*/}" sw.js "${cached[@]}"
# The site's .js files are ES modules, which node before 20.19 takes them for
# only when a package.json says so; a host needs none.
echo '{"type": "module"}' >"$work/package.json"
answer=$(cd "$work/site" && timeout 300 node --input-type=module -e "
    import { readFileSync } from 'node:fs';
    import { loadGame } from './game_module.js';
    const game = await loadGame(readFileSync('vorlane-site.wasm'));
    game.request('open', JSON.stringify({ thinkingMs: 200 }));
    while (game.take()) game.run();
    game.request('move', JSON.stringify({ x: 9, y: 9 }));
    let state = null;
    while (game.take()) state = JSON.parse(game.run());
    console.log(state.names[1] + ' answered ' + state.moves[1].join(','));
") || fail "the site's game module did not answer a move under node"
echo "$answer"
echo "check-release: the three archives are good"
