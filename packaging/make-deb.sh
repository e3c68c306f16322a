#!/usr/bin/env bash
# Builds the Debian package vigil_VERSION_ARCH.deb in a configured and built
# build folder (prefix /usr, front end in games): stages the installation
# there, adds the package's documents and control files and packs it with
# dpkg-deb. Called by the build's `deb` target with VERSION, BUILD, SOURCE
# and PREFIX in the environment.
set -euo pipefail
: "${VERSION:?}" "${BUILD:?}" "${SOURCE:?}" "${PREFIX:?}"
if [ "$PREFIX" != /usr ]; then
    echo "make-deb.sh: the package needs the prefix /usr (this build folder has $PREFIX)" >&2
    exit 1
fi
# The maintainer field needs a name and an address; the tree names neither
# beyond the authors, so a packager sets DEB_MAINTAINER.
maintainer=${DEB_MAINTAINER:-"The Vigil authors <vigil@example.org>"}
arch=$(dpkg --print-architecture)
# Laid out as Debian's tools expect: the files in debian/vigil beside a
# minimal debian/control, so that dpkg-shlibdeps reads them where it expects.
staging=$BUILD/deb
root=$staging/debian/vigil
doc=$root/usr/share/doc/vigil
package=$BUILD/vigil_${VERSION}_${arch}.deb
# One date for the changelog and every file: the last commit's, when there is one.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$SOURCE" log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

rm -rf "$staging" "$package"
DESTDIR=$root cmake --install "$BUILD" >/dev/null
# Stripped as Debian's helpers strip: no symbols the program does not need,
# no compiler notes.
strip --remove-section=.comment --remove-section=.note "$root/usr/games/vigil"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/lib/vigil/libvigil.so"
# A loaded module is no program: not executable, as Debian's libraries are.
chmod 0644 "$root/usr/lib/vigil/libvigil.so"
gzip -9n "$root/usr/share/man/man6/vigil.6"

install -d -m 0755 "$doc"
install -m 0644 "$SOURCE/packaging/copyright" "$doc/copyright"
# A package built from the tree is its own upstream: a native package, whose
# changelog names this version.
{
    echo "vigil ($VERSION) unstable; urgency=medium"
    echo
    echo "  * Built from the Vigil source tree."
    echo
    echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} > "$doc/changelog"
gzip -9n "$doc/changelog"
chmod 0644 "$doc/changelog.gz"

# What the front end and the module link, as Debian's own packages compute it.
install -d -m 0755 "$root/DEBIAN"
printf 'Source: vigil\n\nPackage: vigil\nArchitecture: any\n' > "$staging/debian/control"
depends=$(cd "$staging" && dpkg-shlibdeps -O -edebian/vigil/usr/games/vigil -edebian/vigil/usr/lib/vigil/libvigil.so |
          sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
    echo "make-deb.sh: dpkg-shlibdeps found no dependencies" >&2
    exit 1
fi

installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
cat > "$root/DEBIAN/control" <<EOF
Package: vigil
Version: $VERSION
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Recommends: gaviotatb
Suggests: polyglot, xboard
Section: games
Priority: optional
Description: chess engine for UCI graphical interfaces
 Vigil is a chess engine that speaks the Universal Chess Interface (UCI)
 protocol, for graphical chess programs and match tools. The engine is a
 loadable module driven by a small front end, which keeps the clock and
 looks endgames up in Gaviota tablebases (the gaviotatb package).
 .
 Interfaces of the xboard protocol can use it through polyglot.
EOF
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 md5sum > DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
