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
"$source/tests/install/expected_files.sh" "$source" > "$tmp/expected"
(cd "$tmp/first" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$tmp/installed"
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

# Moved as a whole, so that only paths relative to the program can work.
mv "$tmp/first" "$tmp/moved"
"$source/tests/install/run_anywhere.sh" "$tmp/moved/bin/velmora" "$tmp/moved/share/velmora/library" "$source" "$version"
echo "installed program: all checks passed"
