#!/usr/bin/env bash
# make-dist.sh FRONTEND MODULE: packs a Windows build's vigil.exe and
# vigil.dll, stripped, with README.txt and LICENSE.txt (the tree's README.md
# and LICENSE with Windows line ends) into OUT/vigil-VERSION-ARCH.zip, flat,
# so that the four files land in the folder it is unpacked into. Called by
# the Windows build's `dist` target with VERSION, ARCH, SOURCE, STRIP (the
# target's strip) and OUT in the environment.
#
# Two builds of one tree give the same bytes: the linker writes no time into
# the programs (CMakeLists.txt), strip writes the last commit's date into
# their headers, and every file in the zip gets that date and one mode, in a
# fixed order, with no extra fields (owner, Unix times) and no folder entries.
set -euo pipefail
: "${VERSION:?}" "${ARCH:?}" "${SOURCE:?}" "${STRIP:?}" "${OUT:?}"
frontend=$1
module=$2
# Outside a git checkout, a fixed date.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$SOURCE" log -1 --format=%ct 2>/dev/null || echo 946684800)}
# strip writes it into the programs' headers.
export SOURCE_DATE_EPOCH
# A zip holds local time, to two seconds; UTC makes it the same everywhere.
export TZ=UTC
# zip takes further options from ZIPOPT; only the ones below count here.
unset ZIPOPT

staging=$(mktemp -d "${TMPDIR:-/tmp}/vigil-dist.XXXXXX")
trap 'rm -rf "$staging"' EXIT
"$STRIP" -o "$staging/vigil.exe" "$frontend"
"$STRIP" -o "$staging/vigil.dll" "$module"
# Windows line ends; a line that already has one keeps a single \r.
sed 's/\r*$/\r/' "$SOURCE/README.md" >"$staging/README.txt"
sed 's/\r*$/\r/' "$SOURCE/LICENSE" >"$staging/LICENSE.txt"

files=(vigil.exe vigil.dll README.txt LICENSE.txt)
for file in "${files[@]}"; do
    chmod 0644 "$staging/$file"
    touch -d "@$SOURCE_DATE_EPOCH" "$staging/$file"
done
(cd "$staging" && zip -q -X -D -9 packed.zip "${files[@]}")
mkdir -p "$OUT"
zip=$OUT/vigil-$VERSION-$ARCH.zip
mv -f "$staging/packed.zip" "$zip"
echo "$zip"
