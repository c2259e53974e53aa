#!/bin/sh
# The rindel-server package: the program, a systemd unit that runs it as a
# user of its own, a postinst that makes that user, and the documentation.
#   server_package.sh RINDEL-SERVER SOURCE-DIR
set -eu
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
deb=$("$2/packaging/server/build_deb.sh" "$1" "$2" "$out" 1.0)
list=$(dpkg-deb -c "$deb")
for path in ./usr/bin/rindel-server ./lib/systemd/system/rindel-server.service ./usr/share/doc/rindel-server/server.md; do
  echo "$list" | grep -q " $path\$" || { echo "missing $path"; exit 1; }
done
dpkg-deb -x "$deb" "$out/root"
dpkg-deb -e "$deb" "$out/control"
unit="$out/root/lib/systemd/system/rindel-server.service"
grep -qx 'User=rindel-server' "$unit" || { echo "the unit does not run as its own user"; exit 1; }
grep -qx 'ExecStart=/usr/bin/rindel-server --db /var/lib/rindel-server/server.db' "$unit" || { echo "ExecStart"; exit 1; }
grep -q 'adduser --system --group' "$out/control/postinst" || { echo "the postinst makes no user"; exit 1; }
grep -q '^Depends:.*libsqlite3-0' "$out/control/control" || { echo "Depends"; exit 1; }
"$out/root/usr/bin/rindel-server" --bogus 2>&1 | grep -q usage || { echo "the packaged program does not run"; exit 1; }
echo "package ok: $deb"
