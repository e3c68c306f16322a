#!/usr/bin/env bash
# Vigil installed as a user installs it, then used from a folder outside the
# tree:
#  1. the Debian package of build-deb/ (make deb): lintian finds no error or
#     warning; apt-get installs it; `vigil` from a user's PATH plays a UCI
#     session; its manual page carries the version and the version's date;
#     apt-get removes it and nothing of it is left;
#  2. make install into a DESTDIR: the installed program plays the same
#     session, also after the whole prefix is moved elsewhere; make
#     uninstall removes every file and every folder that install created.
# The session: the handshake names the package's version, a think to a
# depth in plies plays a legal-looking move, and with the gaviotatb package installed
# a rook ending is scored as a mate with tablebase hits. The installed
# program's bench must give the bench signature of the tree's build.
# Needs root (apt-get), dpkg-dev, and build/vigil-tool for the signature
# (VIGIL_TOOL=PATH names another).
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
arch=$(dpkg --print-architecture)
shopt -s nullglob
debs=("$tree"/build-deb/vigil_*_"$arch".deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
    echo "test-install: expected one package in build-deb/ (make deb), found ${#debs[@]}" >&2
    exit 1
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d /tmp/vigil-test-install.XXXXXX)
installed_here=0
cleanup() {
    if [ $installed_here = 1 ] && dpkg -s vigil >/dev/null 2>&1; then
        apt-get remove -y -q vigil >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A user's PATH on Debian (root's has no games folder).
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
export DEBIAN_FRONTEND=noninteractive
cd "$work"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

tables=0
if dpkg -s gaviotatb >/dev/null 2>&1 && [ -d /usr/share/gaviotatb/gtb4 ]; then tables=1; fi
signature=$("${VIGIL_TOOL:-$tree/build/vigil-tool}" bench 6 | grep '^Nodes searched:')

# One UCI session with the program given as the arguments, from standard
# input that ends after the last think. The end of input stops a think, so
# the last line, ucinewgame, waits for the think to end by itself first.
session() {
    local what=$1
    shift
    local out
    out=$(printf '%s\n' uci isready ucinewgame 'position startpos moves e2e4 e7e5' 'go depth 4' \
        'position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1' 'go depth 5' ucinewgame | timeout 300 "$@" 2>"$work/stderr") ||
        { fail "$what: exit status $? (stderr: $(cat "$work/stderr"))"; return; }
    echo "$out" > "$work/session-$what.txt"
    grep -qx "id name Vigil $version" <<<"$out" || fail "$what: no 'id name Vigil $version'"
    grep -qx uciok <<<"$out" || fail "$what: no uciok"
    grep -qx readyok <<<"$out" || fail "$what: no readyok"
    if grep -q '^info string error' <<<"$out"; then fail "$what: $(grep '^info string error' <<<"$out")"; fi
    local moves
    moves=$(grep -c '^bestmove [a-h][1-8][a-h][1-8]' <<<"$out" || true)
    [ "$moves" = 2 ] || fail "$what: $moves bestmove lines with a move, 2 wanted"
    # The rook ending's last report: the lines after the first bestmove.
    local last
    last=$(sed -n '/^bestmove/,$p' <<<"$out" | grep '^info depth .* pv ' | tail -n 1)
    if [ $tables = 1 ]; then
        if [[ $last =~ \ score\ mate\ ([0-9]+)\ .*\ tbhits\ ([0-9]+)\  ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] &&
           [ "${BASH_REMATCH[2]}" -gt 0 ]; then
            pass "$what: rook ending scored as mate ${BASH_REMATCH[1]} with ${BASH_REMATCH[2]} tablebase hits"
        else
            fail "$what: rook ending not a tablebase mate: '$last'"
        fi
    else
        echo "note: gaviotatb is not installed; the tablebase check is skipped"
    fi
    local own
    own=$("$@" --version 2>&1) || true
    [ "$own" = "Vigil $version" ] || fail "$what: --version says '$own'"
    local bench
    bench=$("$@" bench 6 | grep '^Nodes searched:') || true
    [ "$bench" = "$signature" ] || fail "$what: bench 6 '$bench', the tree's build '$signature'"
    pass "$what: UCI session, --version and bench signature ($signature)"
}

echo "== the package $deb"
if command -v lintian >/dev/null; then
    if lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1; then pass "lintian"; else fail "lintian"; fi
    grep -v 'running with root privileges' "$work/lintian.txt" || true
else
    echo "note: lintian is not installed; not checked"
fi
if dpkg -s vigil >/dev/null 2>&1; then
    fail "a vigil package is installed already; not touching it"
else
    installed_here=1
    apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt-install.log" 2>&1 ||
        { cat "$work/apt-install.log" >&2; fail "apt-get install"; }
    if [ "$(command -v vigil || true)" = /usr/games/vigil ]; then
        pass "vigil on the PATH is /usr/games/vigil"
        [ -f /usr/lib/vigil/libvigil.so ] || fail "no /usr/lib/vigil/libvigil.so"
        zgrep -q "Vigil $version" /usr/share/man/man6/vigil.6.gz || fail "the manual page has no 'Vigil $version'"
        date=$(sed -n 's/^set(VIGIL_VERSION_DATE "\(.*\)")$/\1/p' "$tree/CMakeLists.txt")
        zgrep -q "^\.TH VIGIL 6 \"$date\"" /usr/share/man/man6/vigil.6.gz ||
            fail "the manual page's date is not the version's, $date"
        session package vigil
    else
        fail "vigil is not on the PATH after apt-get install"
    fi
    apt-get remove -y -q -o DPkg::Lock::Timeout=300 vigil >"$work/apt-remove.log" 2>&1 ||
        { cat "$work/apt-remove.log" >&2; fail "apt-get remove"; }
    for left in /usr/games/vigil /usr/lib/vigil /usr/share/man/man6/vigil.6.gz; do
        [ ! -e "$left" ] || fail "$left is left after apt-get remove"
    done
    if command -v vigil >/dev/null; then fail "vigil is still on the PATH after apt-get remove"; else pass "apt-get remove"; fi
fi

echo "== make install DESTDIR=$work/destdir"
dest=$work/destdir
make -C "$tree" --no-print-directory install DESTDIR="$dest" >"$work/make-install.log" 2>&1 ||
    { tail -n 30 "$work/make-install.log" >&2; fail "make install"; }
prefix=$dest/usr/local
for file in bin/vigil lib/vigil/libvigil.so share/man/man6/vigil.6; do
    [ -f "$prefix/$file" ] || fail "make install did not install $file"
done
session destdir "$prefix/bin/vigil"
# Moved as a whole, the installation still finds its module.
mv "$prefix" "$work/moved"
session moved "$work/moved/bin/vigil"
mv "$work/moved" "$prefix"
before=$failures
make -C "$tree" --no-print-directory uninstall DESTDIR="$dest" >"$work/make-uninstall.log" 2>&1 ||
    { cat "$work/make-uninstall.log" >&2; fail "make uninstall"; }
left=$(find "$dest" -mindepth 1)
[ -z "$left" ] || fail "left after make uninstall (files, or folders that install created): $left"
[ $failures != "$before" ] || pass "make uninstall"

if [ $failures -gt 0 ]; then
    echo "test-install: $failures failures" >&2
    exit 1
fi
echo "test-install: PASS"
