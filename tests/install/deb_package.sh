#!/bin/sh
# The Debian package, on this machine (as root, or with sudo): lintian finds
# no error, it holds the expected files, apt installs it, the installed
# program works from any folder with its print program on PATH, and removing
# it leaves none of its files behind. The package is removed at the end
# whatever happened.
# Usage: deb_package.sh DEB SOURCE_DIR VERSION
set -eu
deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source="$2"
version="$3"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
apt="$sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600"
tmp="$(mktemp -d)"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$deb" ] || fail "no package $deb (make deb makes it)"
case "$(basename "$deb")" in "velmora_${version}_$(dpkg --print-architecture).deb") ;; *) fail "the package is named $(basename "$deb")";; esac
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed'; then
  fail "velmora is installed already; remove it first"
fi

echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "== files"
"$source/tests/install/expected_files.sh" "$source" package | sed 's|^|usr/|' > "$tmp/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort > "$tmp/packaged"
diff -u "$tmp/expected" "$tmp/packaged" || fail "the package's files differ from the expected list"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL2"

echo "== apt-get install"
trap '$apt purge velmora > /dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
(cd "$(dirname "$deb")" && $apt install "./$(basename "$deb")") || fail "apt-get install"
[ "$(command -v velmora)" = /usr/bin/velmora ] || fail "velmora is not on PATH"
[ "$(command -v zorvel)" = /usr/bin/zorvel ] || fail "the print program is not on PATH"
[ "$(cd / && velmora --version)" = "velmora $version" ] || fail "velmora --version"
"$source/tests/install/run_anywhere.sh" /usr/bin/velmora /usr/share/velmora/library "$source" "$version"
desktop-file-validate /usr/share/applications/velmora.desktop || fail "the installed desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/velmora.metainfo.xml || fail "the installed AppStream file"
[ "$(man -w velmora)" = /usr/share/man/man1/velmora.1.gz ] || fail "man does not find velmora(1)"

echo "== apt-get purge"
$apt purge velmora || fail "apt-get purge"
! dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed' || fail "still installed"
left=""
for path in $(sed 's|^|/|' "$tmp/expected") /usr/share/velmora /usr/share/doc/velmora; do
  if [ -e "$path" ]; then left="$left $path"; fi
done
[ -z "$left" ] || fail "left behind:$left"
echo "package: all checks passed"
