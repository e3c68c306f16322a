#!/usr/bin/env bash
# test-dist.sh VERSION ARCH FOLDER OTHER_FOLDER WINE_PREFIX: checks the
# Windows download vigil-VERSION-ARCH.zip (ARCH win32 or win64) that FOLDER
# holds as a player gets it:
#   - OTHER_FOLDER, another build of the same tree, packed the same bytes;
#   - it holds vigil.exe, vigil.dll, README.txt and LICENSE.txt, in that
#     order and nothing else;
#   - the two programs are Windows files of the architecture in the name;
#   - README.txt and LICENSE.txt are the tree's README.md and LICENSE with
#     Windows line ends;
#   - unpacked into an empty folder outside the tree, vigil.exe plays a UCI
#     session from there (tests/windows/uci-session.sh) under wine in
#     WINE_PREFIX, loading the vigil.dll beside it.
set -euo pipefail
version=$1 arch=$2 folder=$3 other=$4 prefix=$5
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
name=vigil-$version-$arch.zip
zip=$folder/$name
fail() {
    echo "FAIL: $name: $*"
    exit 1
}
echo "== $zip"

[ -f "$zip" ] || fail "not found in $folder"
cmp "$zip" "$other/$name" || fail "two builds of one tree give different bytes ($folder, $other)"
echo "the same bytes as $other/$name"

entries=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$entries" = "vigil.exe vigil.dll README.txt LICENSE.txt " ] || fail "holds: $entries"

unpacked=$(mktemp -d "${TMPDIR:-/tmp}/vigil-dist-$arch.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"

# The machine field of a PE header: 0x14c for 32-bit x86, 0x8664 for x86-64.
pe_machine() {
    local header
    header=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
    od -An -t x2 -j $((header + 4)) -N 2 "$1" | tr -d ' '
}
case $arch in
    win32) machine=014c; wine_run=("$here/wine-run" --win32 "$prefix") ;;
    win64) machine=8664; wine_run=("$here/wine-run" "$prefix") ;;
    *) fail "unknown architecture $arch" ;;
esac
for program in vigil.exe vigil.dll; do
    [ "$(pe_machine "$unpacked/$program")" = $machine ] || fail "$program is not a $arch program"
done

for text in README.txt:README.md LICENSE.txt:LICENSE; do
    packed=$unpacked/${text%%:*} original=$source/${text#*:}
    lines=$(wc -l <"$packed")
    [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$packed")" -eq "$lines" ] ||
        fail "${text%%:*} does not end every line with \\r\\n"
    tr -d '\r' <"$packed" | cmp -s - "$original" || fail "${text%%:*} is not ${text#*:}"
done
echo "contents: $entries"

cd "$unpacked"
"$here/uci-session.sh" "$version" "${wine_run[@]}" vigil.exe
