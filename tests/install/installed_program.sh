#!/bin/sh
# The installed program: `cmake --install` into a temporary prefix gives
# exactly the expected files; moved elsewhere and run from another folder,
# the editor still finds its print program and starter library beside it.
# Usage: installed_program.sh BUILD_DIR VERSION
set -eu
build="$1"
version="$2"
source="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

# Every file, and nothing else.
{
  echo bin/velmora
  echo bin/zorvel
  (cd "$source/library" && find . -type f | sed 's|^\./|share/velmora/library/|')
  echo share/applications/velmora.desktop
  echo share/icons/hicolor/scalable/apps/velmora.svg
  for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/velmora.png"; done
  echo share/man/man1/velmora.1.gz
  echo share/man/man1/zorvel.1.gz
  echo share/metainfo/velmora.metainfo.xml
  echo share/doc/velmora/changelog.gz
  echo share/doc/velmora/copyright
} | sort > "$tmp/expected"
(cd "$tmp/first" && find . -type f | sed 's|^\./||' | sort) > "$tmp/installed"
diff -u "$tmp/expected" "$tmp/installed" || fail "the installed files differ from the expected list"
cmp -s "$source/packaging/icons/velmora.svg" "$tmp/first/share/icons/hicolor/scalable/apps/velmora.svg" \
  || fail "the scalable icon is not the drawn one"
for size in 16 22 24 32 48 64 128 256; do
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  dims="$(od -An -tu1 -j16 -N8 "$tmp/first/share/icons/hicolor/${size}x$size/apps/velmora.png" | tr -s ' ')"
  [ "$dims" = " 0 0 0 $size 0 0 0 $size" ] || [ "$dims" = " 0 0 1 0 0 0 1 0" -a "$size" = 256 ] \
    || fail "the ${size}x$size icon is$dims"
done
[ -x "$tmp/first/bin/velmora" ] && [ -x "$tmp/first/bin/zorvel" ] || fail "the programs are not executable"

# Moved as a whole, run from another folder with no build tree on the way.
mv "$tmp/first" "$tmp/moved"
bin="$tmp/moved/bin"
mkdir "$tmp/elsewhere" "$tmp/home"
cd "$tmp/elsewhere"
[ "$("$bin/velmora" --version)" = "velmora $version" ] || fail "--version says $("$bin/velmora" --version)"

example="$tmp/moved/share/velmora/library/EXAMPLE.SCH"
env PATH=/usr/bin:/bin "$bin/velmora" export-netlist "$example" out.nlt || fail "export-netlist"
cmp -s out.nlt "$source/library/EXAMPLE.NLT" || fail "the netlist differs from the kept one"
env PATH=/usr/bin:/bin "$bin/velmora" print "$example" out.pdf || fail "print (through zorvel beside the editor)"
[ "$(head -c 5 out.pdf)" = "%PDF-" ] || fail "print made no PDF"

# The workspace from the installed library, then the editor in it.
printf 'key Space\nmenu File > Save Diagram\ntype first\nkey Enter\nkey y\n' > script.txt
HOME="$tmp/home" "$bin/velmora" --workspace --script script.txt --screenshot shot.png || fail "--workspace"
(cd "$source/library" && find . -type f) | while read -r f; do
  case "$f" in ./defiles/*|./diagrams/*|*.SCH)
    cmp -s "$source/library/$f" "$tmp/home/Velmora/$f" || fail "$f was not copied into the workspace";;
  esac
done
[ -f "$tmp/home/Velmora/FIRST.SCH" ] || fail "the editor did not work in the workspace"
[ -f shot.png ] || fail "the screenshot was not written where the program was started"
[ ! -e defiles ] && [ ! -e FIRST.SCH ] || fail "the editor worked in the folder it was started in"
echo "installed program: all checks passed"
