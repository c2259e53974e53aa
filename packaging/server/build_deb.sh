#!/bin/sh
# The rindel-server Debian package: the program, its systemd unit running it
# as its own user, and its documentation.
#   build_deb.sh RINDEL-SERVER SOURCE-DIR OUT-DIR VERSION
set -eu
server=$1 source=$2 out=$3 version=$4
arch=$(dpkg --print-architecture)
root=$(mktemp -d)
chmod 755 "$root"
trap 'rm -rf "$root"' EXIT
install -D -m 755 "$server" "$root/usr/bin/rindel-server"
strip --strip-unneeded "$root/usr/bin/rindel-server" 2>/dev/null || true
install -D -m 644 "$source/packaging/server/rindel-server.service" "$root/lib/systemd/system/rindel-server.service"
install -D -m 644 "$source/docs/server.md" "$root/usr/share/doc/rindel-server/server.md"
install -D -m 644 "$source/packaging/copyright" "$root/usr/share/doc/rindel-server/copyright"
mkdir -p "$root/DEBIAN"
install -m 755 "$source/packaging/server/postinst" "$source/packaging/server/prerm" "$root/DEBIAN/"
depends=$(dpkg-query -W -f='libenet7 (>= ${Version}), ' libenet7 2>/dev/null || true)
depends="${depends}$(dpkg-query -W -f='libwebsockets17 (>= ${Version}), ' libwebsockets17 2>/dev/null || echo 'libwebsockets17, ')"
depends="${depends}libsqlite3-0, libpq5, libc6, libstdc++6, adduser"
cat > "$root/DEBIAN/control" <<CONTROL
Package: rindel-server
Version: $version
Architecture: $arch
Maintainer: The Rindel team <rindel@users.noreply.github.com>
Section: games
Priority: optional
Depends: $depends
Description: match server for the Rindel puzzle game
 Players meet by a six-character room code without opening a port; the
 server relays their inputs, checks every match with its own copy of the
 game, lets others watch, takes a dropped player back and keeps a ladder.
CONTROL
dpkg-deb --root-owner-group --build "$root" "$out/rindel-server_${version}_${arch}.deb" >/dev/null
echo "$out/rindel-server_${version}_${arch}.deb"
